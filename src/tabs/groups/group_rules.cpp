#include "tabs/groups/group_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double NO_WAY = -std::numeric_limits<double>::infinity();

// Uniform draws are tried until about this many steps are spent (at least
// MIN_TRIES, at most MAX_TRIES draws); one draw costs about one step per
// pupil, group and pair.
constexpr long long SAMPLING_STEPS = 200000;
constexpr int MIN_TRIES = 200;
constexpr int MAX_TRIES = 20000;
// Steps one search may take (one step: one pupil checked against one group).
// Small classes are searched completely well within it.
constexpr long long SEARCH_STEPS_FLOOR = 2000000;
// How often the search may start again with one more pair allowed together.
constexpr int MAX_BREAK_ROUNDS = 4;

int uniform_below(int n, std::mt19937_64 &engine)
{
    return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

template <typename T> void fisher_yates(std::vector<T> &items, std::mt19937_64 &engine)
{
    for (int i = int(items.size()) - 1; i > 0; --i) {
        const int j = std::uniform_int_distribution<int>(0, i)(engine);
        if (j != i)
            std::swap(items[i], items[j]);
    }
}

std::vector<double> log_factorials(int n)
{
    std::vector<double> values(std::size_t(std::max(n, 0)) + 1, 0.0);
    for (int i = 2; i <= n; ++i)
        values[i] = values[i - 1] + std::log(double(i));
    return values;
}

// The number of divisions with a given count matrix c (kinds × groups) is
// prod_k n_k! / prod_{k,g} c_kg!. Going through the groups in order with the
// remaining counts per kind as state, the weight of every way to finish is
// the sum over the choices for this group of prod_k 1/c_kg! times the
// weight of the state after it. Drawing each group's counts in proportion
// to that gives every allowed division the same chance once each kind is
// shuffled into its places. Weights are kept as logarithms: a group of 200
// has 1/200! far below what a double holds.
class CountSampler
{
public:
    CountSampler(const std::vector<int> &sizes, const KindCounts &counts, const MixTargets &targets)
        : sizes_(sizes)
        , counts_(counts)
        , targets_(targets)
        , log_fact_(log_factorials(std::max({counts[0], counts[1], counts[2], 0})))
    {
        const int groups = int(sizes.size());
        layers_.resize(std::size_t(groups) + 1);
        // Bounds of the remaining counts before group g, from both ends.
        std::vector<KindCounts> before_low(groups + 1, KindCounts{}), before_high(groups + 1, KindCounts{});
        std::vector<KindCounts> after_low(groups + 1, KindCounts{}), after_high(groups + 1, KindCounts{});
        for (int g = 0; g < groups; ++g) {
            for (int k = 0; k < PUPIL_KINDS; ++k) {
                before_low[g + 1][k] = before_low[g][k] + targets.low[g][k];
                before_high[g + 1][k] = before_high[g][k] + targets.high[g][k];
            }
        }
        for (int g = groups - 1; g >= 0; --g) {
            for (int k = 0; k < PUPIL_KINDS; ++k) {
                after_low[g][k] = after_low[g + 1][k] + targets.low[g][k];
                after_high[g][k] = after_high[g + 1][k] + targets.high[g][k];
            }
        }
        remaining_total_.assign(std::size_t(groups) + 1, 0);
        for (int g = groups - 1; g >= 0; --g)
            remaining_total_[g] = remaining_total_[g + 1] + sizes[g];
        for (int g = 0; g <= groups; ++g) {
            Layer &layer = layers_[g];
            for (int k = 0; k < PUPIL_KINDS; ++k) {
                layer.low[k] = std::max({0, counts[k] - before_high[g][k], after_low[g][k]});
                layer.high[k] = std::min({counts[k], counts[k] - before_low[g][k], after_high[g][k]});
            }
            const int width0 = std::max(0, layer.high[0] - layer.low[0] + 1);
            const int width1 = std::max(0, layer.high[1] - layer.low[1] + 1);
            layer.width1 = width1;
            layer.log_weight.assign(std::size_t(width0) * std::size_t(width1), NO_WAY);
        }
        Layer &last = layers_[groups];
        if (last.low[0] == 0 && last.high[0] >= 0 && last.low[1] == 0 && last.high[1] >= 0)
            last.log_weight[0] = 0.0;
        for (int g = groups - 1; g >= 0; --g) {
            Layer &layer = layers_[g];
            for (int r0 = layer.low[0]; r0 <= layer.high[0]; ++r0) {
                for (int r1 = layer.low[1]; r1 <= layer.high[1]; ++r1) {
                    double top = NO_WAY, sum = 0.0;
                    for_each_choice(g, r0, r1, [&](const KindCounts &, double term) {
                        if (term > top) {
                            sum = sum * std::exp(top - term) + 1.0;
                            top = term;
                        } else {
                            sum += std::exp(term - top);
                        }
                    });
                    if (top != NO_WAY)
                        layer.log_weight[layer.index(r0, r1)] = top + std::log(sum);
                }
            }
        }
    }

    bool feasible() const { return !sizes_.empty() && layers_[0].at(counts_[0], counts_[1]) != NO_WAY; }

    // Counts per group and kind; feasible() must hold.
    std::vector<KindCounts> sample(std::mt19937_64 &engine) const
    {
        std::vector<KindCounts> result(sizes_.size());
        int r0 = counts_[0], r1 = counts_[1];
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int g = 0; g < int(sizes_.size()); ++g) {
            KindCounts options[16];
            double terms[16];
            int found = 0;
            double top = NO_WAY;
            for_each_choice(g, r0, r1, [&](const KindCounts &c, double term) {
                if (found < 16) {
                    options[found] = c;
                    terms[found++] = term;
                    top = std::max(top, term);
                }
            });
            double total = 0.0;
            for (int i = 0; i < found; ++i)
                total += (terms[i] = std::exp(terms[i] - top));
            double pick = unit(engine) * total;
            int chosen = found - 1;
            for (int i = 0; i < found; ++i) {
                if (pick < terms[i]) {
                    chosen = i;
                    break;
                }
                pick -= terms[i];
            }
            result[g] = options[chosen];
            r0 -= options[chosen][0];
            r1 -= options[chosen][1];
        }
        return result;
    }

private:
    struct Layer
    {
        KindCounts low{}, high{};
        int width1 = 0;
        std::vector<double> log_weight;
        std::size_t index(int r0, int r1) const { return std::size_t(r0 - low[0]) * width1 + std::size_t(r1 - low[1]); }
        double at(int r0, int r1) const
        {
            if (r0 < low[0] || r0 > high[0] || r1 < low[1] || r1 > high[1])
                return NO_WAY;
            return log_weight[index(r0, r1)];
        }
    };

    // Every count choice for group g from remaining (r0, r1, rest), with its
    // log weight: log prod 1/c! plus the log weight of what remains.
    template <typename F> void for_each_choice(int g, int r0, int r1, F &&visit) const
    {
        const int r2 = remaining_total_[g] - r0 - r1;
        const Layer &layer = layers_[g];
        if (r2 < layer.low[2] || r2 > layer.high[2])
            return;
        const KindCounts &low = targets_.low[g];
        const KindCounts &high = targets_.high[g];
        const Layer &next = layers_[g + 1];
        for (int c0 = low[0]; c0 <= std::min(high[0], r0); ++c0) {
            for (int c1 = low[1]; c1 <= std::min(high[1], r1); ++c1) {
                const int c2 = sizes_[g] - c0 - c1;
                if (c2 < low[2] || c2 > std::min(high[2], r2))
                    continue;
                const double rest = next.at(r0 - c0, r1 - c1);
                if (rest == NO_WAY)
                    continue;
                visit(KindCounts{c0, c1, c2}, rest - log_fact_[c0] - log_fact_[c1] - log_fact_[c2]);
            }
        }
    }

    std::vector<int> sizes_;
    KindCounts counts_;
    MixTargets targets_;
    std::vector<double> log_fact_;
    std::vector<int> remaining_total_;
    std::vector<Layer> layers_;
};

