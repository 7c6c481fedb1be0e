#pragma once

#include "tabs/seating/seating_plan.h"

#include <QString>
#include <QStringList>
#include <optional>

// Seat rules without widgets: forbidden neighbours, fixed and free seats.

// Both names stripped of surrounding white space, the smaller (by code
// point) first, so A/B and B/A are one rule.
SeatPair normalize_pair(const QString &a, const QString &b);

// "{a} ≠ {b}", the rule list's line for a pair, and back. A line without the
// separator names no rule.
QString rule_line(const SeatPair &pair);
std::optional<SeatPair> pair_from_rule_line(const QString &line);
// The rule list's lines, in display order.
QStringList rule_lines(const ForbiddenPairs &pairs);
// "{name} → vorne", the rule list's line for a front rule.
QString front_rule_line(const QString &name);

enum class RuleCheck {
    Incomplete,   // a chooser is empty: nothing happens
    SameChild,    // "Ungültige Regel"
    AlreadyThere, // "Regel bereits vorhanden"
    New           // the pair can be added
};
RuleCheck check_new_rule(const QString &a, const QString &b, const ForbiddenPairs &pairs);

// The pupil choosers' entries: the display names without duplicates, by code point.
QStringList chooser_names(const QStringList &display_names);

inline constexpr const char *CHOICE_NO_FIXED_SEAT = "[Kein fester Platz]";
inline constexpr const char *CHOICE_KEEP_SEAT_FREE = "[Platz dauerhaft frei lassen]";

// The fixed-seat dialog's list: the two special entries, then the names
// sorted by code point.
QStringList fixed_seat_choices(const QStringList &display_names);
// "Platz" on a one-seat desk; otherwise "Linker Platz (Sitz 1)" for seat 0
// and "Rechter Platz (Sitz 2)" for every other seat.
QString seat_label(int seat_count, int seat_index);
// "{seat label} – welches Kind soll hier sitzen?"
QString fixed_seat_prompt(int seat_count, int seat_index);
// Index of the entry shown first: the free-seat entry for a free seat, the
// fixed name when it is listed, else the first entry.
int fixed_seat_preselection(const Seat &seat, const QStringList &choices);
// The seat after the teacher picked `choice`; the drawn name stays.
Seat seat_after_fixed_choice(Seat seat, const QString &choice);

inline constexpr const char *CHOICE_USE_SEAT = "Sitzplatz nutzen";
inline constexpr const char *CHOICE_SEAT_STAYS_FREE = "Platz dauerhaft frei lassen";

// A free seat never keeps a fixed pupil.
Seat seat_with_blocked(Seat seat, bool blocked);
