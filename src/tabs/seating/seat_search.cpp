#include "tabs/seating/seat_search.h"

#include "tabs/seating/seat_rules.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <tuple>

// ---------------------------------------------------------------- the board

SeatBoard::SeatBoard(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pupils)
{
    pupil_name.reserve(pupils.size());
    for (const QString &name : pupils)
        pupil_name.push_back(id_of(name));
    occupant.resize(desks.size());
    desk_front.resize(desks.size());
    for (int d = 0; d < desks.size(); ++d) {
        desk_front[d] = desks[d].front;
        occupant[d].assign(desks[d].seat_count(), NOBODY);
        for (int s = 0; s < desks[d].seat_count(); ++s) {
            if (!desks[d].seats[s].fixed_name.isEmpty())
                occupant[d][s] = id_of(desks[d].seats[s].fixed_name);
        }
    }
    forbidden.resize(names.size());
    previous.resize(names.size());
    link(forbidden, rules.forbidden);
    link(previous, rules.previous_neighbours);
    needs_front.assign(names.size(), 0);
    for (const QString &name : rules.front) {
        const int id = known_id(name);
        if (id != NOBODY)
            needs_front[id] = 1;
    }
}

bool SeatBoard::contains(const std::vector<int> &list, int id)
{
    return std::binary_search(list.begin(), list.end(), id);
}

int SeatBoard::id_of(const QString &name)
{
    const QString key = name.trimmed();
    const auto it = ids.constFind(key);
    if (it != ids.constEnd())
        return *it;
    const int id = int(names.size());
    ids.insert(key, id);
    names.push_back(key);
    return id;
}

int SeatBoard::known_id(const QString &name) const
{
    return ids.value(name.trimmed(), NOBODY);
}

void SeatBoard::link(std::vector<std::vector<int>> &lists, const ForbiddenPairs &pairs)
{
    for (const SeatPair &rule : pairs) {
        const SeatPair pair = normalize_pair(rule.first, rule.second);
        const int a = known_id(pair.first), b = known_id(pair.second);
        if (a == NOBODY || b == NOBODY)
            continue; // nobody in this draw carries one of the names
        lists[a].push_back(b);
        if (a != b)
            lists[b].push_back(a);
    }
    for (std::vector<int> &list : lists) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
}

