#pragma once

#include "tabs/seating/seat_assignment.h"
#include "tabs/seating/seat_rules.h"

#include <QHash>
#include <algorithm>
#include <vector>

// The complete search beside the greedy pass: the draw as small numbers
// (SeatBoard), and a randomised backtracking that seats as many pupils of
// the pool as the rules allow.

inline constexpr int NOBODY = -1;

// The draw with names turned into small numbers, so the greedy pass and the
// search test a pupil against a seat without touching any text.
class SeatBoard
{
public:
    SeatBoard(const QList<Desk> &desks, const ForbiddenPairs &rules, const QStringList &pupils)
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

struct SearchOutcome
{
    // Each pool pupil's index into the free seats, or NOBODY; empty when no
    // seating better than the greedy one was found.
    std::vector<int> placement;
    bool bound_hit = false;
    long long work = 0;
};

// Looks for a seating of more than `seated_greedily` pupils of `pool` (as
// indices into the board's pupils) on `seats`, trying the most first. The
// board must hold the fixed names only.
SearchOutcome search_seating(SeatBoard &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats,
                             SeatingRng &rng, long long work_bound, int seated_greedily);
