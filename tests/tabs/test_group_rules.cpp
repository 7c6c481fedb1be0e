#include "tabs/groups/group_rules.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

using Assignment = std::vector<int>; // group of each pupil

int pupil_count(const std::vector<int> &sizes)
{
    int n = 0;
    for (int size : sizes)
        n += size;
    return n;
}

std::vector<int> by_size(int pupils, int size)
{
    std::vector<int> sizes;
    for (int left = pupils; left > 0; left -= size)
        sizes.push_back(std::min(size, left));
    return sizes;
}

std::vector<int> by_count(int pupils, int count)
{
    std::vector<int> sizes(std::size_t(count), pupils / count);
    for (int g = 0; g < pupils % count; ++g)
        ++sizes[g];
    return sizes;
}

// counts[g][k] of a division.
std::vector<KindCounts> kind_counts(const GroupRules &rules, const Assignment &groups)
{
    std::vector<KindCounts> counts(rules.sizes.size(), KindCounts{});
    for (std::size_t p = 0; p < groups.size(); ++p)
        ++counts[groups[p]][rules.kinds[p]];
    return counts;
}

// The literal rule: each kind's count differs by at most one between groups.
bool within_one(const GroupRules &rules, const Assignment &groups)
{
    const auto counts = kind_counts(rules, groups);
    for (int k = 0; k < PUPIL_KINDS; ++k) {
        int low = INT_MAX, high = INT_MIN;
        for (const KindCounts &c : counts) {
            low = std::min(low, c[k]);
            high = std::max(high, c[k]);
        }
        if (high - low > 1)
            return false;
    }
    return true;
}

// Each group holds its share of each kind, rounded down or up.
bool within_shares(const GroupRules &rules, const Assignment &groups)
{
    const auto counts = kind_counts(rules, groups);
    const int n = int(groups.size());
    KindCounts totals{};
    for (int kind : rules.kinds)
        ++totals[kind];
    for (std::size_t g = 0; g < counts.size(); ++g) {
        for (int k = 0; k < PUPIL_KINDS; ++k) {
            const int exact_floor = totals[k] * rules.sizes[g] / n;
            const int exact_ceil = (totals[k] * rules.sizes[g] + n - 1) / n;
            if (counts[g][k] < exact_floor || counts[g][k] > exact_ceil)
                return false;
        }
    }
    return true;
}

int pairs_together(const GroupRules &rules, const Assignment &groups)
{
    std::set<std::pair<int, int>> counted;
    for (auto [a, b] : rules.apart) {
        if (a != b && groups[a] == groups[b])
            counted.insert({std::min(a, b), std::max(a, b)});
    }
    return int(counted.size());
}

// Every division of the pupils into groups of exactly the given sizes.
void every_division(const std::vector<int> &sizes, const std::function<void(const Assignment &)> &visit)
{
    const int n = pupil_count(sizes);
    Assignment groups(std::size_t(n), -1);
    std::vector<int> room = sizes;
    std::function<void(int)> place = [&](int p) {
        if (p == n) {
            visit(groups);
            return;
        }
        for (std::size_t g = 0; g < room.size(); ++g) {
            if (room[g] == 0)
                continue;
            --room[g];
            groups[p] = int(g);
            place(p + 1);
            ++room[g];
        }
    };
    place(0);
}

// What the exhaustive check says the rules allow.
struct Exhaustive
{
    bool literal_possible = false;    // some division meets the literal rule
    bool everything_possible = false; // some division meets the mixing and keeps every pair apart
    bool pairs_possible = false;      // some division keeps every pair apart
    int fewest_together = INT_MAX;    // among divisions meeting the mixing
    std::vector<Assignment> valid;    // divisions meeting every rule
};

bool mixing_met(const GroupRules &rules, const Assignment &groups, bool literal_possible)
{
    if (!rules.mix)
        return true;
    return literal_possible ? within_one(rules, groups) : within_shares(rules, groups);
}

