// The rotation file: loading, following a small class, one assignment run
// and saving.
#include "fuzz_support.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_rotation.h"

#include <algorithm>

namespace {

// States are compared by what the file would hold: that is what must come
// back, and it needs no comparison of Qt containers, whose operators hand
// empty lists' null data to memcmp.
QByteArray as_text(const RotationState &state)
{
    const QByteArray text = rotation_to_bytes(state);
    // The file's text is written straight from the state, as the JSON
    // writer would write it.
    if (text != dump_json(rotation_to_json(state), 2))
        __builtin_trap();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    clear_fuzz_data();
    write_fuzz_input(rotation_file(), data, size);
    RotationState state = load_rotation_state();
    // Whatever was read writes and reads back unchanged.
    if (as_text(rotation_from_json(rotation_to_json(state))) != as_text(state))
        __builtin_trap();

    const QString class_name = QStringLiteral("7b");
    const StudentList pupils{Student(QStringLiteral("Ida"), QStringLiteral("Berg")),
                             Student(QStringLiteral("Tom"), QStringLiteral("Abel")),
                             Student(QStringLiteral("Eva"), QStringLiteral("Kurz"))};
    const int n = int(pupils.size());
    const ClassMap classes{{class_name, pupils}, {QStringLiteral("leer"), {}}};
    cleanup_rotation_state(state, classes);
    // Only loaded classes with pupils keep a rotation, and it refers to
    // their pupils only.
    const auto inside = [n](const QList<int> &positions) {
        return std::all_of(positions.cbegin(), positions.cend(), [n](int p) { return p >= 0 && p < n; });
    };
    for (const ClassQueues &queues : state.classes) {
        if (queues.class_name != class_name || !queues.pupils || queues.pupils->size() != n ||
            !(queues.round.isEmpty() || queues.round.size() == n))
            __builtin_trap();
        for (const auto &duty : queues.duties) {
            if (!inside(duty.second))
                __builtin_trap();
        }
        for (const LastAssignment &row : queues.last_run) {
            if (!inside(row.pupils))
                __builtin_trap();
        }
    }

    const QList<DutyRow> rows{{true, QStringLiteral("Kehrdienst"), true, 2},
                              {true, QStringLiteral("Tafeldienst"), true, 2},
                              {true, QStringLiteral("Botendienst"), false, 1}};
    const auto reverse = [](QList<int> &positions) { std::reverse(positions.begin(), positions.end()); };
    QList<int> drawn;
    for (const auto &picked : assign_duties(&state, class_name, pupils, rows, reverse)) {
        if (picked)
            drawn += *picked;
    }
    // Nobody gets two duties in one run, and every pick is a pupil.
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (drawn[i] < 0 || drawn[i] >= n || drawn.indexOf(drawn[i]) != i)
            __builtin_trap();
    }
    if (!save_rotation_state(state) || as_text(load_rotation_state()) != as_text(state))
        __builtin_trap();
    return 0;
}
