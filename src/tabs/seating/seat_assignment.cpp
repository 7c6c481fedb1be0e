#include "tabs/seating/seat_assignment.h"

#include "tabs/seating/seat_rules.h"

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

constexpr int NOBODY = -1;

// The draw with names turned into small numbers, so the greedy pass and the
// search test a pupil against a seat without touching any text.
class Board
{
public:
    Board(const QList<Desk> &desks, const ForbiddenPairs &rules, const QStringList &pupils)
    {
        pupil_name.reserve(pupils.size());
        for (const QString &name : pupils)
            pupil_name.push_back(id_of(name));
        occupant.resize(desks.size());
        free_index.resize(desks.size());
        for (int d = 0; d < desks.size(); ++d) {
            occupant[d].assign(desks[d].seat_count(), NOBODY);
            free_index[d].assign(desks[d].seat_count(), NOBODY);
            for (int s = 0; s < desks[d].seat_count(); ++s) {
                if (!desks[d].seats[s].fixed_name.isEmpty())
                    occupant[d][s] = id_of(desks[d].seats[s].fixed_name);
            }
        }
        forbidden.resize(names.size());
        for (const SeatPair &rule : rules) {
            const SeatPair pair = normalize_pair(rule.first, rule.second);
            const auto a = ids.constFind(pair.first), b = ids.constFind(pair.second);
            if (a == ids.constEnd() || b == ids.constEnd())
                continue; // nobody in this draw carries one of the names
            forbidden[*a].push_back(*b);
            if (*a != *b)
                forbidden[*b].push_back(*a);
        }
        for (std::vector<int> &list : forbidden) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }

    bool forbids(int a, int b) const
    {
        const std::vector<int> &list = forbidden[a];
        return std::binary_search(list.begin(), list.end(), b);
    }

    // The rule check of one name on one seat against the occupants now on
    // the board.
    bool fits(int name, const SeatRef &seat) const
    {
        const std::vector<int> &row = occupant[seat.desk];
        for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
            if (neighbour < 0 || neighbour >= int(row.size()))
                continue;
            const int other = row[neighbour];
            if (other != NOBODY && forbids(name, other))
                return false;
        }
        return true;
    }

    std::vector<int> pupil_name;              // name id per pupil
    std::vector<QString> names;               // id -> name
    std::vector<std::vector<int>> forbidden;  // id -> ids it must not sit beside
    std::vector<std::vector<int>> occupant;   // desk, seat -> name id or NOBODY
    std::vector<std::vector<int>> free_index; // desk, seat -> index among the free seats

private:
    int id_of(const QString &name)
    {
        // Rules compare names without surrounding white space.
        const QString key = name.trimmed();
        const auto it = ids.constFind(key);
        if (it != ids.constEnd())
            return *it;
        const int id = int(names.size());
        ids.insert(key, id);
        names.push_back(key);
        return id;
    }

    QHash<QString, int> ids;
};

// Randomised backtracking for a seating that seats exactly `target` pupils
// of the pool on the free seats under the rules. Pupils and seats are
// decided most-constrained first; seats and pupils that the rules cannot
// tell apart are tried once; a pupil that can sit nowhere, or a seat nobody
// can take, is counted against the slack that the target leaves. The whole
// search stops when its work bound is spent.
class Search
{
public:
    Search(Board &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats, SeatingRng &rng,
           long long work_bound)
        : board_(board)
        , pool_(pool)
        , seats_(seats)
        , rng_(rng)
        , work_bound_(work_bound)
    {
        const int n = int(pool_.size());
        // Pupils forbidden beside each pupil, for the look-ahead.
        std::vector<std::vector<int>> carriers(board_.names.size());
        for (int u = 0; u < n; ++u)
            carriers[name(u)].push_back(u);
        foes_.resize(n);
        for (int u = 0; u < n; ++u) {
            for (const int other : board_.forbidden[name(u)]) {
                for (const int v : carriers[other]) {
                    if (v != u)
                        foes_[u].push_back(v);
                }
            }
        }
        // Pupils whose names are forbidden beside the same names are
        // interchangeable for the rules.
        std::map<std::vector<int>, int> kinds;
        name_kind_.resize(board_.names.size());
        for (std::size_t id = 0; id < board_.names.size(); ++id)
            name_kind_[id] = kinds.emplace(board_.forbidden[id], int(kinds.size())).first->second;
        for (int f = 0; f < int(seats_.size()); ++f)
            board_.free_index[seats_[f].desk][seats_[f].seat] = f;
    }

    ~Search()
    {
        for (const SeatRef &seat : seats_)
            board_.free_index[seat.desk][seat.seat] = NOBODY;
    }