// Ranges that ask for nothing but the sizes: every pupil counts as kind 0.
MixTargets sizes_only(const std::vector<int> &sizes)
{
    MixTargets targets;
    for (int size : sizes) {
        targets.low.push_back({size, 0, 0});
        targets.high.push_back({size, 0, 0});
    }
    return targets;
}

// Everything the division works on, checked and indexed once.
struct Setup
{
    int pupils = 0;
    int groups = 0;
    std::vector<int> sizes;
    std::vector<int> kind; // kind 0 for everybody without mixing
    KindCounts counts{};
    MixTargets targets;                     // the mixing ranges, or the sizes alone
    std::vector<std::pair<int, int>> apart; // distinct, smaller first, each once
    std::vector<std::vector<int>> partners; // per pupil
    std::vector<std::vector<int>> by_kind;  // pupils of each kind
};

Setup make_setup(const GroupRules &rules)
{
    Setup setup;
    setup.sizes = rules.sizes;
    setup.groups = int(rules.sizes.size());
    for (int size : rules.sizes)
        setup.pupils += size;
    setup.kind.assign(std::size_t(setup.pupils), 0);
    if (rules.mix) {
        for (int p = 0; p < setup.pupils && p < int(rules.kinds.size()); ++p)
            setup.kind[p] = std::clamp(rules.kinds[p], 0, PUPIL_KINDS - 1);
    }
    setup.by_kind.assign(PUPIL_KINDS, {});
    for (int p = 0; p < setup.pupils; ++p) {
        ++setup.counts[setup.kind[p]];
        setup.by_kind[setup.kind[p]].push_back(p);
    }
    setup.targets = rules.mix ? mix_targets(setup.sizes, setup.counts) : sizes_only(setup.sizes);

    for (auto [a, b] : rules.apart) {
        if (a == b || a < 0 || b < 0 || a >= setup.pupils || b >= setup.pupils)
            continue;
        setup.apart.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(setup.apart.begin(), setup.apart.end());
    setup.apart.erase(std::unique(setup.apart.begin(), setup.apart.end()), setup.apart.end());
    setup.partners.assign(std::size_t(setup.pupils), {});
    for (auto [a, b] : setup.apart) {
        setup.partners[a].push_back(b);
        setup.partners[b].push_back(a);
    }
    return setup;
}

// A division in the making: who is where, how full each group is, and per
// pupil and group how many of the pupil's partners sit there.
class Board
{
public:
    explicit Board(const Setup &setup)
        : setup_(setup)
        , group_of_(std::size_t(setup.pupils), -1)
        , filled_(std::size_t(setup.groups), 0)
        , counts_(std::size_t(setup.groups), KindCounts{})
        , partners_in_(std::size_t(setup.pupils) * std::size_t(setup.groups), 0)
    {}

    int group_of(int p) const { return group_of_[p]; }
    int filled(int g) const { return filled_[g]; }
    int count(int g, int k) const { return counts_[g][k]; }
    int partners_in(int p, int g) const { return partners_in_[std::size_t(p) * setup_.groups + g]; }
    int broken() const { return broken_; }
    const std::vector<int> &assignment() const { return group_of_; }

    void place(int p, int g)
    {
        group_of_[p] = g;
        ++filled_[g];
        ++counts_[g][setup_.kind[p]];
        broken_ += partners_in(p, g);
        for (int q : setup_.partners[p])
            ++partners_in_[std::size_t(q) * setup_.groups + g];
    }

    void remove(int p)
    {
        const int g = group_of_[p];
        for (int q : setup_.partners[p])
            --partners_in_[std::size_t(q) * setup_.groups + g];
        broken_ -= partners_in(p, g);
        --counts_[g][setup_.kind[p]];
        --filled_[g];
        group_of_[p] = -1;
    }

    void swap(int a, int b)
    {
        const int ga = group_of_[a], gb = group_of_[b];
        remove(a);
        remove(b);
        place(a, gb);
        place(b, ga);
    }

    bool are_partners(int a, int b) const
    {
        const auto &list = setup_.partners[a];
        return std::find(list.begin(), list.end(), b) != list.end();
    }

    // Change in the number of pairs together if a and b (in different
    // groups) swapped places.
    int broken_change_of_swap(int a, int b) const
    {
        const int ga = group_of_[a], gb = group_of_[b];
        const int both = are_partners(a, b) ? 1 : 0;
        return (partners_in(a, gb) - both) + (partners_in(b, ga) - both) - partners_in(a, ga) - partners_in(b, gb);
    }

    // Whether neither a nor b would meet a partner after swapping places.
    bool keeps_apart_after_swap(int a, int b) const
    {
        const int both = are_partners(a, b) ? 1 : 0;
        return partners_in(a, group_of_[b]) - both == 0 && partners_in(b, group_of_[a]) - both == 0;
    }

    // Whether swapping a and b keeps every group's counts in `targets`.
    bool swap_keeps(int a, int b, const MixTargets &targets) const
    {
        const int ka = setup_.kind[a], kb = setup_.kind[b];
        if (ka == kb)
            return true;
        const int ga = group_of_[a], gb = group_of_[b];
        return counts_[ga][ka] - 1 >= targets.low[ga][ka] && counts_[ga][kb] + 1 <= targets.high[ga][kb] &&
               counts_[gb][kb] - 1 >= targets.low[gb][kb] && counts_[gb][ka] + 1 <= targets.high[gb][ka];
    }

    // How far the groups' counts lie outside `targets`, summed.
    int mix_distance(const MixTargets &targets) const
    {
        int distance = 0;
        for (int g = 0; g < setup_.groups; ++g)
            distance += group_distance(g, counts_[g], targets);
        return distance;
    }

    int mix_distance_change_of_swap(int a, int b, const MixTargets &targets) const
    {
        const int ka = setup_.kind[a], kb = setup_.kind[b];
        if (ka == kb)
            return 0;
        const int ga = group_of_[a], gb = group_of_[b];
        KindCounts new_a = counts_[ga], new_b = counts_[gb];
        --new_a[ka];
        ++new_a[kb];
        --new_b[kb];
        ++new_b[ka];
        return group_distance(ga, new_a, targets) + group_distance(gb, new_b, targets) -
               group_distance(ga, counts_[ga], targets) - group_distance(gb, counts_[gb], targets);
    }

private:
    static int group_distance(int g, const KindCounts &c, const MixTargets &targets)
    {
        int distance = 0;
        for (int k = 0; k < PUPIL_KINDS; ++k)
            distance += std::max(0, targets.low[g][k] - c[k]) + std::max(0, c[k] - targets.high[g][k]);
        return distance;
    }

    const Setup &setup_;
    std::vector<int> group_of_;
    std::vector<int> filled_;
    std::vector<KindCounts> counts_;
    std::vector<int> partners_in_;
    int broken_ = 0;
};

// One uniform division with the counts of `sampler` (each kind shuffled
// into its places).
void deal_sample(const Setup &setup, const CountSampler &sampler, Board &board, std::mt19937_64 &engine)
{
    for (int p = 0; p < setup.pupils; ++p) {
        if (board.group_of(p) >= 0)
            board.remove(p);
    }
    const std::vector<KindCounts> counts = sampler.sample(engine);
    for (int k = 0; k < PUPIL_KINDS; ++k) {
        std::vector<int> order = setup.by_kind[k];
        fisher_yates(order, engine);
        std::size_t next = 0;
        for (int g = 0; g < setup.groups; ++g) {
            for (int i = 0; i < counts[g][k]; ++i)
                board.place(order[next++], g);
        }
    }
}

// Fills the board pupil by pupil: always the pupil with the fewest groups
// left, among those the one with the most partners still to place (so a
// ring of pupils who must all be apart comes first), the rest at random.
// Its groups are tried in random order, groups where it would join a
// partner last, and of several empty groups alike in size and mix only
// one: they are interchangeable. Backs up when some pupil has no group left
// or the mixing can no longer be met. With `budget` up to that many pairs
// may end up together. Complete for small classes; gives up after `limit`
// steps.
class Search
{
public:
    Search(const Setup &setup, Board &board, const MixTargets *targets, int budget, long long limit,
           std::mt19937_64 &engine)
        : setup_(setup)
        , board_(board)
        , targets_(targets)
        , budget_(budget)
        , limit_(limit)
        , engine_(engine)
    {
        for (int p = 0; p < setup.pupils; ++p) {
            open_.push_back(p);
            open_partners_.push_back(int(setup.partners[p].size()));
        }
        for (int k = 0; k < PUPIL_KINDS; ++k)
            remaining_[k] = int(setup.by_kind[k].size());
    }

    bool run() { return can_finish() && step(); }
    long long steps() const { return steps_; }

private:
    bool fits(int p, int g) const
    {
        if (board_.filled(g) >= setup_.sizes[g])
            return false;
        if (targets_ && board_.count(g, setup_.kind[p]) >= targets_->high[g][setup_.kind[p]])
            return false;
        return board_.broken() + board_.partners_in(p, g) <= budget_;
    }

    bool alike(int g, int h) const
    {
        return setup_.sizes[g] == setup_.sizes[h] &&
               (!targets_ || (targets_->low[g] == targets_->low[h] && targets_->high[g] == targets_->high[h]));
    }

    // A quick test that the mixing can still be met with the pupils left.
    bool can_finish() const
    {
        if (!targets_)
            return true;
        for (int k = 0; k < PUPIL_KINDS; ++k) {
            int missing = 0, room = 0;
            for (int g = 0; g < setup_.groups; ++g) {
                missing += std::max(0, targets_->low[g][k] - board_.count(g, k));
                room += std::min(targets_->high[g][k] - board_.count(g, k), setup_.sizes[g] - board_.filled(g));
            }
            if (missing > remaining_[k] || room < remaining_[k])
                return false;
        }
        for (int g = 0; g < setup_.groups; ++g) {
            const int free = setup_.sizes[g] - board_.filled(g);
            int missing = 0, room = 0;
            for (int k = 0; k < PUPIL_KINDS; ++k) {
                missing += std::max(0, targets_->low[g][k] - board_.count(g, k));
                room += std::min(targets_->high[g][k] - board_.count(g, k), remaining_[k]);
            }
            if (missing > free || room < free)
                return false;
        }
        return true;
    }

    bool step()
    {
        if (open_.empty())
            return true;
        if (steps_ > limit_)
            return false;
        int chosen = -1, fewest = INT_MAX, most_partners = -1, ties = 0;
        for (int i = 0; i < int(open_.size()); ++i) {
            int options = 0;
            for (int g = 0; g < setup_.groups; ++g)
                options += fits(open_[i], g) ? 1 : 0;
            steps_ += setup_.groups;
            const int partners = open_partners_[open_[i]];
            if (options < fewest || (options == fewest && partners > most_partners)) {
                fewest = options;
                most_partners = partners;
                chosen = i;
                ties = 1;
                if (options == 0)
                    return false;
            } else if (options == fewest && partners == most_partners && uniform_below(++ties, engine_) == 0) {
                chosen = i;
            }
        }
        const int p = open_[chosen];
        open_[chosen] = open_.back();
        open_.pop_back();
        --remaining_[setup_.kind[p]];
        for (int q : setup_.partners[p])
            --open_partners_[q];

        std::vector<int> choices;
        for (int g = 0; g < setup_.groups; ++g) {
            if (fits(p, g))
                choices.push_back(g);
        }
        fisher_yates(choices, engine_);
        // Of empty groups alike, one stands for all.
        std::vector<int> distinct;
        for (int g : choices) {
            const bool twin = board_.filled(g) == 0 && std::any_of(distinct.begin(), distinct.end(), [&](int h) {
                                  return board_.filled(h) == 0 && alike(g, h);
                              });
            if (!twin)
                distinct.push_back(g);
        }
        choices.swap(distinct);
        if (budget_ > 0) {
            std::stable_sort(choices.begin(), choices.end(),
                             [&](int x, int y) { return board_.partners_in(p, x) < board_.partners_in(p, y); });
        }
        for (int g : choices) {
            board_.place(p, g);
            if (can_finish() && step())
                return true;
            board_.remove(p);
            if (steps_ > limit_)
                break;
        }
        ++remaining_[setup_.kind[p]];
        for (int q : setup_.partners[p])
            ++open_partners_[q];
        open_.push_back(p);
        std::swap(open_[chosen], open_.back());
        return false;
    }

    const Setup &setup_;
    Board &board_;
    const MixTargets *targets_; // nothing: only the sizes count
    int budget_;
    long long limit_;
    std::mt19937_64 &engine_;
    std::vector<int> open_;
    std::vector<int> open_partners_; // per pupil: partners not yet placed
    KindCounts remaining_{};
    long long steps_ = 0;
};

// Random swaps of two pupils from different groups. `accept(a, b)` decides
// each; the chosen pair is uniform, so a rule that keeps a set of
// divisions leaves every division of it as likely as every other in the long run.
template <typename Accept>
void random_swaps(const Setup &setup, Board &board, long long attempts, std::mt19937_64 &engine, Accept &&accept)
{
    if (setup.pupils < 2 || setup.groups < 2)
        return;
    for (long long i = 0; i < attempts; ++i) {
        const int a = uniform_below(setup.pupils, engine);
        const int b = uniform_below(setup.pupils, engine);
        if (board.group_of(a) == board.group_of(b))
            continue;
        if (accept(a, b))
            board.swap(a, b);
    }
}

// Swaps that keep every pair apart and the mix in `targets` (if given).
void stir(const Setup &setup, Board &board, const MixTargets *targets, std::mt19937_64 &engine)
{
    random_swaps(setup, board, 30LL * setup.pupils, engine, [&](int a, int b) {
        return (!targets || board.swap_keeps(a, b, *targets)) && board.keeps_apart_after_swap(a, b);
    });
}

RuleDivision finish(const Setup &setup, const Board &board, RuleOutcome outcome, long long work,
                    const MixTargets *mixing, std::mt19937_64 &engine)
{
    RuleDivision division;
    division.outcome = outcome;
    division.work = work;
    division.groups.assign(std::size_t(setup.groups), {});
    for (int p = 0; p < setup.pupils; ++p)
        division.groups[board.group_of(p)].push_back(p);
    for (auto &members : division.groups)
        fisher_yates(members, engine);
    for (auto [a, b] : setup.apart) {
        if (board.group_of(a) == board.group_of(b))
            division.broken.emplace_back(a, b);
    }
    division.mixing_missed = mixing && board.mix_distance(*mixing) > 0;
    return division;
}

} // namespace