Exhaustive check_all(const GroupRules &rules)
{
    Exhaustive result;
    every_division(rules.sizes, [&](const Assignment &groups) {
        if (within_one(rules, groups))
            result.literal_possible = true;
    });
    every_division(rules.sizes, [&](const Assignment &groups) {
        const int together = pairs_together(rules, groups);
        const bool mixed = mixing_met(rules, groups, result.literal_possible);
        if (together == 0)
            result.pairs_possible = true;
        if (mixed) {
            result.fewest_together = std::min(result.fewest_together, together);
            if (together == 0) {
                result.everything_possible = true;
                result.valid.push_back(groups);
            }
        }
    });
    return result;
}

Assignment assignment_of(const RuleDivision &division, int n)
{
    Assignment groups(std::size_t(n), -1);
    for (std::size_t g = 0; g < division.groups.size(); ++g) {
        for (int p : division.groups[g]) {
            if (p >= 0 && p < n && groups[p] == -1)
                groups[p] = int(g);
            else
                return {}; // a stranger or someone twice
        }
    }
    if (std::count(groups.begin(), groups.end(), -1) > 0)
        return {};
    return groups;
}

// A small random class: 2 to 8 pupils, by size or by number of groups,
// random kinds and random pairs, mixing on or off.
GroupRules random_class(std::mt19937_64 &gen)
{
    auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(gen); };
    GroupRules rules;
    const int n = roll(2, 8);
    rules.sizes = roll(0, 1) ? by_size(n, roll(2, 4)) : by_count(n, std::min(n, roll(2, 4)));
    rules.mix = roll(0, 3) != 0;
    for (int p = 0; p < n; ++p)
        rules.kinds.push_back(roll(0, 5) == 0 ? 2 : roll(0, 1));
    const int density = roll(0, 4);
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            if (roll(0, 9) < density)
                rules.apart.emplace_back(roll(0, 1) ? std::make_pair(a, b) : std::make_pair(b, a));
        }
    }
    return rules;
}

QString describe(const GroupRules &rules)
{
    QStringList sizes, kinds, pairs;
    for (int size : rules.sizes)
        sizes << QString::number(size);
    for (int kind : rules.kinds)
        kinds << QString::number(kind);
    for (auto [a, b] : rules.apart)
        pairs << QStringLiteral("%1-%2").arg(a).arg(b);
    return QStringLiteral("sizes %1, kinds %2, mix %3, apart %4")
        .arg(sizes.join(u' '), kinds.join(u' '), rules.mix ? "on" : "off", pairs.join(u' '));
}

} // namespace

class TestGroupRules : public QObject
{
    Q_OBJECT

private slots:
    // Which ranges the mixing asks for: the literal rule when the sizes
    // allow it, else each group's share rounded either way.
    void targets_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("kinds"); // boys, girls, others
        QTest::addColumn<bool>("literal");
        QTest::addColumn<QString>("ranges"); // per group "b-b g-g o-o", groups by "|"