    enum class Result { Found, Impossible, OutOfWork };

    // On Found, placement() gives each pupil's free seat (or NOBODY).
    Result run(int target)
    {
        target_ = target;
        pupil_seat_.assign(pool_.size(), UNDECIDED);
        seat_pupil_.assign(seats_.size(), UNDECIDED);
        placed_ = 0;
        out_of_work_ = false;
        const bool found = descend();
        if (found)
            return Result::Found;
        return out_of_work_ ? Result::OutOfWork : Result::Impossible;
    }

    std::vector<int> placement() const
    {
        std::vector<int> out(pupil_seat_.size(), NOBODY);
        for (std::size_t u = 0; u < out.size(); ++u)
            out[u] = pupil_seat_[u] >= 0 ? pupil_seat_[u] : NOBODY;
        return out;
    }

    long long work() const { return work_; }

private:
    static constexpr int UNDECIDED = -1;
    static constexpr int LEFT_OUT = -2; // pupil stays without a seat, seat stays empty

    int name(int pupil) const { return board_.pupil_name[pool_[pupil]]; }

    void place(int u, int f)
    {
        pupil_seat_[u] = f;
        seat_pupil_[f] = u;
        board_.occupant[seats_[f].desk][seats_[f].seat] = name(u);
        ++placed_;
    }

    void unplace(int u, int f)
    {
        pupil_seat_[u] = UNDECIDED;
        seat_pupil_[f] = UNDECIDED;
        board_.occupant[seats_[f].desk][seats_[f].seat] = NOBODY;
        --placed_;
    }

