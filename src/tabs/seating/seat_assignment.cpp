/*
 * Draws a random seating in stages: it separates fixed pupils from the pool, shuffles pool and
 * free seats, fills the seats greedily, and calls search_seating when fewer pupils got a seat than
 * the counts allow. The stages share a SeatBoard, whose occupant table holds a name id per seat,
 * and seat_of, which maps a pupil to an index into the shuffled seats. The German report comes
 * last and reads the board, so the table must show the final seating by then. Pupils are handled
 * by their position in the class list, because names may repeat.
 */
#include "tabs/seating/seat_assignment.h"

#include "tabs/seating/seat_rules.h"
#include "tabs/seating/seat_search.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#if __has_include(<sys/random.h>)
#include <sys/random.h>
#define TAFELMOND_HAVE_GETRANDOM 1
#endif

// Takes the seed from getrandom where its header exists, and from std::random_device elsewhere or
// when getrandom fails.
SeatingRng new_seating_generator()
{
    std::array<std::uint32_t, 4> words{}; // 16 bytes
    bool filled = false;
#ifdef TAFELMOND_HAVE_GETRANDOM
    auto *bytes = reinterpret_cast<unsigned char *>(words.data());
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so each round continues behind the bytes
    // already there. An error or a zero result ends the loop with got below 16.
    while (got < sizeof(words)) {
        const ssize_t n = getrandom(bytes + got, sizeof(words) - got, 0);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    filled = got == sizeof(words);
#endif
    // A partial fill counts as none: the fallback overwrites all four words.
    if (!filled) {
        std::random_device device;
        for (std::uint32_t &word : words)
            word = device();
    }
    std::seed_seq seed(words.begin(), words.end());
    return SeatingRng(seed);
}

// Collects the usable seat indices per desk in `taken` (seats the draw may take, not occupied
// ones), narrows them for desks that seat one child, and drops blocked seats last.
QList<SeatRef> free_seats(const QList<Desk> &desks)
{
    QList<SeatRef> seats;
    for (int d = 0; d < desks.size(); ++d) {
        const Desk &desk = desks[d];
        QList<int> taken;
        for (int s = 0; s < desk.seat_count(); ++s) {
            if (desk.seats[s].fixed_name.isEmpty())
                taken.append(s);
        }
        // Blocked seats are filtered only after this cut, so a blocked first seat leaves such a
        // desk with no seat for the draw; the second does not step in.
        if (desk.seat_count() == 2 && desk.only_one_seat) {
            if (desk.any_fixed())
                taken.clear();
            else
                taken = taken.mid(0, 1);
        }
        for (int s : taken) {
            if (!desk.seats[s].blocked)
                seats.append(SeatRef{d, s});
        }
    }
    return seats;
}

SeatAssignment fixed_assignment(const QList<Desk> &desks)
{
    SeatAssignment assignment;
    for (int d = 0; d < desks.size(); ++d) {
        for (int s = 0; s < desks[d].seat_count(); ++s) {
            if (!desks[d].seats[s].fixed_name.isEmpty())
                assignment[SeatRef{d, s}] = desks[d].seats[s].fixed_name;
        }
    }
    return assignment;
}

// Seat indices -1 and one past the last seat need no range check: the map has no entry for them,
// so they count as no neighbour.
bool can_assign_name(const QString &name, const SeatRef &seat, const SeatAssignment &assignment,
                     const ForbiddenPairs &rules)
{
    for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
        const auto it = assignment.find(SeatRef{seat.desk, neighbour});
        if (it != assignment.end() && rules.count(normalize_pair(name, it->second)))
            return false;
    }
    return true;
}

