#pragma once

#include "logic/file_manager.h"
#include "logic/stored_seat_rules.h"
#include "tabs/seating/seating_plan.h"

#include <QString>
#include <optional>

// Plan files: the desks and rules of a seating plan as a JSON document, and
// the plan each class keeps between two openings of the editor.

// Limits far above any real classroom; a file beyond them is refused whole.
inline constexpr qint64 PLAN_FILE_MAX_BYTES = 10 * 1024 * 1024;
inline constexpr int PLAN_MAX_DESKS = 1000;
inline constexpr int PLAN_MAX_SEATS_PER_DESK = 16;
inline constexpr double PLAN_MIN_DESK_SIZE = 1.0;
inline constexpr double PLAN_MAX_DESK_SIZE = 5000.0;
inline constexpr double PLAN_MAX_COORDINATE = 100000.0; // position and rotation, either sign

// The document of a plan file: class name, the pupils as received, one
// object per desk in the order given, the rules. With `drawn_names` each
// desk also carries the names of the last draw (the class's own stored
// plan only; plan files chosen by the teacher never hold them).
ordered_json plan_document(const QString &class_name, const StudentList &students, const SeatingPlan &plan,
                           bool drawn_names = false);

// Reads a plan document. The desks come in the document's order. Nothing
// is returned unless the whole document is sound; *error then names the
// desk and the member at fault, in German.
std::optional<SeatingPlan> plan_from_document(const ordered_json &document, QString *error, bool drawn_names = false);

// Reads and checks a plan file as a whole (size, JSON, every desk).
std::optional<SeatingPlan> read_plan_file(const QString &path, QString *error, bool drawn_names = false);

// Writes a plan file atomically, 2 spaces indent, non-ASCII as itself. The
// folder must exist already.
bool write_plan_file(const QString &path, const ordered_json &document, QString *error);

// The plans the editor keeps per class lie at stored_plan_path (logic/,
// where the groups tool reads their rules too).

struct StoredPlan
{
    enum class State { None, Loaded, Damaged };
    State state = State::None;
    SeatingPlan plan; // desks in editor order (the desk added last first)
    QString details;  // why a damaged plan could not be read
    QString kept_as;  // where a damaged plan was moved, if it could be
};

// The stored plan of a class, drawn names included. A stored plan that
// cannot be read is moved aside (never overwritten) and reported as Damaged.
StoredPlan load_class_plan(const QString &class_name);

// Whether "Neue Nachbarn" is ticked for a class (settings key
// "seating_new_neighbours": class name → true); off for a class never set.
bool new_neighbours_chosen(const QString &class_name);
void choose_new_neighbours(const QString &class_name, bool on);

// Stores the plan of a class, drawn names included; desks in editor order.
bool store_class_plan(const QString &class_name, const StudentList &students, const SeatingPlan &plan, QString *error);