MixTargets mix_targets(const std::vector<int> &sizes, const KindCounts &counts)
{
    const int groups = int(sizes.size());
    MixTargets literal;
    literal.literal = true;
    for (int g = 0; g < groups; ++g) {
        KindCounts low{}, high{};
        for (int k = 0; k < PUPIL_KINDS; ++k) {
            low[k] = counts[k] / groups;
            high[k] = (counts[k] + groups - 1) / groups;
        }
        literal.low.push_back(low);
        literal.high.push_back(high);
    }
    if (groups == 0 || CountSampler(sizes, counts, literal).feasible())
        return literal;

    // Each group's share of each kind, rounded either way. The exact shares
    // add up to whole numbers along both directions, so a rounding that
    // keeps every sum always exists.
    MixTargets shares;
    long long pupils = 0;
    for (int size : sizes)
        pupils += size;
    for (int g = 0; g < groups; ++g) {
        KindCounts low{}, high{};
        for (int k = 0; k < PUPIL_KINDS; ++k) {
            const long long product = (long long)counts[k] * sizes[g];
            low[k] = pupils > 0 ? int(product / pupils) : 0;
            high[k] = pupils > 0 ? int((product + pupils - 1) / pupils) : 0;
        }
        shares.low.push_back(low);
        shares.high.push_back(high);
    }
    return shares;
}