namespace {

// Names are joined with "; ": "Kaiser, Theo; Köhler, Malte" stays readable
// where ", " would not.
const QString NAME_SEPARATOR = QStringLiteral("; ");

// Puts last_separator before the final name only: A, B and C with " oder " become "A; B oder C".
// An empty list gives an empty string, a single name stands alone.
QString joined_names(const QStringList &names, const QString &last_separator)
{
    if (names.size() <= 1)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(NAME_SEPARATOR) + last_separator + names.last();
}

QString quoted_rules(const QList<SeatPair> &pairs)
{
    QStringList quoted;
    for (const SeatPair &pair : pairs)
        quoted << QStringLiteral("„%1“").arg(rule_line(pair));
    return (pairs.size() == 1 ? QStringLiteral("Regel ") : QStringLiteral("Regeln ")) +
           quoted.join(QStringLiteral(", "));
}

// Upper limit for the different names that get their own sentence in unseated_details; pupils
// beyond it are only counted, which keeps the report short for a large class.
constexpr int MAX_EXPLAINED = 10;

// "Es gibt nur 4 Vorne-Plätze, aber 5 Kinder brauchen einen."
QString front_shortage(int seats, int pupils)
{
    // The clause about the pupils is built first and then put into the sentence about the seats,
    // so singular and plural vary independently: 1 seat and 3 pupils give "Es gibt nur einen
    // Vorne-Platz, aber 3 Kinder brauchen einen."
    const QString need =
        pupils == 1 ? QStringLiteral("1 Kind braucht einen") : QStringLiteral("%1 Kinder brauchen einen").arg(pupils);
    if (seats == 0)
        return QStringLiteral("Es gibt keinen Vorne-Platz, aber %1.").arg(need);
    if (seats == 1)
        return QStringLiteral("Es gibt nur einen Vorne-Platz, aber %1.").arg(need);
    return QStringLiteral("Es gibt nur %1 Vorne-Plätze, aber %2.").arg(seats).arg(need);
}

// Counts over the whole draw, not just the pupils left out. A pool larger than its seats is a
// shortage that no other arrangement could cure, which is why these are reported before any
// neighbour rule.
struct Shortage
{
    int pool = 0;        // pupils without a fixed seat
    int seats = 0;       // seats the draw fills
    int front_pool = 0;  // of the pool, pupils who need a front seat
    int front_seats = 0; // of the seats, those at front desks
};

// Who was left out and why, in words a teacher can act on. The seating is
// one that no single further pupil fits into, so every seat that stayed
// empty is beside somebody the left-out pupil must not sit next to, or,
// for a pupil who needs a front seat, not at a front desk; such a pupil is
// told why no front seat at all is left for them.
QString unseated_details(const SeatBoard &board, const QStringList &pupils, const std::vector<int> &left_out,
                         const std::vector<SeatRef> &seats, const QList<SeatRef> &empty_seats, const Shortage &count,
                         const SearchStats &search)
{
    QStringList lines;
    QStringList names;
    for (const int pupil : left_out)
        names << pupils[pupil];
    lines << QStringLiteral("Nicht gesetzt: %1.").arg(names.join(NAME_SEPARATOR));
    // With a pool of 12 and 10 seats this reads "Es gibt nur 10 freie Plätze für 12 Kinder ohne
    // festen Platz."
    if (count.pool > count.seats) {
        lines << (count.seats == 1 ? QStringLiteral("Es gibt nur einen freien Platz für %1 ohne festen Platz.")
                                         .arg(children_text(count.pool))
                                   : QStringLiteral("Es gibt nur %1 freie Plätze für %2 ohne festen Platz.")
                                         .arg(count.seats)
                                         .arg(children_text(count.pool)));
    }
    const bool too_few_front = count.front_pool > count.front_seats;
    if (too_few_front)
        lines << front_shortage(count.front_seats, count.front_pool);
    // If every seat is filled, the shortage lines above are the whole explanation; reasons per
    // pupil make sense only while seats stay empty.
    if (!empty_seats.isEmpty()) {
        QStringList explained;
        int skipped = 0;
        for (const int pupil : left_out) {
            const int id = board.pupil_name[pupil];
            const QString &name = board.names[id];
            // Pupils who share a name would get the same sentence, so the name is explained once.
            if (explained.contains(name))
                continue;
            if (explained.size() == MAX_EXPLAINED) {
                ++skipped;
                continue;
            }
            explained << name;
            // The neighbours beside `seat` that `name` must not sit next to.
            QStringList blockers;
            QList<SeatPair> rules;
            // Returns whether a rule bars this pupil from `seat`, and as a side effect adds the
            // names and rules responsible to blockers and rules. Both lists grow over several
            // calls without duplicates, so one sentence can cover many seats.
            auto blocked_by_rules = [&](const SeatRef &seat) {
                bool blocked = false;
                const std::vector<int> &row = board.occupant[seat.desk];
                for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
                    // The row is a plain vector, so the indices beside the first and last seat
                    // must be ruled out before it is read.
                    if (neighbour < 0 || neighbour >= int(row.size()) || row[neighbour] == NOBODY)
                        continue;
                    const int other = row[neighbour];
                    if (!board.forbids(id, other))
                        continue;
                    blocked = true;
                    const QString &other_name = board.names[other];
                    if (!blockers.contains(other_name))
                        blockers << other_name;
                    const SeatPair rule = normalize_pair(name, other_name);
                    if (!rules.contains(rule))
                        rules << rule;
                }
                return blocked;
            };
            // Each branch must leave exactly one placeholder open here for the blockers' names.
            // Where a count comes first, it is filled in at once, so the later arg() finds only
            // %2.
            QString where;
            if (board.needs_front[id]) {
                // Every front seat is taken, or beside somebody this pupil
                // must not sit next to.
                int beside = 0, taken = 0;
                bool unexplained = false;
                for (const SeatRef &seat : seats) {
                    if (!board.front_seat(seat))
                        continue;
                    // The rule test comes first: an occupied front seat beside a forbidden
                    // neighbour counts as beside, not as taken, and its blockers are collected as
                    // well.
                    if (blocked_by_rules(seat))
                        ++beside;
                    else if (board.occupant[seat.desk][seat.seat] != NOBODY)
                        ++taken;
                    else
                        unexplained = true;
                }
                // A front seat that is empty and barred by no rule would make each of the
                // sentences below untrue, so this pupil gets none.
                if (unexplained)
                    continue;
                // Here every front seat is taken. If there were no front seats at all, this pupil
                // alone would make front_pool exceed front_seats, so too_few_front holds and the
                // sentence about occupied seats is not used.
                if (beside == 0) {
                    // The shortage line already says it for all of them.
                    if (!too_few_front)
                        lines << QStringLiteral("Für %1 bleibt kein Platz: Alle Vorne-Plätze sind besetzt.").arg(name);
                    continue;
                }
                if (taken > 0)
                    where = QStringLiteral("Die Vorne-Plätze sind besetzt oder neben %1");
                else if (beside == 1)
                    where = QStringLiteral("Der einzige Vorne-Platz ist neben %1");
                else
                    where = QStringLiteral("Alle %1 Vorne-Plätze sind neben %2").arg(beside);
            } else {
                // Called only for the blockers and rules it collects; the result is not needed.
                for (const SeatRef &seat : empty_seats)
                    blocked_by_rules(seat);
                if (empty_seats.size() == 1)
                    where = QStringLiteral("Der einzige freie Platz ist neben %1");
                else
                    where = QStringLiteral("Alle %1 freien Plätze sind neben %2").arg(empty_seats.size());
            }
            // Without a blocker there is no reason to name. Skipping also keeps an empty list away
            // from joined_names and quoted_rules.
            if (blockers.isEmpty())
                continue;
            // The seats were visited in shuffled order for front pupils; sorting makes the wording
            // independent of that.
            std::sort(blockers.begin(), blockers.end(), code_point_less);
            std::sort(rules.begin(), rules.end(), SeatPairLess());
            // For one empty seat beside Lea this gives "Für Ben bleibt kein Platz: Der einzige
            // freie Platz ist neben Lea (Regel „Ben ≠ Lea“)."
            lines << QStringLiteral("Für %1 bleibt kein Platz: %2 (%3).")
                         .arg(name, where.arg(joined_names(blockers, QStringLiteral(" oder "))), quoted_rules(rules));
        }
        if (skipped == 1)
            lines << QStringLiteral("Für 1 weiteres Kind gilt dasselbe.");
        else if (skipped > 1)
            lines << QStringLiteral("Für %1 weitere Kinder gilt dasselbe.").arg(skipped);
        // Only a search that ended within its work bound may say that no other seating does
        // better. When no search ran, neither sentence appears.
        if (search.bound_hit)
            lines << QStringLiteral("Eine Verteilung, die mehr Kinder unterbringt, wurde in der vorgesehenen Zeit "
                                    "nicht gefunden. Ein neuer Versuch kann sie finden.");
        else if (search.ran)
            lines << QStringLiteral("Auch eine andere Verteilung bringt nicht mehr Kinder unter.");
    }
    return lines.join(u'\n');
}

