#pragma once

#include "tabs/seating/seat_assignment.h"

#include <QHash>
#include <vector>

// The complete search beside the greedy pass: the draw as small numbers
// (SeatBoard), and a randomised branch and bound that seats as many pupils
// of the pool as the rules allow and, among those seatings, puts the fewest
// previous neighbours side by side again.

inline constexpr int NOBODY = -1;

// The draw with names turned into small numbers, so the greedy pass and the
// search test a pupil against a seat without touching any text. Names are
// compared without surrounding white space, as the rules are.
class SeatBoard
{
public:
    SeatBoard(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pupils);

    bool forbids(int a, int b) const { return contains(forbidden[a], b); }
    bool were_neighbours(int a, int b) const { return contains(previous[a], b); }
    bool front_seat(const SeatRef &seat) const { return desk_front[seat.desk]; }

    // The rules that are never broken, for one name on one seat against the
    // occupants now on the board: a pupil who needs a front seat sits only
    // at a front desk, and nobody beside somebody they must not sit next to.
    bool fits(int name, const SeatRef &seat) const;
    // How many previous neighbours of `name` sit beside `seat` now.
    int repeats(int name, const SeatRef &seat) const;

    std::vector<int> pupil_name;             // name id per pupil
    std::vector<QString> names;              // id -> name
    std::vector<std::vector<int>> forbidden; // id -> ids it must not sit beside, sorted
    std::vector<std::vector<int>> previous;  // id -> ids it sat beside last time, sorted
    std::vector<char> needs_front;           // id -> sits only at front desks
    std::vector<char> desk_front;            // desk -> a front desk
    std::vector<std::vector<int>> occupant;  // desk, seat -> name id or NOBODY

private:
    static bool contains(const std::vector<int> &list, int id);
    int id_of(const QString &name);
    int known_id(const QString &name) const;
    void link(std::vector<std::vector<int>> &lists, const ForbiddenPairs &pairs);

    QHash<QString, int> ids;
};

struct SearchOutcome
{
    // Each pool pupil's index into the free seats, or NOBODY; empty when no
    // seating better than the greedy one was found.
    std::vector<int> placement;
    // Previous neighbours side by side again in that seating.
    int repeats = 0;
    bool bound_hit = false;
    long long work = 0;
};

// Looks for a better seating than the greedy pass found: one that seats
// more than `seated_greedily` pupils of `pool` (indices into the board's
// pupils) on `seats`, the most first, with as few previous neighbours side
// by side as that allows. The greedy seating has none. The board must hold
// the fixed names only.
SearchOutcome search_seating(SeatBoard &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats,
                             SeatingRng &rng, long long work_bound, int seated_greedily);
