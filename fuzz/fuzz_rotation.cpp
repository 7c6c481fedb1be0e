// The rotation file: loading, tidying against a small class, one assignment
// run and saving.
#include "fuzz_support.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_rotation.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    clear_fuzz_data();
    write_fuzz_input(rotation_file(), data, size);
    RotationState state = load_rotation_state();
    rotation_to_json(state);

    const QString class_name = QStringLiteral("7b");
    const StudentList pupils{Student(QStringLiteral("Ida"), QStringLiteral("Berg")),
                             Student(QStringLiteral("Tom"), QStringLiteral("Abel")),
                             Student(QStringLiteral("Eva"), QStringLiteral("Kurz"))};
    const ClassMap classes{{class_name, pupils}, {QStringLiteral("leer"), {}}};
    cleanup_rotation_state(state, classes);
    // Only loaded classes with pupils keep queues, and only their positions.
    for (const ClassQueues &queues : state.classes) {
        if (queues.class_name != class_name)
            __builtin_trap();
        for (const auto &duty : queues.duties) {
            for (int position : duty.second) {
                if (position < 0 || position >= int(pupils.size()))
                    __builtin_trap();
            }
        }
    }

    const QList<DutyRow> rows{{true, QStringLiteral("Kehrdienst"), true, 2},
                              {true, QStringLiteral("Tafeldienst"), true, 2},
                              {true, QStringLiteral("Botendienst"), false, 1}};
    const auto reverse = [](QList<int> &positions) { std::reverse(positions.begin(), positions.end()); };
    QList<int> drawn;
    for (const auto &picked : assign_duties(&state, class_name, int(pupils.size()), rows, reverse)) {
        if (picked)
            drawn += *picked;
    }
    // Nobody gets two duties in one run, and every pick is a pupil.
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (drawn[i] < 0 || drawn[i] >= int(pupils.size()) || drawn.indexOf(drawn[i]) != i)
            __builtin_trap();
    }
    if (!save_rotation_state(state) || load_rotation_state() != state)
        __builtin_trap();
    return 0;
}