RuleDivision divide_with_rules(const GroupRules &rules, std::mt19937_64 &engine)
{
    const Setup setup = make_setup(rules);
    if (setup.groups == 0 || setup.pupils == 0) {
        RuleDivision empty;
        empty.groups.assign(std::size_t(setup.groups), {});
        return empty;
    }
    const MixTargets *mixing = rules.mix ? &setup.targets : nullptr;
    const CountSampler sampler(setup.sizes, setup.counts, setup.targets);
    Board board(setup);
    long long work = 0;

    // Uniform draws until one keeps every pair apart: each division meeting
    // all rules is then exactly as likely as any other.
    const long long per_try = setup.pupils + setup.groups + (long long)setup.apart.size();
    const int tries =
        setup.apart.empty() ? 1 : int(std::clamp<long long>(SAMPLING_STEPS / per_try, MIN_TRIES, MAX_TRIES));
    if (sampler.feasible()) {
        for (int i = 0; i < tries; ++i) {
            deal_sample(setup, sampler, board, engine);
            work += per_try;
            if (board.broken() == 0)
                return finish(setup, board, RuleOutcome::Sampled, work, mixing, engine);
        }
    }

    const long long limit = std::max(SEARCH_STEPS_FLOOR, 4LL * setup.pupils * setup.pupils * setup.groups);
    auto fresh = [&] {
        for (int p = 0; p < setup.pupils; ++p) {
            if (board.group_of(p) >= 0)
                board.remove(p);
        }
    };

    // Every rule at once, by search.
    {
        fresh();
        Search search(setup, board, &setup.targets, 0, limit, engine);
        const bool found = search.run();
        work += search.steps();
        if (found) {
            stir(setup, board, &setup.targets, engine);
            return finish(setup, board, RuleOutcome::Searched, work, mixing, engine);
        }
    }

    // The pairs apart at the cost of the mixing, then mixed as well as the
    // pairs allow.
    if (mixing) {
        fresh();
        Search search(setup, board, nullptr, 0, limit, engine);
        const bool found = search.run();
        work += search.steps();
        if (found) {
            random_swaps(setup, board, 60LL * setup.pupils + 100, engine, [&](int a, int b) {
                return board.keeps_apart_after_swap(a, b) &&
                       board.mix_distance_change_of_swap(a, b, setup.targets) <= 0;
            });
            work += 60LL * setup.pupils + 100;
            return finish(setup, board,
                          board.mix_distance(setup.targets) > 0 ? RuleOutcome::MixingRelaxed : RuleOutcome::Searched,
                          work, mixing, engine);
        }
    }

    // Not every pair can be kept apart: keep the mixing and allow one pair
    // together, then two, … while the search can tell.
    for (int budget = 1; budget <= MAX_BREAK_ROUNDS; ++budget) {
        fresh();
        Search search(setup, board, &setup.targets, budget, limit, engine);
        const bool found = search.run();
        work += search.steps();
        if (found)
            return finish(setup, board, RuleOutcome::PairsBroken, work, mixing, engine);
    }

    // Beyond the search: uniform draws improved by swaps that keep the
    // mixing and never bring more pairs together; the best of a few.
    std::vector<int> best;
    int best_broken = INT_MAX;
    for (int round = 0; round < 8 && best_broken > 0 && sampler.feasible(); ++round) {
        deal_sample(setup, sampler, board, engine);
        const long long attempts = 200LL * setup.pupils + 1000;
        random_swaps(setup, board, attempts, engine, [&](int a, int b) {
            return board.swap_keeps(a, b, setup.targets) && board.broken_change_of_swap(a, b) <= 0;
        });
        work += attempts;
        if (board.broken() < best_broken) {
            best_broken = board.broken();
            best = board.assignment();
        }
    }
    fresh();
    if (best.empty()) {
        // Not reached: the ranges always admit a division. Sizes alone then.
        Search search(setup, board, nullptr, INT_MAX, LLONG_MAX, engine);
        search.run();
    } else {
        for (int p = 0; p < setup.pupils; ++p)
            board.place(p, best[p]);
    }
    return finish(setup, board, RuleOutcome::PairsBroken, work, mixing, engine);
}
