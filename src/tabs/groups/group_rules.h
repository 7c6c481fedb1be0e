#pragma once

#include <array>
#include <random>
#include <utility>
#include <vector>

// Dividing pupils into groups of fixed sizes under two rules, in plain C++:
// the pupils of a forbidden pair never share a group, and boys, girls and
// the others are spread evenly over the groups. Pupils are numbers 0..n-1;
// the tab maps them to its pupils. Only who is where depends on the rules,
// never the sizes.

inline constexpr int PUPIL_KINDS = 3; // boys, girls, other or no entry

using KindCounts = std::array<int, PUPIL_KINDS>;

struct GroupRules
{
    std::vector<int> sizes;                 // size of each group; they add up to the number of pupils
    std::vector<int> kinds;                 // per pupil 0, 1 or 2; read only when `mix` is on
    bool mix = false;                       // spread the kinds evenly
    std::vector<std::pair<int, int>> apart; // pairs of pupils that must not share a group
};

// How many pupils of each kind each group may hold.
struct MixTargets
{
    std::vector<KindCounts> low, high; // per group
    bool literal = false;              // every kind's counts differ by at most one between any two groups
};

// The ranges for `counts` pupils of each kind in groups of `sizes`: the
// literal rule (each kind's count is the same in every group, give or take
// one) whenever the sizes allow it; otherwise, e.g. beside a remainder
// group of one, each group takes its share as evenly as its size allows
// (floor or ceiling of counts[k] * size / pupils). Some division always
// meets the result.
MixTargets mix_targets(const std::vector<int> &sizes, const KindCounts &counts);

enum class RuleOutcome {
    Sampled,       // drawn uniformly among all divisions that meet every rule
    Searched,      // found by a search, then stirred by rule-keeping swaps
    MixingRelaxed, // the pairs are kept apart; the kinds as evenly as that allows
    PairsBroken    // no division keeps every pair apart: as few together as found
};

struct RuleDivision
{
    std::vector<std::vector<int>> groups;    // members of each group, in random order
    std::vector<std::pair<int, int>> broken; // pairs of `apart` that share a group, as given
    bool mixing_missed = false;              // some group's mix lies outside its range
    RuleOutcome outcome = RuleOutcome::Sampled;
    long long work = 0; // steps spent, for the benchmark
};

// A random division under the rules. While some division meets every rule,
// every such division is equally likely whenever one turns up among a few
// thousand uniform draws (the usual case); otherwise a bounded search finds
// one and random swaps that keep the rules stir it. When the pairs cannot be
// kept apart together with the mixing, the pairs win; when they cannot be
// kept apart at all, the mixing stays and as few pairs as the search finds
// share a group.
RuleDivision divide_with_rules(const GroupRules &rules, std::mt19937_64 &engine);