    // Undecided free seats beside a seat, on the same desk.
    template <typename Fn> void for_open_neighbours(int f, Fn fn) const
    {
        const SeatRef &seat = seats_[f];
        const std::vector<int> &row = board_.free_index[seat.desk];
        for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
            if (neighbour < 0 || neighbour >= int(row.size()))
                continue;
            const int g = row[neighbour];
            if (g != NOBODY && seat_pupil_[g] == UNDECIDED)
                fn(g);
        }
    }

    bool fits(int u, int f) const { return board_.fits(name(u), seats_[f]); }

    // Whether u may take f now. With no seat to spare, taking f must also
    // leave every open seat beside it somebody who could still sit there.
    bool candidate(int u, int f, bool every_seat_needed, const std::vector<int> &takers)
    {
        ++work_;
        if (!fits(u, f))
            return false;
        if (!every_seat_needed)
            return true;
        bool ok = true;
        for_open_neighbours(f, [&](int g) {
            if (!ok)
                return;
            int left = takers[g];
            if (fits(u, g))
                --left;
            for (const int v : foes_[u]) {
                ++work_;
                if (pupil_seat_[v] == UNDECIDED && fits(v, g))
                    --left;
            }
            ok = left > 0;
        });
        return ok;
    }

    // What seat f offers: its neighbour's state, as far as the rules can see.
    std::pair<int, int> seat_kind(int f) const
    {
        const SeatRef &seat = seats_[f];
        const std::vector<int> &row = board_.occupant[seat.desk];
        const int count = int(row.size());
        if (count > 2)
            return {3, f}; // a longer bench: every seat is its own kind
        if (count < 2)
            return {0, 0};
        const int neighbour = 1 - seat.seat;
        if (row[neighbour] != NOBODY)
            return {1, name_kind_[row[neighbour]]};
        const int g = board_.free_index[seat.desk][neighbour];
        if (g != NOBODY && seat_pupil_[g] == UNDECIDED)
            return {2, 0};
        return {0, 0};
    }

    template <typename T> void shuffle(std::vector<T> &items) { std::shuffle(items.begin(), items.end(), rng_); }

    bool descend()
    {
        if (placed_ == target_)
            return true;
        if (work_ >= work_bound_) {
            out_of_work_ = true;
            return false;
        }
        const int needed = target_ - placed_;
        std::vector<int> open_pupils, open_seats;
        for (int u = 0; u < int(pupil_seat_.size()); ++u) {
            if (pupil_seat_[u] == UNDECIDED)
                open_pupils.push_back(u);
        }
        for (int f = 0; f < int(seat_pupil_.size()); ++f) {
            if (seat_pupil_[f] == UNDECIDED)
                open_seats.push_back(f);
        }
        const int pupil_slack = int(open_pupils.size()) - needed;
        const int seat_slack = int(open_seats.size()) - needed;
        if (pupil_slack < 0 || seat_slack < 0)
            return false;
        const bool every_seat_needed = seat_slack == 0;

        // Who could take each seat by the rules alone, for the look-ahead.
        std::vector<int> takers(seats_.size(), 0);
        if (every_seat_needed) {
            for (const int f : open_seats) {
                for (const int u : open_pupils) {
                    ++work_;
                    if (fits(u, f))
                        ++takers[f];
                }
            }
        }
        std::vector<int> pupil_options(pool_.size(), 0), seat_options(seats_.size(), 0);
        for (const int u : open_pupils) {
            for (const int f : open_seats) {
                if (candidate(u, f, every_seat_needed, takers)) {
                    ++pupil_options[u];
                    ++seat_options[f];
                }
            }
        }
        int stuck_pupils = 0, stuck_seats = 0;
        for (const int u : open_pupils)
            stuck_pupils += pupil_options[u] == 0;
        for (const int f : open_seats)
            stuck_seats += seat_options[f] == 0;
        if (stuck_pupils > pupil_slack || stuck_seats > seat_slack)
            return false;
        const bool may_leave_out = stuck_pupils < pupil_slack;

        // The most constrained pupil, or seat when every seat must be filled;
        // ties are broken at random.
        int best = -1, best_options = 0, ties = 0;
        bool best_is_seat = false;
        auto consider = [&](int index, int options, bool is_seat) {
            if (options == 0)
                return;
            if (best < 0 || options < best_options) {
                best = index;
                best_options = options;
                best_is_seat = is_seat;
                ties = 1;
            } else if (options == best_options && std::uniform_int_distribution<int>(0, ties++)(rng_) == 0) {
                best = index;
                best_is_seat = is_seat;
            }
        };
        // Pupils who fit nowhere are already counted as left out.
        for (const int u : open_pupils) {
            if (pupil_options[u] > 0)
                consider(u, pupil_options[u] + (may_leave_out ? 1 : 0), false);
        }
        if (every_seat_needed) {
            for (const int f : open_seats)
                consider(f, seat_options[f], true);
        }
        if (best < 0)
            return false;

        if (best_is_seat) {
            const int f = best;
            std::vector<int> takers_here;
            for (const int u : open_pupils) {
                if (pupil_options[u] > 0 && candidate(u, f, every_seat_needed, takers))
                    takers_here.push_back(u);
            }
            shuffle(takers_here);
            std::vector<int> tried_kinds;
            for (const int u : takers_here) {
                const int kind = name_kind_[name(u)];
                if (std::find(tried_kinds.begin(), tried_kinds.end(), kind) != tried_kinds.end())
                    continue;
                tried_kinds.push_back(kind);
                place(u, f);
                if (descend())
                    return true;
                unplace(u, f);
                if (out_of_work_)
                    return false;
            }
            return false;
        }

        const int u = best;
        std::vector<int> places;
        for (const int f : open_seats) {
            if (seat_options[f] > 0 && candidate(u, f, every_seat_needed, takers))
                places.push_back(f);
        }
        shuffle(places);
        std::vector<std::pair<int, int>> tried_kinds;
        for (const int f : places) {
            const auto kind = seat_kind(f);
            if (std::find(tried_kinds.begin(), tried_kinds.end(), kind) != tried_kinds.end())
                continue;
            tried_kinds.push_back(kind);
            place(u, f);
            if (descend())
                return true;
            unplace(u, f);
            if (out_of_work_)
                return false;
        }
        if (!may_leave_out)
            return false;
        pupil_seat_[u] = LEFT_OUT;
        if (descend())
            return true;
        pupil_seat_[u] = UNDECIDED;
        return false;
    }

    Board &board_;
    const std::vector<int> &pool_;
    const std::vector<SeatRef> &seats_;
    SeatingRng &rng_;
    const long long work_bound_;
    std::vector<std::vector<int>> foes_;
    std::vector<int> name_kind_;
    std::vector<int> pupil_seat_;
    std::vector<int> seat_pupil_;
    int target_ = 0;
    int placed_ = 0;
    long long work_ = 0;
    bool out_of_work_ = false;
};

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
QString unseated_details(const Board &board, const QStringList &pupils, const std::vector<int> &left_out,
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
    Board board(desks, rules, pupils);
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
        Search search(board, pool, seats, rng, options.work_bound);
        std::vector<int> found;
        for (int target = best_possible; target > seated_greedily; --target) {
            const Search::Result result = search.run(target);
            if (result == Search::Result::Found) {
                found = search.placement();
                break;
            }
            if (result == Search::Result::OutOfWork) {
                draw.search.bound_hit = true;
                break;
            }
        }
        draw.search.work = search.work();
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