bool SeatBoard::fits(int name, const SeatRef &seat) const
{
    if (needs_front[name] && !desk_front[seat.desk])
        return false;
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

int SeatBoard::repeats(int name, const SeatRef &seat) const
{
    int count = 0;
    const std::vector<int> &row = occupant[seat.desk];
    for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
        if (neighbour < 0 || neighbour >= int(row.size()))
            continue;
        const int other = row[neighbour];
        if (other != NOBODY && were_neighbours(name, other))
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------- the search

namespace {

constexpr int UNDECIDED = -1;
constexpr int LEFT_OUT = -2; // pupil stays without a seat
constexpr int UNLIMITED = INT_MAX / 4;
constexpr unsigned char NO_OPTION = 255;

// The largest set of pairs in a graph of `k` vertices (Edmonds' blossoms),
// `edge` a k × k matrix. How many pupils can sit in twos is bounded by it.
int maximum_matching(int k, const std::vector<char> &edge, long long &work)
{
    std::vector<int> match(k, NOBODY), parent(k), base(k), queue(k);
    std::vector<char> used(k), blossom(k), seen(k);
    // A greedy start leaves little for the augmenting paths.
    for (int i = 0; i < k; ++i) {
        for (int j = i + 1; j < k && match[i] == NOBODY; ++j) {
            if (edge[i * k + j] && match[j] == NOBODY) {
                match[i] = j;
                match[j] = i;
            }
        }
    }
    auto common_base = [&](int a, int b) {
        std::fill(seen.begin(), seen.end(), 0);
        for (;;) {
            a = base[a];
            seen[a] = 1;
            if (match[a] == NOBODY)
                break;
            a = parent[match[a]];
        }
        for (;;) {
            b = base[b];
            if (seen[b])
                return b;
            b = parent[match[b]];
        }
    };
    auto mark_path = [&](int v, int b, int child) {
        while (base[v] != b) {
            blossom[base[v]] = blossom[base[match[v]]] = 1;
            parent[v] = child;
            child = match[v];
            v = parent[match[v]];
        }
    };
    auto augmenting_end = [&](int root) {
        std::fill(used.begin(), used.end(), 0);
        std::fill(parent.begin(), parent.end(), NOBODY);
        for (int i = 0; i < k; ++i)
            base[i] = i;
        used[root] = 1;
        int head = 0, tail = 0;
        queue[tail++] = root;
        while (head < tail) {
            const int v = queue[head++];
            for (int to = 0; to < k; ++to) {
                ++work;
                if (!edge[v * k + to] || base[v] == base[to] || match[v] == to)
                    continue;
                if (to == root || (match[to] != NOBODY && parent[match[to]] != NOBODY)) {
                    const int b = common_base(v, to);
                    std::fill(blossom.begin(), blossom.end(), 0);
                    mark_path(v, b, to);
                    mark_path(to, b, v);
                    for (int i = 0; i < k; ++i) {
                        if (blossom[base[i]]) {
                            base[i] = b;
                            if (!used[i]) {
                                used[i] = 1;
                                queue[tail++] = i;
                            }
                        }
                    }
                } else if (parent[to] == NOBODY) {
                    parent[to] = v;
                    if (match[to] == NOBODY)
                        return to;
                    used[match[to]] = 1;
                    queue[tail++] = match[to];
                }
            }
        }
        return int(NOBODY);
    };
    for (int i = 0; i < k; ++i) {
        if (match[i] != NOBODY)
            continue;
        for (int v = augmenting_end(i); v != NOBODY;) {
            const int pv = parent[v], next = match[pv];
            match[v] = pv;
            match[pv] = v;
            v = next;
        }
    }
    return int(std::count_if(match.begin(), match.end(), [](int m) { return m != NOBODY; })) / 2;
}

// At most how many of `pupils` sit on seats that form `pairs` runs of two
// neighbouring seats and `singles` further seats, when two pupils share a
// run only if `pair_ok` says they may: with k pairs on runs of two, the
// others take a seat each of what is left.
template <typename PairOk>
int pairs_bound(const std::vector<int> &pupils, int pairs, int singles, PairOk pair_ok, long long &work)
{
    const int count = int(pupils.size());
    if (count <= singles + pairs)
        return count; // one run each: no pairs needed
    std::vector<char> edge(std::size_t(count) * count, 0);
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            ++work;
            edge[i * count + j] = edge[j * count + i] = pair_ok(pupils[i], pupils[j]) ? 1 : 0;
        }
    }
    const int k = std::min(maximum_matching(count, edge, work), pairs);
    return 2 * k + std::min(count - 2 * k, singles + pairs - k);
}

// Branch and bound over pupils and seats. Pupils and seats are decided
// most-constrained first, ties broken at random; seats and pupils that the
// rules cannot tell apart are tried once; a seating's cost is the number of
// previous neighbours it puts side by side, and branches that cannot beat
// the best cost found are cut. A node is cut when the pupils still to seat
// exceed what is left by any of three bounds: a pupil for every seat
// (bipartite matching), pairs only of pupils who may share a desk (general
// matching), and the same for the pupils who need a front seat on the
// front desks alone. The whole search stops when its work bound is spent.
class Search
{
public:
    enum class Result { Found, Impossible, OutOfWork };

    Search(const SeatBoard &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats, SeatingRng &rng,
           long long work_bound)
        : board_(board)
        , seats_(seats)
        , rng_(rng)
        , work_bound_(work_bound)
        , n_(int(pool.size()))
        , m_(int(seats.size()))
    {
        name_.resize(n_);
        front_pupil_.resize(n_);
        for (int u = 0; u < n_; ++u) {
            name_[u] = board_.pupil_name[pool[u]];
            front_pupil_[u] = board_.needs_front[name_[u]];
        }
        // Free seats beside each seat, and the fixed pupils beside it.
        std::vector<std::vector<int>> index(board_.occupant.size());
        for (std::size_t d = 0; d < index.size(); ++d)
            index[d].assign(board_.occupant[d].size(), NOBODY);
        for (int f = 0; f < m_; ++f)
            index[seats_[f].desk][seats_[f].seat] = f;
        free_index_ = index;
        beside_.resize(m_);
        front_seat_.resize(m_);
        std::vector<std::vector<int>> fixed_beside(m_);
        for (int f = 0; f < m_; ++f) {
            const SeatRef &seat = seats_[f];
            front_seat_[f] = board_.front_seat(seat);
            const std::vector<int> &row = board_.occupant[seat.desk];
            for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
                if (neighbour < 0 || neighbour >= int(row.size()))
                    continue;
                if (index[seat.desk][neighbour] != NOBODY)
                    beside_[f].push_back(index[seat.desk][neighbour]);
                else if (row[neighbour] != NOBODY)
                    fixed_beside[f].push_back(row[neighbour]);
            }
        }
        // What the fixed pupils and the front desks allow, once.
        unary_cost_.assign(std::size_t(n_) * m_, NO_OPTION);
        for (int u = 0; u < n_; ++u) {
            for (int f = 0; f < m_; ++f) {
                if (front_pupil_[u] && !front_seat_[f])
                    continue;
                int cost = 0;
                bool ok = true;
                for (const int other : fixed_beside[f]) {
                    ok = ok && !board_.forbids(name_[u], other);
                    cost += board_.were_neighbours(name_[u], other);
                }
                if (ok)
                    unary_cost_[std::size_t(u) * m_ + f] = static_cast<unsigned char>(cost);
            }
        }
        compatible_.assign(std::size_t(n_) * n_, 1);
        previous_.assign(std::size_t(n_) * n_, 0);
        foes_.resize(n_);
        for (int u = 0; u < n_; ++u) {
            for (int v = 0; v < n_; ++v) {
                if (u == v)
                    continue;
                if (board_.forbids(name_[u], name_[v])) {
                    compatible_[std::size_t(u) * n_ + v] = 0;
                    foes_[u].push_back(v);
                }
                if (board_.were_neighbours(name_[u], name_[v])) {
                    previous_[std::size_t(u) * n_ + v] = 1;
                    any_previous_ = true;
                }
            }
        }
        for (int f = 0; f < m_ && !any_previous_; ++f) {
            for (int u = 0; u < n_ && !any_previous_; ++u)
                any_previous_ =
                    unary_cost_[std::size_t(u) * m_ + f] > 0 && unary_cost_[std::size_t(u) * m_ + f] != NO_OPTION;
        }
        // Names the rules cannot tell apart are interchangeable.
        std::map<std::tuple<std::vector<int>, std::vector<int>, char>, int> kinds;
        name_kind_.resize(board_.names.size());
        for (std::size_t id = 0; id < board_.names.size(); ++id)
            name_kind_[id] =
                kinds
                    .emplace(std::make_tuple(board_.forbidden[id], board_.previous[id], board_.needs_front[id]),
                             int(kinds.size()))
                    .first->second;
    }

    // Whether a seating may put previous neighbours side by side at all.
    bool may_repeat() const { return any_previous_; }

    // At most this many pupils of the pool can be seated under the rules
    // that are never broken.
    int upper_bound()
    {
        reset(std::min(n_, m_), UNLIMITED, 0);
        Node node;
        gather(node, 0);
        return bound(node, std::min(n_, m_), true);
    }

    // Looks for a seating of exactly `target` pupils with at most `budget`
    // previous neighbours side by side; the first one with no more than
    // `good_enough` of them ends the search, otherwise the fewest found
    // stands.
    Result run(int target, int budget, int good_enough)
    {
        reset(target, budget, good_enough);
        descend();
        if (found_)
            return out_of_work_ ? Result::OutOfWork : Result::Found;
        return out_of_work_ ? Result::OutOfWork : Result::Impossible;
    }

    bool found() const { return found_; }
    // Each pupil's free seat (or NOBODY) in the best seating found.
    std::vector<int> placement() const
    {
        std::vector<int> out(n_, NOBODY);
        for (int u = 0; u < n_; ++u)
            out[u] = best_[u] >= 0 ? best_[u] : NOBODY;
        return out;
    }
    int repeats() const { return best_cost_; }
    long long work() const { return work_; }

private:
    // The open pupils and seats of one node, and what each open pupil may
    // take: cost_[i * seats + j] is the cost of pupils[i] on seats[j].
    struct Node
    {
        std::vector<int> pupils, seats;
        std::vector<unsigned char> cost;
        std::vector<int> pupil_options, seat_options;
        int at(int i, int j) const { return cost[std::size_t(i) * seats.size() + j]; }
    };

    void reset(int target, int budget, int good_enough)
    {
        target_ = target;
        budget_ = budget;
        good_enough_ = good_enough;
        pupil_seat_.assign(n_, UNDECIDED);
        seat_pupil_.assign(m_, UNDECIDED);
        placed_ = 0;
        cost_ = 0;
        found_ = false;
        best_.clear();
        best_cost_ = 0;
        out_of_work_ = false;
    }

    // The cost of u on f now, or NO_OPTION when a rule forbids it.
    int cost_on(int u, int f) const
    {
        int cost = unary_cost_[std::size_t(u) * m_ + f];
        if (cost == NO_OPTION)
            return NO_OPTION;
        for (const int g : beside_[f]) {
            const int v = seat_pupil_[g];
            if (v < 0)
                continue;
            if (!compatible_[std::size_t(u) * n_ + v])
                return NO_OPTION;
            cost += previous_[std::size_t(u) * n_ + v];
        }
        return cost;
    }

    bool pair_ok(int u, int v, int room) const
    {
        return compatible_[std::size_t(u) * n_ + v] && (room > 0 || !previous_[std::size_t(u) * n_ + v]);
    }

    void place(int u, int f, int cost)
    {
        pupil_seat_[u] = f;
        seat_pupil_[f] = u;
        cost_ += cost;
        ++placed_;
    }

    void unplace(int u, int f, int cost)
    {
        pupil_seat_[u] = UNDECIDED;
        seat_pupil_[f] = UNDECIDED;
        cost_ -= cost;
        --placed_;
    }

    // Fills the node: who may take which seat within the budget. With no
    // seat to spare, a pupil may take a seat only if every open seat beside
    // it keeps somebody who could still sit there. False when the node
    // cannot lead to `needed` more pupils on seats.
    bool gather(Node &node, int needed)
    {
        for (int u = 0; u < n_; ++u) {
            if (pupil_seat_[u] == UNDECIDED)
                node.pupils.push_back(u);
        }
        for (int f = 0; f < m_; ++f) {
            if (seat_pupil_[f] == UNDECIDED)
                node.seats.push_back(f);
        }
        const int pupils = int(node.pupils.size()), seats = int(node.seats.size());
        const int pupil_slack = pupils - needed, seat_slack = seats - needed;
        if (pupil_slack < 0 || seat_slack < 0)
            return false;
        const int room = budget_ - cost_;
        node.cost.assign(std::size_t(pupils) * seats, NO_OPTION);
        std::vector<int> takers(m_, 0);
        for (int i = 0; i < pupils; ++i) {
            for (int j = 0; j < seats; ++j) {
                ++work_;
                const int cost = cost_on(node.pupils[i], node.seats[j]);
                if (cost != NO_OPTION && cost <= room) {
                    node.cost[std::size_t(i) * seats + j] = static_cast<unsigned char>(cost);
                    ++takers[node.seats[j]];
                }
            }
        }
        if (seat_slack == 0) {
            // Position of each open pupil in the node, for the look-ahead.
            std::vector<int> row_of(n_, NOBODY), column_of(m_, NOBODY);
            for (int i = 0; i < pupils; ++i)
                row_of[node.pupils[i]] = i;
            for (int j = 0; j < seats; ++j)
                column_of[node.seats[j]] = j;
            std::vector<unsigned char> kept = node.cost;
            for (int i = 0; i < pupils; ++i) {
                const int u = node.pupils[i];
                for (int j = 0; j < seats; ++j) {
                    if (node.at(i, j) == NO_OPTION)
                        continue;
                    for (const int g : beside_[node.seats[j]]) {
                        if (seat_pupil_[g] != UNDECIDED)
                            continue;
                        const int column = column_of[g];
                        int left = takers[g] - (node.at(i, column) != NO_OPTION);
                        for (const int v : foes_[u]) {
                            ++work_;
                            if (row_of[v] != NOBODY && node.at(row_of[v], column) != NO_OPTION)
                                --left;
                        }
                        if (left <= 0) {
                            kept[std::size_t(i) * seats + j] = NO_OPTION;
                            break;
                        }
                    }
                }
            }
            node.cost = std::move(kept);
        }
        node.pupil_options.assign(pupils, 0);
        node.seat_options.assign(seats, 0);
        for (int i = 0; i < pupils; ++i) {
            for (int j = 0; j < seats; ++j) {
                if (node.at(i, j) != NO_OPTION) {
                    ++node.pupil_options[i];
                    ++node.seat_options[j];
                }
            }
        }
        const int stuck_pupils = int(std::count(node.pupil_options.begin(), node.pupil_options.end(), 0));
        const int stuck_seats = int(std::count(node.seat_options.begin(), node.seat_options.end(), 0));
        return stuck_pupils <= pupil_slack && stuck_seats <= seat_slack;
    }

    // At most how many of the node's pupils can still be seated; stops
    // early once the answer is known to reach `needed`, unless `exact`.
    int bound(const Node &node, int needed, bool exact)
    {
        const int pupils = int(node.pupils.size()), seats = int(node.seats.size());
        // A pupil for every seat (Kuhn's augmenting paths).
        std::vector<int> seat_match(seats, NOBODY), pupil_match(pupils, NOBODY);
        std::vector<int> visited(seats, -1);
        std::function<bool(int, int)> augment = [&](int i, int stamp) {
            for (int j = 0; j < seats; ++j) {
                ++work_;
                if (node.at(i, j) == NO_OPTION || visited[j] == stamp)
                    continue;
                visited[j] = stamp;
                if (seat_match[j] == NOBODY || augment(seat_match[j], stamp)) {
                    seat_match[j] = i;
                    pupil_match[i] = j;
                    return true;
                }
            }
            return false;
        };
        int matched = 0;
        for (int i = 0; i < pupils; ++i)
            matched += augment(i, i);
        int result = matched;
        if (!exact && result < needed)
            return result;

        const int room = budget_ - cost_;
        std::vector<int> able, able_front;
        for (int i = 0; i < pupils; ++i) {
            if (node.pupil_options[i] == 0)
                continue;
            able.push_back(node.pupils[i]);
            if (front_pupil_[node.pupils[i]])
                able_front.push_back(node.pupils[i]);
        }
        // Runs of open seats side by side on one desk: runs of two hold a
        // pair, every other seat counts on its own.
        int pairs = 0, singles = 0, front_pairs = 0, front_singles = 0;
        std::vector<char> done(m_, 0);
        for (const int f : node.seats) {
            if (done[f])
                continue;
            int length = 0;
            std::vector<int> stack{f};
            done[f] = 1;
            while (!stack.empty()) {
                const int g = stack.back();
                stack.pop_back();
                ++length;
                for (const int h : beside_[g]) {
                    if (!done[h] && seat_pupil_[h] == UNDECIDED) {
                        done[h] = 1;
                        stack.push_back(h);
                    }
                }
            }
            (length == 2 ? pairs : singles) += length == 2 ? 1 : length;
            if (front_seat_[f])
                (length == 2 ? front_pairs : front_singles) += length == 2 ? 1 : length;
        }
        auto ok = [&](int u, int v) { return pair_ok(u, v, room); };
        result = std::min(result, pairs_bound(able, pairs, singles, ok, work_));
        if (!exact && result < needed)
            return result;
        if (!able_front.empty()) {
            const int others = int(able.size() - able_front.size());
            result = std::min(result, others + pairs_bound(able_front, front_pairs, front_singles, ok, work_));
        }
        return result;
    }

    // What seat f offers: the front, and its neighbour's state as far as
    // the rules can see.
    std::tuple<int, int, int> seat_kind(int f) const
    {
        const SeatRef &seat = seats_[f];
        const std::vector<int> &row = board_.occupant[seat.desk];
        const int count = int(row.size());
        const int front = front_seat_[f];
        if (count > 2)
            return {3, f, front}; // a longer bench: every seat is its own kind
        if (count < 2)
            return {0, 0, front};
        const int neighbour = 1 - seat.seat;
        if (row[neighbour] != NOBODY)
            return {1, name_kind_[row[neighbour]], front};
        const int g = free_index_[seat.desk][neighbour];
        if (g == NOBODY)
            return {0, 0, front};
        if (seat_pupil_[g] >= 0)
            return {1, name_kind_[name_[seat_pupil_[g]]], front};
        return {2, 0, front};
    }

    template <typename T> void shuffle(std::vector<T> &items) { std::shuffle(items.begin(), items.end(), rng_); }

    // Tries each option in turn; true ends the search.
    bool try_place(int u, int f, int cost)
    {
        place(u, f, cost);
        const bool stop = descend();
        unplace(u, f, cost);
        return stop;
    }

    void keep_best()
    {
        found_ = true;
        best_ = pupil_seat_;
        best_cost_ = cost_;
    }

    // True ends the search: the seating found is good enough, or the work
    // is spent.
    bool descend()
    {
        if (out_of_work_)
            return true;
        const int needed = target_ - placed_;
        if (needed == 0) {
            keep_best();
            if (cost_ <= good_enough_)
                return true;
            budget_ = cost_ - 1; // from now on only a better seating counts
            return false;
        }
        if (cost_ > budget_)
            return false;
        if (work_ > work_bound_) {
            out_of_work_ = true;
            return true;
        }

        Node node;
        if (!gather(node, needed))
            return false;
        if (bound(node, needed, false) < needed)
            return false;

        const int pupils = int(node.pupils.size()), seats = int(node.seats.size());
        const int pupil_slack = pupils - needed;
        const int stuck_pupils = int(std::count(node.pupil_options.begin(), node.pupil_options.end(), 0));
        const bool may_leave_out = stuck_pupils < pupil_slack;
        const bool every_seat_needed = seats == needed;

        // The most constrained pupil, or seat when every seat must be filled;
        // ties are broken at random.
        int best = -1, best_options = 0, ties = 0;
        bool best_is_seat = false;
        auto consider = [&](int index, int options, bool is_seat) {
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
        for (int i = 0; i < pupils; ++i) {
            if (node.pupil_options[i] > 0)
                consider(i, node.pupil_options[i] + (may_leave_out ? 1 : 0), false);
        }
        if (every_seat_needed) {
            for (int j = 0; j < seats; ++j)
                consider(j, node.seat_options[j], true);
        }
        if (best < 0)
            return false;

        if (best_is_seat) {
            const int j = best, f = node.seats[j];
            std::vector<int> takers;
            for (int i = 0; i < pupils; ++i) {
                if (node.at(i, j) != NO_OPTION)
                    takers.push_back(i);
            }
            shuffle(takers);
            std::stable_sort(takers.begin(), takers.end(), [&](int a, int b) { return node.at(a, j) < node.at(b, j); });
            std::vector<int> tried_kinds;
            for (const int i : takers) {
                const int u = node.pupils[i];
                const int kind = name_kind_[name_[u]];
                if (std::find(tried_kinds.begin(), tried_kinds.end(), kind) != tried_kinds.end())
                    continue;
                tried_kinds.push_back(kind);
                if (cost_ + node.at(i, j) > budget_)
                    break; // costs only grow from here
                if (try_place(u, f, node.at(i, j)))
                    return true;
            }
            return false;
        }

        const int i = best, u = node.pupils[i];
        std::vector<int> places;
        for (int j = 0; j < seats; ++j) {
            if (node.at(i, j) != NO_OPTION)
                places.push_back(j);
        }
        shuffle(places);
        std::stable_sort(places.begin(), places.end(), [&](int a, int b) { return node.at(i, a) < node.at(i, b); });
        std::vector<std::tuple<int, int, int>> tried_kinds;
        for (const int j : places) {
            const auto kind = seat_kind(node.seats[j]);
            if (std::find(tried_kinds.begin(), tried_kinds.end(), kind) != tried_kinds.end())
                continue;
            tried_kinds.push_back(kind);
            if (cost_ + node.at(i, j) > budget_)
                break;
            if (try_place(u, node.seats[j], node.at(i, j)))
                return true;
        }
        if (!may_leave_out)
            return false;
        pupil_seat_[u] = LEFT_OUT;
        const bool stop = descend();
        pupil_seat_[u] = UNDECIDED;
        return stop;
    }

    const SeatBoard &board_;
    const std::vector<SeatRef> &seats_;
    SeatingRng &rng_;
    const long long work_bound_;
    const int n_, m_;
    std::vector<int> name_;
    std::vector<char> front_pupil_, front_seat_;
    std::vector<std::vector<int>> free_index_; // desk, seat -> free seat or NOBODY
    std::vector<std::vector<int>> beside_;     // free seat -> free seats beside it
    std::vector<unsigned char> unary_cost_;    // pupil, seat -> cost beside the fixed pupils
    std::vector<char> compatible_, previous_;  // pupil, pupil
    std::vector<std::vector<int>> foes_;       // pupil -> pupils it must not sit beside
    std::vector<int> name_kind_;
    bool any_previous_ = false;

    int target_ = 0;
    int budget_ = 0;
    int good_enough_ = 0;
    std::vector<int> pupil_seat_, seat_pupil_;
    int placed_ = 0;
    int cost_ = 0;
    bool found_ = false;
    std::vector<int> best_;
    int best_cost_ = 0;
    long long work_ = 0;
    bool out_of_work_ = false;
};

} // namespace

SearchOutcome search_seating(SeatBoard &board, const std::vector<int> &pool, const std::vector<SeatRef> &seats,
                             SeatingRng &rng, long long work_bound, int seated_greedily)
{
    SearchOutcome outcome;
    Search search(board, pool, seats, rng, work_bound);
    const int most = search.upper_bound();
    for (int target = most; target > seated_greedily; --target) {
        Search::Result result;
        if (search.may_repeat()) {
            // Everybody apart from their previous neighbours first; only
            // when that cannot be, as few of them together as possible.
            result = search.run(target, 0, 0);
            if (result == Search::Result::Impossible)
                result = search.run(target, UNLIMITED, 1);
        } else {
            result = search.run(target, 0, 0);
        }
        if (search.found()) {
            outcome.placement = search.placement();
            outcome.repeats = search.repeats();
        }
        if (result == Search::Result::OutOfWork) {
            outcome.bound_hit = true;
            break;
        }
        if (result == Search::Result::Found)
            break;
    }
    outcome.work = search.work();
    return outcome;
}