// Previous neighbours who sit side by side in `assignment`; two fixed
// pupils are exempt.
QList<SeatPair> repeated_neighbours(const QList<Desk> &desks, const SeatAssignment &assignment,
                                    const ForbiddenPairs &previous)
{
    // The set removes duplicates, which arise when pupils share names, and fixes the order of the
    // result.
    std::set<SeatPair, SeatPairLess> found;
    for (const auto &[seat, name] : assignment) {
        // Looking only to the right meets each pair of adjacent seats once.
        const auto right = assignment.find(SeatRef{seat.desk, seat.seat + 1});
        if (right == assignment.end())
            continue;
        const Desk &desk = desks[seat.desk];
        if (!desk.seats[seat.seat].fixed_name.isEmpty() && !desk.seats[seat.seat + 1].fixed_name.isEmpty())
            continue;
        const SeatPair pair = normalize_pair(name, right->second);
        if (previous.count(pair))
            found.insert(pair);
    }
    return QList<SeatPair>(found.begin(), found.end());
}

} // namespace

QString children_text(int count)
{
    return count == 1 ? QStringLiteral("1 Kind") : QStringLiteral("%1 Kinder").arg(count);
}

// Turns a finished room into pairs that can serve as previous_neighbours for the next draw.
ForbiddenPairs neighbours_in(const QList<Desk> &desks)
{
    ForbiddenPairs pairs;
    for (const Desk &desk : desks) {
        // A fixed name wins over a drawn one, and a blocked seat shows nothing even if a name is
        // still stored on it.
        auto shown = [&](int seat) {
            const Seat &state = desk.seats[seat];
            if (state.blocked)
                return QString();
            return (state.fixed_name.isEmpty() ? state.assigned_name : state.fixed_name).trimmed();
        };
        for (int seat = 0; seat + 1 < desk.seat_count(); ++seat) {
            const QString a = shown(seat), b = shown(seat + 1);
            // Two children with the same display name form no pair, since a pair of equal names
            // could not tell them apart.
            if (!a.isEmpty() && !b.isEmpty() && a != b)
                pairs.insert(normalize_pair(a, b));
        }
    }
    return pairs;
}

