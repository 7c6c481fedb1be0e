#include "tabs/seating/seat_search.h"

#include "tabs/seating/seat_rules.h"

#include <algorithm>
#include <map>

namespace {

// Randomised backtracking for a seating that seats exactly `target` pupils
// of the pool on the free seats under the rules. Pupils and seats are
// decided most-constrained first; seats and pupils that the rules cannot
// tell apart are tried once; a pupil that can sit nowhere, or a seat nobody
// can take, is counted against the slack that the target leaves. The whole
// search stops when its work bound is spent.
class Search
{
public:
    Search(SeatBoard &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats, SeatingRng &rng,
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

    SeatBoard &board_;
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

} // namespace

SearchOutcome search_seating(SeatBoard &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats,
                             SeatingRng &rng, long long work_bound, int seated_greedily)
{
    SearchOutcome outcome;
    const int best_possible = int(std::min(pool.size(), seats.size()));
    Search search(board, pool, seats, rng, work_bound);
    for (int target = best_possible; target > seated_greedily; --target) {
        const Search::Result result = search.run(target);
        if (result == Search::Result::Found) {
            outcome.placement = search.placement();
            break;
        }
        if (result == Search::Result::OutOfWork) {
            outcome.bound_hit = true;
            break;
        }
    }
    outcome.work = search.work();
    return outcome;
}
