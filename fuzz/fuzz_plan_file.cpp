// Seating plan files: a chosen plan file, the stored plan of a class (and
// its rules as the groups tool reads them), and writing a plan that was
// read back out, front desks and front rules included.
#include "fuzz_support.h"
#include "logic/settings_manager.h"
#include "tabs/seating/seating_plan_file.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    clear_fuzz_data();
    const QString chosen = write_fuzz_input(data_dir() + QStringLiteral("/plan.json"), data, size);
    QString error;
    for (bool drawn_names : {false, true}) {
        const std::optional<SeatingPlan> plan = read_plan_file(chosen, &error, drawn_names);
        if (!plan) {
            if (error.isEmpty())
                __builtin_trap(); // a refused file always says why
            continue;
        }
        // What was read writes out and reads back with the same desks.
        const QString copy = data_dir() + QStringLiteral("/copy.json");
        if (!write_plan_file(copy, plan_document(QStringLiteral("7b"), {}, *plan, drawn_names), &error))
            __builtin_trap();
        const std::optional<SeatingPlan> back = read_plan_file(copy, &error, drawn_names);
        if (!back || back->desks.size() != plan->desks.size() ||
            back->forbidden_pairs.size() != plan->forbidden_pairs.size() || back->front_pupils != plan->front_pupils)
            __builtin_trap();
        // Front desks stay front desks, and no other desk becomes one.
        for (qsizetype d = 0; d < plan->desks.size(); ++d) {
            if (back->desks[d].front != plan->desks[d].front)
                __builtin_trap();
        }
    }

    // The same bytes as a class's stored plan: read, or moved aside and then
    // never in the way of the next store.
    write_fuzz_input(stored_plan_path(QStringLiteral("7b")), data, size);
    // The groups tool reads only the rules of it, leaves it where it is,
    // and reads whatever the editor reads.
    const StoredSeatRules rules = read_stored_seat_rules(QStringLiteral("7b"));
    if (!QFileInfo::exists(stored_plan_path(QStringLiteral("7b"))))
        __builtin_trap();
    const StoredPlan stored = load_class_plan(QStringLiteral("7b"));
    if (stored.state == StoredPlan::State::Damaged && stored.kept_as.isEmpty())
        __builtin_trap();
    if (stored.state == StoredPlan::State::Loaded && rules.state != StoredSeatRules::State::Read)
        __builtin_trap();
    if (!store_class_plan(QStringLiteral("7b"), {}, stored.plan, &error))
        __builtin_trap();
    return 0;
}
