#include "tabs/seating/pupil_names.h"

#include "tabs/seating/seat_rules.h"

#include <algorithm>

SeatingPlan with_current_names(const SeatingPlan &plan, const PupilNames &names)
{
    SeatingPlan out;
    out.desks = plan.desks;
    for (Desk &desk : out.desks) {
        for (Seat &seat : desk.seats) {
            if (!seat.fixed_name.isEmpty())
                seat.fixed_name = names.current_name(seat.fixed_name);
            if (!seat.assigned_name.isEmpty())
                seat.assigned_name = names.current_name(seat.assigned_name);
        }
    }
    for (const SeatPair &pair : plan.forbidden_pairs) {
        const SeatPair renamed = normalize_pair(names.current_name(pair.first), names.current_name(pair.second));
        // A rule of a child with itself can come from two names of one child.
        if (renamed.first != renamed.second)
            out.forbidden_pairs.insert(renamed);
    }
    // A front rule is about a child of this class; one for a child who left
    // the class has nothing to do and goes.
    for (const QString &name : plan.front_pupils) {
        const QString renamed = names.current_name(name).trimmed();
        // Several children of one name are still children of the class.
        const bool known =
            names.pupil_of(name) || std::any_of(names.current().begin(), names.current().end(),
                                                [&](const QString &now) { return now.trimmed() == renamed; });
        if (known)
            out.front_pupils.insert(renamed);
    }
    return out;
}
