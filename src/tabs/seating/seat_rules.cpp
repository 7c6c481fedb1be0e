/*
 * Holds the text and value rules behind the seating dialogs: pairs of children who must not sit
 * together, and the choice made for a single seat. Pairs pass through normalize_pair before they
 * are stored or looked up, so the order in which two names are given does not matter. The
 * functions keep no state and return new values.
 */
#include "tabs/seating/seat_rules.h"

#include <algorithm>

namespace {
// Shared by rule_line and pair_from_rule_line, so that a written line can be read back.
const QString RULE_SEPARATOR = QStringLiteral(" ≠ ");
} // namespace

// Trims both names and puts the smaller by code point first: " Lea" and "Ben" become {Ben, Lea},
// the same key as the other way round.
SeatPair normalize_pair(const QString &a, const QString &b)
{
    QString x = a.trimmed(), y = b.trimmed();
    if (code_point_less(y, x))
        std::swap(x, y);
    return {x, y};
}

QString rule_line(const SeatPair &pair)
{
    return pair.first + RULE_SEPARATOR + pair.second;
}

// Splits at the first separator; a further one stays part of the second name. A line without a
// separator gives no pair.
std::optional<SeatPair> pair_from_rule_line(const QString &line)
{
    const qsizetype at = line.indexOf(RULE_SEPARATOR);
    if (at < 0)
        return std::nullopt;
    return normalize_pair(line.left(at), line.mid(at + RULE_SEPARATOR.size()));
}

QStringList rule_lines(const ForbiddenPairs &pairs)
{
    QStringList lines;
    for (const SeatPair &pair : pairs)
        lines.append(rule_line(pair));
    return lines;
}

QString front_rule_line(const QString &name)
{
    return name + QStringLiteral(" → vorne");
}

RuleCheck check_new_rule(const QString &a, const QString &b, const ForbiddenPairs &pairs)
{
    const QString x = a.trimmed(), y = b.trimmed();
    if (x.isEmpty() || y.isEmpty())
        return RuleCheck::Incomplete;
    if (x == y)
        return RuleCheck::SameChild;
    return pairs.count(normalize_pair(x, y)) ? RuleCheck::AlreadyThere : RuleCheck::New;
}

QStringList chooser_names(const QStringList &display_names)
{
    QStringList names = display_names;
    // std::unique removes only adjacent duplicates, so the sort must come first.
    std::sort(names.begin(), names.end(), code_point_less);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList fixed_seat_choices(const QStringList &display_names)
{
    // The two special entries must stay at positions 0 and 1: fixed_seat_preselection returns
    // these indices and looks for names from 2 on.
    QStringList choices{QString::fromUtf8(CHOICE_NO_FIXED_SEAT), QString::fromUtf8(CHOICE_KEEP_SEAT_FREE)};
    choices += chooser_names(display_names);
    return choices;
}

QString seat_label(int seat_count, int seat_index)
{
    if (seat_count == 1)
        return QStringLiteral("Platz");
    return seat_index == 0 ? QStringLiteral("Linker Platz (Sitz 1)") : QStringLiteral("Rechter Platz (Sitz 2)");
}

QString fixed_seat_prompt(int seat_count, int seat_index)
{
    return seat_label(seat_count, seat_index) + QStringLiteral(" – welches Kind soll hier sitzen?");
}

int fixed_seat_preselection(const Seat &seat, const QStringList &choices)
{
    if (seat.blocked)
        return 1;
    if (seat.fixed_name.isEmpty())
        return 0;
    // Only pupils' names count: a name equal to a special entry is not one.
    const qsizetype at = choices.indexOf(seat.fixed_name, 2);
    // A fixed name missing from the list falls back to the entry for no fixed seat.
    return at < 0 ? 0 : int(at);
}

// Works on a copy and keeps blocked and fixed_name exclusive: each choice sets one and resets the
// other.
Seat seat_after_fixed_choice(Seat seat, const QString &choice)
{
    if (choice == QString::fromUtf8(CHOICE_NO_FIXED_SEAT)) {
        seat.blocked = false;
        seat.fixed_name.clear();
    } else if (choice == QString::fromUtf8(CHOICE_KEEP_SEAT_FREE)) {
        seat.blocked = true;
        seat.fixed_name.clear();
    } else {
        seat.blocked = false;
        seat.fixed_name = choice;
    }
    return seat;
}

Seat seat_with_blocked(Seat seat, bool blocked)
{
    seat.blocked = blocked;
    if (blocked)
        seat.fixed_name.clear();
    return seat;
}