int free_front_seats(const QList<Desk> &desks)
{
    const QList<SeatRef> seats = free_seats(desks);
    return int(std::count_if(seats.begin(), seats.end(), [&](const SeatRef &seat) { return desks[seat.desk].front; }));
}

// Leaves the front and previous-neighbour rules empty, so the draw skips both that check and its
// report.
SeatingDraw draw_seating(const QList<Desk> &desks, const ForbiddenPairs &rules, const QStringList &pupils,
                         SeatingRng &rng, const DrawOptions &options)
{
    DrawRules all;
    all.forbidden = rules;
    return draw_seating(desks, all, pupils, rng, options);
}

// Each early return comes before the first use of rng and leaves the assignment empty, so callers
// must look at the outcome first. The order of the tests decides the message: a class without
// unfixed pupils, including an empty class, yields AllFixed even if no seat is free either.
SeatingDraw draw_seating(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pupils, SeatingRng &rng,
                         const DrawOptions &options)
{
    SeatingDraw draw;
    if (desks.isEmpty()) {
        draw.outcome = DrawOutcome::NoDesks;
        return draw;
    }
    const bool any_seat =
        std::any_of(desks.begin(), desks.end(), [](const Desk &desk) { return desk.seat_count() > 0; });
    if (!any_seat) {
        draw.outcome = DrawOutcome::NoSeats;
        return draw;
    }

    // A fixed name fixes the last pupil who carries it.
    const SeatAssignment fixed = fixed_assignment(desks);
    // insert() replaces an earlier index, so the last one stays. With Mia, Ben, Mia and a fixed
    // "Mia", pupil 2 counts as fixed and pupil 0 stays in the pool.
    QHash<QString, int> last_with_name;
    for (int i = 0; i < pupils.size(); ++i)
        last_with_name.insert(pupils[i], i);
    std::vector<bool> is_fixed(pupils.size(), false);
    // A fixed name that no pupil carries takes nobody out of the pool, but its seat stays
    // occupied.
    for (const auto &entry : fixed) {
        const auto it = last_with_name.constFind(entry.second);
        if (it != last_with_name.constEnd())
            is_fixed[*it] = true;
    }
    std::vector<int> pool;
    for (int i = 0; i < pupils.size(); ++i) {
        if (!is_fixed[i])
            pool.push_back(i);
    }
    if (pool.empty()) {
        draw.outcome = DrawOutcome::AllFixed;
        return draw;
    }
    const QList<SeatRef> seat_list = free_seats(desks);
    if (seat_list.isEmpty()) {
        draw.outcome = DrawOutcome::NoFreeSeats;
        return draw;
    }
    std::vector<SeatRef> seats(seat_list.begin(), seat_list.end());

    std::shuffle(pool.begin(), pool.end(), rng);
    // The greedy pass stops when the names run out, so without this shuffle the seats left empty
    // would tend to be those of the last desks. From here on seat numbers are indices into this
    // shuffled order, which must not change again.
    std::shuffle(seats.begin(), seats.end(), rng);

    // The greedy pass: each seat in turn takes one of the names that may sit
    // there, picked uniformly; it keeps previous neighbours apart as well.
    SeatBoard board(desks, rules, pupils);
    const bool keep_apart = !rules.previous_neighbours.empty();
    std::vector<int> remaining = pool;
    std::vector<int> seat_of(pupils.size(), NOBODY); // pupil -> index into seats
    std::vector<int> candidates;
    for (int f = 0; f < int(seats.size()); ++f) {
        if (remaining.empty())
            break;
        candidates.clear();
        for (int k = 0; k < int(remaining.size()); ++k) {
            const int name = board.pupil_name[remaining[k]];
            // Previous neighbours are refused outright here; only the search may put them together
            // again.
            if (board.fits(name, seats[f]) && (!keep_apart || board.repeats(name, seats[f]) == 0))
                candidates.push_back(k);
        }
        // The seat stays empty and is not tried again in this pass, even if a later choice would
        // have helped. Such dead ends are what the search is for.
        if (candidates.empty())
            continue;
        const int pick = candidates[std::uniform_int_distribution<int>(0, int(candidates.size()) - 1)(rng)];
        const int name = board.pupil_name[remaining[pick]];
        // The name leaves the list at its first occurrence.
        const auto first = std::find_if(remaining.begin(), remaining.end(),
                                        [&](int pupil) { return board.pupil_name[pupil] == name; });
        // The pupil must be read through `first` before erase(), which invalidates the iterator.
        seat_of[*first] = f;
        board.occupant[seats[f].desk][seats[f].seat] = name;
        remaining.erase(first);
    }

    const int seated_greedily = int(pool.size() - remaining.size());
    // With 20 pupils and 18 seats at most 18 can sit. If the greedy pass reached 18, searching
    // could seat nobody else, and no previous neighbours were joined either; at 16 the search
    // runs.
    const int best_possible = int(std::min(pool.size(), seats.size()));
    if (options.search && seated_greedily < best_possible) {
        draw.search.ran = true;
        // Search on a board that holds only the fixed names.
        for (int f = 0; f < int(seats.size()); ++f)
            board.occupant[seats[f].desk][seats[f].seat] = NOBODY;
        const SearchOutcome outcome = search_seating(board, pool, seats, rng, options.work_bound, seated_greedily);
        draw.search.bound_hit = outcome.bound_hit;
        draw.search.work = outcome.work;
        const std::vector<int> &found = outcome.placement;
        // The placement runs parallel to the pool: entry u is the seat index for pool[u], or
        // NOBODY. An empty placement means the greedy result in seat_of and remaining stands.
        if (!found.empty()) {
            std::fill(seat_of.begin(), seat_of.end(), NOBODY);
            remaining.clear();
            for (int u = 0; u < int(pool.size()); ++u) {
                if (found[u] == NOBODY)
                    remaining.push_back(pool[u]);
                else
                    seat_of[pool[u]] = found[u];
            }
        }
        // Back to the seating that stands, for the report.
        for (int i = 0; i < int(pupils.size()); ++i) {
            if (seat_of[i] != NOBODY)
                board.occupant[seats[seat_of[i]].desk][seats[seat_of[i]].seat] = board.pupil_name[i];
        }
    }

    // Starting from the fixed names and adding the drawn ones gives a map sorted by desk and seat,
    // which the reveal steps below take their order from.
    draw.assignment = fixed;
    for (int i = 0; i < int(pupils.size()); ++i) {
        if (seat_of[i] != NOBODY)
            draw.assignment[seats[seat_of[i]]] = pupils[i];
    }
    // Reveal order follows the desks, not the draw.
    std::vector<bool> taken(seats.size(), false);
    for (int i = 0; i < int(pupils.size()); ++i) {
        if (seat_of[i] != NOBODY)
            taken[seat_of[i]] = true;
    }
    QList<SeatRef> empty_seats;
    for (int f = 0; f < int(seats.size()); ++f) {
        if (!taken[f])
            empty_seats.append(seats[f]);
    }
    // The seats were shuffled; sorting brings the empty ones back into desk order.
    std::sort(empty_seats.begin(), empty_seats.end());
    for (const auto &entry : draw.assignment) {
        const Seat &seat = desks[entry.first.desk].seats[entry.first.seat];
        if (seat.fixed_name.isEmpty() && !seat.blocked)
            draw.steps.append(RevealStep{entry.first, entry.second});
    }

    if (keep_apart) {
        // Works on the complete assignment, so a drawn pupil beside a fixed one is found too.
        draw.repeated_neighbours = repeated_neighbours(desks, draw.assignment, rules.previous_neighbours);
        QStringList lines;
        for (const SeatPair &pair : draw.repeated_neighbours)
            lines << QStringLiteral("%1 und %2 sitzen wieder nebeneinander, weil es nicht anders ging.")
                         .arg(pair.first, pair.second);
        draw.neighbours_details = lines.join(u'\n');
    }

    // The entries are class positions in shuffled order, so sorting them restores class order.
    std::sort(remaining.begin(), remaining.end());
    for (const int pupil : remaining)
        draw.unseated << pupils[pupil];
    if (!remaining.empty()) {
        Shortage count;
        count.pool = int(pool.size());
        count.seats = int(seats.size());
        for (const int pupil : pool)
            count.front_pool += board.needs_front[board.pupil_name[pupil]];
        for (const SeatRef &seat : seats)
            count.front_seats += board.front_seat(seat);
        draw.unseated_details = unseated_details(board, pupils, remaining, seats, empty_seats, count, draw.search);
    }
    return draw;
}