        QTest::newRow("even groups") << QList<int>{3, 3, 3} << QList<int>{4, 4, 1} << true
                                     << "1-2 1-2 0-1|1-2 1-2 0-1|1-2 1-2 0-1";
        QTest::newRow("dealt groups") << QList<int>{3, 3, 2, 2} << QList<int>{5, 5, 0} << true
                                      << "1-2 1-2 0-0|1-2 1-2 0-0|1-2 1-2 0-0|1-2 1-2 0-0";
        // A remainder group of one cannot hold a boy and a girl.
        QTest::newRow("remainder of one") << QList<int>{3, 3, 3, 1} << QList<int>{5, 5, 0} << false
                                          << "1-2 1-2 0-0|1-2 1-2 0-0|1-2 1-2 0-0|0-1 0-1 0-0";
        QTest::newRow("remainder of two, all boys")
            << QList<int>{4, 4, 2} << QList<int>{10, 0, 0} << false << "4-4 0-0 0-0|4-4 0-0 0-0|2-2 0-0 0-0";
        QTest::newRow("one group") << QList<int>{5} << QList<int>{2, 3, 0} << true << "2-2 3-3 0-0";
    }
    void targets()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, literal);
        QFETCH(QString, ranges);
        const MixTargets targets =
            mix_targets(std::vector<int>(sizes.begin(), sizes.end()), KindCounts{kinds[0], kinds[1], kinds[2]});
        QCOMPARE(targets.literal, literal);
        QStringList shown;
        for (std::size_t g = 0; g < targets.low.size(); ++g) {
            QStringList parts;
            for (int k = 0; k < PUPIL_KINDS; ++k)
                parts << QStringLiteral("%1-%2").arg(targets.low[g][k]).arg(targets.high[g][k]);
            shown << parts.join(u' ');
        }
        QCOMPARE(shown.join(u'|'), ranges);
    }

    // Over many small classes, against every possible division: sizes
    // unchanged, everyone once; every rule met whenever some division meets
    // them all; the pairs kept apart whenever that is possible at all;
    // otherwise the mixing kept and as few pairs together as possible; the
    // reported breaks and misses are the true ones.
    void meets_the_rules_whenever_possible()
    {
        std::mt19937_64 gen(20240611);
        int impossible = 0, relaxed = 0, broken = 0;
        for (int round = 0; round < 400; ++round) {
            const GroupRules rules = random_class(gen);
            const Exhaustive all = check_all(rules);
            const int n = pupil_count(rules.sizes);
            for (std::uint64_t seed = 0; seed < 3; ++seed) {
                std::mt19937_64 engine(round * 31 + seed);
                const RuleDivision division = divide_with_rules(rules, engine);
                const QString what = describe(rules) + QStringLiteral(", seed %1").arg(seed);
                QCOMPARE(int(division.groups.size()), int(rules.sizes.size()));
                for (std::size_t g = 0; g < rules.sizes.size(); ++g)
                    QVERIFY2(int(division.groups[g].size()) == rules.sizes[g], qPrintable(what));
                const Assignment groups = assignment_of(division, n);
                QVERIFY2(!groups.empty(), qPrintable(what));

                const int together = pairs_together(rules, groups);
                const bool mixed = mixing_met(rules, groups, all.literal_possible);
                QCOMPARE(int(division.broken.size()), together);
                QCOMPARE(division.mixing_missed, !mixed);
                if (all.everything_possible) {
                    QVERIFY2(together == 0 && mixed, qPrintable(what));
                } else if (all.pairs_possible) {
                    ++relaxed;
                    QVERIFY2(together == 0, qPrintable(what));
                    QVERIFY2(!mixed, qPrintable(what)); // else everything would have been possible
                    QCOMPARE(division.outcome, RuleOutcome::MixingRelaxed);
                } else {
                    ++broken;
                    QVERIFY2(mixed, qPrintable(what));
                    QVERIFY2(together == all.fewest_together,
                             qPrintable(
                                 what +
                                 QStringLiteral(": %1 together, %2 possible").arg(together).arg(all.fewest_together)));
                    QCOMPARE(division.outcome, RuleOutcome::PairsBroken);
                }
                if (!all.everything_possible)
                    ++impossible;
            }
        }
        // The generator must reach every branch, or the test proves little.
        QVERIFY(impossible > 0);
        QVERIFY(relaxed > 0);
        QVERIFY(broken > 0);
    }

    // Every division meeting the rules is equally likely: counted over a
    // fixed set of seeds, so the result never changes from run to run, and
    // held to a chi-square bound about six standard deviations wide.
    void uniform_among_allowed_divisions_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("mix");
        QTest::addColumn<QList<int>>("apart"); // pupil pairs, flattened

        QTest::newRow("two groups of three, mixed, one pair")
            << QList<int>{3, 3} << QList<int>{0, 0, 0, 1, 1, 1} << true << QList<int>{0, 1};
        QTest::newRow("dealt 3-2-2, mixed, no pairs")
            << QList<int>{3, 2, 2} << QList<int>{0, 0, 0, 0, 1, 1, 2} << true << QList<int>{};
        QTest::newRow("pairs without mixing")
            << QList<int>{2, 2, 2} << QList<int>{0, 0, 0, 0, 0, 0} << false << QList<int>{0, 1, 1, 2, 3, 4};
        QTest::newRow("remainder group, mixed, two pairs")
            << QList<int>{3, 3, 1} << QList<int>{0, 0, 0, 1, 1, 1, 2} << true << QList<int>{0, 3, 1, 4};
    }
    void uniform_among_allowed_divisions()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, mix);
        QFETCH(QList<int>, apart);
        GroupRules rules;
        rules.sizes.assign(sizes.begin(), sizes.end());
        rules.kinds.assign(kinds.begin(), kinds.end());
        rules.mix = mix;
        for (qsizetype i = 0; i + 1 < apart.size(); i += 2)
            rules.apart.emplace_back(apart[i], apart[i + 1]);

        const Exhaustive all = check_all(rules);
        const int outcomes = int(all.valid.size());
        QVERIFY(outcomes >= 4);
        std::map<Assignment, int> seen;
        for (const Assignment &valid : all.valid)
            seen[valid] = 0;
        const int per_outcome = 300;
        const int draws = per_outcome * outcomes;
        for (int seed = 0; seed < draws; ++seed) {
            std::mt19937_64 engine(7919ULL * seed + 1);
            const RuleDivision division = divide_with_rules(rules, engine);
            const auto found = seen.find(assignment_of(division, int(kinds.size())));
            QVERIFY2(found != seen.end(), "a division outside the rules");
            ++found->second;
        }
        double chi_square = 0;
        for (const auto &[division, count] : seen) {
            Q_UNUSED(division);
            chi_square += std::pow(count - per_outcome, 2.0) / per_outcome;
        }
        const double df = outcomes - 1;
        QVERIFY2(chi_square < df + 6.0 * std::sqrt(2.0 * df),
                 qPrintable(QStringLiteral("chi-square %1 over %2 divisions").arg(chi_square).arg(outcomes)));
    }

    // Classes far too large for the exhaustive check, where the rules can be
    // met: 200 pupils in 40 groups with 100 pairs, and the search's own
    // ground, a ring of pupils who must all be apart with one per group.
    void large_classes_meet_every_rule()
    {
        std::mt19937_64 gen(4711);
        for (int round = 0; round < 3; ++round) {
            GroupRules rules;
            rules.sizes = by_count(200, 40);
            rules.mix = true;
            for (int p = 0; p < 200; ++p)
                rules.kinds.push_back(p % 16 == 15 ? 2 : p % 2);
            std::set<std::pair<int, int>> pairs;
            while (pairs.size() < 100) {
                const int a = int(gen() % 200), b = int(gen() % 200);
                if (a != b)
                    pairs.insert({std::min(a, b), std::max(a, b)});
            }
            // And 40 pupils who must all be apart: exactly one per group.
            for (int a = 0; a < 40; ++a) {
                for (int b = a + 1; b < 40; ++b)
                    pairs.insert({a * 5, b * 5});
            }
            rules.apart.assign(pairs.begin(), pairs.end());
            std::mt19937_64 engine(round);
            const RuleDivision division = divide_with_rules(rules, engine);
            const Assignment groups = assignment_of(division, 200);
            QVERIFY(!groups.empty());
            QCOMPARE(pairs_together(rules, groups), 0);
            QVERIFY(within_one(rules, groups));
            QVERIFY(division.broken.empty());
            QVERIFY(!division.mixing_missed);
        }
    }

    // Forty-one pupils who must all be apart in forty groups: exactly one
    // pair shares a group, the mixing holds.
    void one_ring_too_many()
    {
        GroupRules rules;
        rules.sizes = by_count(200, 40);
        rules.mix = true;
        for (int p = 0; p < 200; ++p)
            rules.kinds.push_back(p % 2);
        for (int a = 0; a < 41; ++a) {
            for (int b = a + 1; b < 41; ++b)
                rules.apart.emplace_back(a, b);
        }
        std::mt19937_64 engine(5);
        const RuleDivision division = divide_with_rules(rules, engine);
        const Assignment groups = assignment_of(division, 200);
        QVERIFY(!groups.empty());
        QCOMPARE(pairs_together(rules, groups), 1);
        QCOMPARE(int(division.broken.size()), 1);
        QVERIFY(within_one(rules, groups));
        QCOMPARE(division.outcome, RuleOutcome::PairsBroken);
    }
};

QTEST_MAIN(TestGroupRules)
#include "test_group_rules.moc"
