#include "tabs/seating/seat_assignment.h"

#include "tabs/seating/seat_rules.h"
#include "tabs/seating/seat_search.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

#if __has_include(<sys/random.h>)
#include <sys/random.h>
#define TAFELMOND_HAVE_GETRANDOM 1
#endif

SeatingRng new_seating_generator()
{
    std::array<std::uint32_t, 4> words{}; // 16 bytes
    bool filled = false;
#ifdef TAFELMOND_HAVE_GETRANDOM
    auto *bytes = reinterpret_cast<unsigned char *>(words.data());
    std::size_t got = 0;
    while (got < sizeof(words)) {
        const ssize_t n = getrandom(bytes + got, sizeof(words) - got, 0);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    filled = got == sizeof(words);
#endif
    if (!filled) {
        std::random_device device;
        for (std::uint32_t &word : words)
            word = device();
    }
    std::seed_seq seed(words.begin(), words.end());
    return SeatingRng(seed);
}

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

constexpr int MAX_EXPLAINED = 10;

// Who was left out and why, in words a teacher can act on. The seating is
// one that no single further pupil fits into, so every seat that stayed
// empty is beside somebody the left-out pupil must not sit next to.
QString unseated_details(const SeatBoard &board, const QStringList &pupils, const std::vector<int> &left_out,
                         const QList<SeatRef> &empty_seats, int pool_size, int seat_count, const SearchStats &search)
{
    QStringList lines;
    QStringList names;
    for (const int pupil : left_out)
        names << pupils[pupil];
    lines << QStringLiteral("Nicht gesetzt: %1.").arg(names.join(NAME_SEPARATOR));
    if (pool_size > seat_count) {
        lines << (seat_count == 1
                      ? QStringLiteral("Es gibt nur einen freien Platz für %1 ohne festen Platz.")
                            .arg(children_text(pool_size))
                      : QStringLiteral("Es gibt nur %1 freie Plätze für %2 ohne festen Platz.")
                            .arg(seat_count)
                            .arg(children_text(pool_size)));
    }
    if (!empty_seats.isEmpty()) {
        QStringList explained;
        int skipped = 0;
        for (const int pupil : left_out) {
            const int id = board.pupil_name[pupil];
            const QString &name = board.names[id];
            if (explained.contains(name))
                continue;
            if (explained.size() == MAX_EXPLAINED) {
                ++skipped;
                continue;
            }
            explained << name;
            QStringList blockers;
            QList<SeatPair> rules;
            for (const SeatRef &seat : empty_seats) {
                const std::vector<int> &row = board.occupant[seat.desk];
                for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
                    if (neighbour < 0 || neighbour >= int(row.size()) || row[neighbour] == NOBODY)
                        continue;
                    const int other = row[neighbour];
                    if (!board.forbids(id, other))
                        continue;
                    const QString &other_name = board.names[other];
                    if (!blockers.contains(other_name))
                        blockers << other_name;
                    const SeatPair rule = normalize_pair(name, other_name);
                    if (!rules.contains(rule))
                        rules << rule;
                }
            }
            if (blockers.isEmpty())
                continue;
            std::sort(blockers.begin(), blockers.end(), code_point_less);
            std::sort(rules.begin(), rules.end(), SeatPairLess());
            const QString where = empty_seats.size() == 1
                                      ? QStringLiteral("Der einzige freie Platz ist neben %1")
                                      : QStringLiteral("Alle %1 freien Plätze sind neben %2").arg(empty_seats.size());
            lines << QStringLiteral("Für %1 bleibt kein Platz: %2 (%3).")
                         .arg(name, where.arg(joined_names(blockers, QStringLiteral(" oder "))), quoted_rules(rules));
        }
        if (skipped == 1)
            lines << QStringLiteral("Für 1 weiteres Kind gilt dasselbe.");
        else if (skipped > 1)
            lines << QStringLiteral("Für %1 weitere Kinder gilt dasselbe.").arg(skipped);
        if (search.bound_hit)
            lines << QStringLiteral("Eine Verteilung, die mehr Kinder unterbringt, wurde in der vorgesehenen Zeit "
                                    "nicht gefunden. Ein neuer Versuch kann sie finden.");
        else if (search.ran)
            lines << QStringLiteral("Auch eine andere Verteilung bringt nicht mehr Kinder unter.");
    }
    return lines.join(u'\n');
}

} // namespace

QString children_text(int count)
{
    return count == 1 ? QStringLiteral("1 Kind") : QStringLiteral("%1 Kinder").arg(count);
}

SeatingDraw draw_seating(const QList<Desk> &desks, const ForbiddenPairs &rules, const QStringList &pupils,
                         SeatingRng &rng, const DrawOptions &options)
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
    QHash<QString, int> last_with_name;
    for (int i = 0; i < pupils.size(); ++i)
        last_with_name.insert(pupils[i], i);
    std::vector<bool> is_fixed(pupils.size(), false);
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
    std::shuffle(seats.begin(), seats.end(), rng);

    // The greedy pass: each seat in turn takes one of the names that may sit
    // there, picked uniformly.
    SeatBoard board(desks, rules, pupils);
    std::vector<int> remaining = pool;
    std::vector<int> seat_of(pupils.size(), NOBODY); // pupil -> index into seats
    std::vector<int> candidates;
    for (int f = 0; f < int(seats.size()); ++f) {
        if (remaining.empty())
            break;
        candidates.clear();
        for (int k = 0; k < int(remaining.size()); ++k) {
            if (board.fits(board.pupil_name[remaining[k]], seats[f]))
                candidates.push_back(k);
        }
        if (candidates.empty())
            continue;
        const int pick = candidates[std::uniform_int_distribution<int>(0, int(candidates.size()) - 1)(rng)];
        const int name = board.pupil_name[remaining[pick]];
        // The name leaves the list at its first occurrence.
        const auto first = std::find_if(remaining.begin(), remaining.end(),
                                        [&](int pupil) { return board.pupil_name[pupil] == name; });
        seat_of[*first] = f;
        board.occupant[seats[f].desk][seats[f].seat] = name;
        remaining.erase(first);
    }

    const int seated_greedily = int(pool.size() - remaining.size());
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
    std::sort(empty_seats.begin(), empty_seats.end());
    for (const auto &entry : draw.assignment) {
        const Seat &seat = desks[entry.first.desk].seats[entry.first.seat];
        if (seat.fixed_name.isEmpty() && !seat.blocked)
            draw.steps.append(RevealStep{entry.first, entry.second});
    }

    std::sort(remaining.begin(), remaining.end());
    for (const int pupil : remaining)
        draw.unseated << pupils[pupil];
    if (!remaining.empty()) {
        draw.unseated_details =
            unseated_details(board, pupils, remaining, empty_seats, int(pool.size()), int(seats.size()), draw.search);
    }
    return draw;
}
