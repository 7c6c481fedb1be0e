// Speed of dividing a class into groups under the seat rules and the mixing
// of boys and girls: a large class and a usual one against their goals, then
// cases where the rules cannot all be met, which take the longest.
//
//   bench_groups [runs]      default 1000 divisions per measurement

#include "tabs/groups/group_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Sizes as the tab makes them: by size (slices, the last group keeps the
// rest) or by number of groups (dealt, the first ones larger).
std::vector<int> by_size(int pupils, int size)
{
    std::vector<int> sizes;
    for (int left = pupils; left > 0; left -= size)
        sizes.push_back(std::min(size, left));
    return sizes;
}

std::vector<int> by_count(int pupils, int count)
{
    std::vector<int> sizes(count, pupils / count);
    for (int g = 0; g < pupils % count; ++g)
        ++sizes[g];
    return sizes;
}

// A class of about as many boys as girls and a few pupils without an
// entry, with `pairs` distinct random pairs.
GroupRules make_class(std::mt19937_64 &gen, const std::vector<int> &sizes, int pairs)
{
    GroupRules rules;
    rules.sizes = sizes;
    rules.mix = true;
    int pupils = 0;
    for (int size : sizes)
        pupils += size;
    for (int p = 0; p < pupils; ++p)
        rules.kinds.push_back(p % 16 == 15 ? 2 : p % 2);
    std::set<std::pair<int, int>> chosen;
    std::uniform_int_distribution<int> pick(0, pupils - 1);
    while (int(chosen.size()) < pairs) {
        const int a = pick(gen), b = pick(gen);
        if (a != b)
            chosen.insert({std::min(a, b), std::max(a, b)});
    }
    rules.apart.assign(chosen.begin(), chosen.end());
    return rules;
}

struct Timing
{
    double median_us = 0, p99_us = 0, max_us = 0;
    int outcomes[4] = {0, 0, 0, 0};
    int broken = 0; // divisions with a pair together
};

// Each run a new class (new pairs) and a new seed, as a teacher pressing
// the button for ever new classes would see it.
Timing measure(const std::vector<int> &sizes, int pairs, int runs, std::uint64_t seed)
{
    std::vector<double> times;
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        std::mt19937_64 class_gen(seed + run);
        const GroupRules rules = make_class(class_gen, sizes, pairs);
        std::mt19937_64 engine(seed * 7 + run);
        const auto start = std::chrono::steady_clock::now();
        const RuleDivision division = divide_with_rules(rules, engine);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++timing.outcomes[int(division.outcome)];
        timing.broken += !division.broken.empty();
    }
    std::sort(times.begin(), times.end());
    timing.median_us = times[times.size() / 2];
    timing.p99_us = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    timing.max_us = times.back();
    return timing;
}

void print(const char *label, const Timing &t, int runs)
{
    std::printf("  %-34s median %8.1f µs   p99 %8.1f µs   max %8.1f µs\n", label, t.median_us, t.p99_us, t.max_us);
    std::printf("  %-34s drawn %d, searched %d, mixing relaxed %d, pairs together %d (of %d)\n", "", t.outcomes[0],
                t.outcomes[1], t.outcomes[2], t.outcomes[3], runs);
}

bool goal(const char *what, const Timing &t, double limit_us)
{
    const bool met = t.median_us <= limit_us;
    std::printf("  goal: %s median at most %.0f µs -> %s\n", what, limit_us, met ? "met" : "MISSED");
    return met;
}

// `clique` pupils who must all be kept apart from each other, more than
// there are groups: no division keeps every pair apart.
double worst_case_ms(const std::vector<int> &sizes, int clique, int runs)
{
    GroupRules rules;
    rules.sizes = sizes;
    rules.mix = true;
    int pupils = 0;
    for (int size : sizes)
        pupils += size;
    for (int p = 0; p < pupils; ++p)
        rules.kinds.push_back(p % 2);
    for (int a = 0; a < clique; ++a) {
        for (int b = a + 1; b < clique; ++b)
            rules.apart.emplace_back(a, b);
    }
    std::vector<double> times;
    std::size_t broken = 0;
    long long steps = 0;
    for (int run = 0; run < runs; ++run) {
        std::mt19937_64 engine(run);
        const auto start = std::chrono::steady_clock::now();
        const RuleDivision division = divide_with_rules(rules, engine);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        broken = std::max(broken, division.broken.size());
        steps = std::max(steps, division.work);
    }
    std::sort(times.begin(), times.end());
    std::printf("  %d pupils, %zu groups, %d who must all be apart: median %.2f ms, max %.2f ms, "
                "at most %zu pairs together, at most %lld steps\n",
                pupils, sizes.size(), clique, times[times.size() / 2], times.back(), broken, steps);
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    bool all_met = true;

    std::printf("Groups with rules: 200 pupils in 40 groups, 100 forbidden pairs, mixing on (%d divisions)\n", runs);
    const Timing big = measure(by_count(200, 40), 100, runs, 1000);
    print("complete division", big, runs);
    all_met &= goal("200 pupils", big, 20000.0);

    std::printf("\nA class of 30 with 15 forbidden pairs, mixing on (%d divisions each)\n", runs);
    const Timing threes = measure(by_size(30, 3), 15, runs, 2000);
    print("groups of 3", threes, runs);
    all_met &= goal("groups of 3", threes, 2000.0);
    const Timing fours = measure(by_count(30, 4), 15, runs, 3000);
    print("4 groups", fours, runs);
    all_met &= goal("4 groups", fours, 2000.0);
    const Timing eights = measure(by_size(30, 8), 15, runs, 4000);
    print("groups of 8 (8, 8, 8, 6)", eights, runs);
    all_met &= goal("groups of 8", eights, 2000.0);

    // Divisions that meet every rule are too rare for the uniform draws to
    // find: a ring of pupils, one for each group, who must all be apart.
    std::printf("\nA ring of 20 who must all be apart, 60 pupils in 20 groups, mixing on (%d divisions)\n",
                std::max(1, runs / 10));
    {
        GroupRules rules;
        rules.sizes = by_count(60, 20);
        rules.mix = true;
        for (int p = 0; p < 60; ++p)
            rules.kinds.push_back(p % 2);
        for (int a = 0; a < 20; ++a) {
            for (int b = a + 1; b < 20; ++b)
                rules.apart.emplace_back(a * 3, b * 3);
        }
        std::vector<double> times;
        int searched = 0;
        for (int run = 0; run < std::max(1, runs / 10); ++run) {
            std::mt19937_64 engine(run);
            const auto start = std::chrono::steady_clock::now();
            const RuleDivision division = divide_with_rules(rules, engine);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            searched += division.outcome == RuleOutcome::Searched && division.broken.empty();
        }
        std::sort(times.begin(), times.end());
        std::printf("  median %.2f ms, max %.2f ms, found by the search %d times\n", times[times.size() / 2],
                    times.back(), searched);
    }

    // The longest a teacher waits: nothing meets every rule, so the draws,
    // the searches and the repair all run to their bounds.
    std::printf("\nRules that cannot all be met (mixing on)\n");
    worst_case_ms(by_count(30, 4), 5, 20);
    worst_case_ms(by_size(30, 3), 11, 20);
    worst_case_ms(by_count(200, 40), 41, 5);
    return all_met ? 0 : 3; // 3: a goal missed, as the other measurements say it
}
