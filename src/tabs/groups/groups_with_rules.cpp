/*
 * Turns pupils and rule names into the plain numbers divide_with_rules works on, maps its answer
 * back, words the outcome in German and keeps the rule choice per class in the settings. A pupil's
 * number is the position in the pool and a rule's number the position in the list of pairs, so
 * neither list may be reordered between the two mappings. Groups count from 0 in the result and
 * from 1 in the texts.
 */
#include "tabs/groups/groups_with_rules.h"

#include "logic/gender.h"
#include "logic/settings_manager.h"
#include "tabs/groups/group_rules.h"

#include <QHash>

namespace {

// The result serves as an index into KindCounts, so it must stay below PUPIL_KINDS.
int kind_number(const Student &student)
{
    switch (gender_kind(student)) {
    case GenderKind::Boy:
        return 0;
    case GenderKind::Girl:
        return 1;
    case GenderKind::Other:
        break;
    }
    return 2;
}

// Here g counts from 1. A group beyond the end of the names gets its number instead: with two
// names, g = 3 gives "Gruppe 3".
QString group_called(const QStringList &names, int g)
{
    if (g >= 1 && g <= names.size())
        return QStringLiteral("Gruppe „%1“").arg(names.at(g - 1));
    return QStringLiteral("Gruppe %1").arg(g);
}

} // namespace

RuledDivision divide_under_rules(const StudentList &pool, const QStringList &display_names, const QList<int> &sizes,
                                 const QList<RulePair> &pairs, bool mix, std::mt19937_64 &engine)
{
    GroupRules rules;
    rules.sizes.assign(sizes.begin(), sizes.end());
    rules.mix = mix;
    for (const Student &student : pool)
        rules.kinds.push_back(kind_number(student));

    // Several pupils can share a display name; a rule then applies to each of them.
    QHash<QString, QList<int>> pupils_named;
    for (int p = 0; p < int(display_names.size()) && p < int(pool.size()); ++p)
        pupils_named[display_names.at(p).trimmed()].append(p);
    // Which rule each pupil pair comes from, to name it in the report.
    QHash<quint64, int> rule_of;
    // The smaller number goes into the upper 32 bits, so (5, 2) and (2, 5) give the same key and a
    // pair is found whichever way round it comes back.
    auto key = [](int a, int b) { return (quint64(std::min(a, b)) << 32) | quint64(std::max(a, b)); };
    for (int r = 0; r < int(pairs.size()); ++r) {
        // A name that no pupil in the pool bears gives an empty list, and the rule then adds no
        // pairs.
        const QList<int> firsts = pupils_named.value(pairs.at(r).first.trimmed());
        const QList<int> seconds = pupils_named.value(pairs.at(r).second.trimmed());
        for (int a : firsts) {
            for (int b : seconds) {
                // Both names of a rule can match the same pupil, who cannot be kept apart from
                // themselves.
                if (a == b)
                    continue;
                rules.apart.emplace_back(a, b);
                // If two rules cover the same pair, the later one replaces the earlier here and is
                // the one reported.
                rule_of.insert(key(a, b), r);
            }
        }
    }

    const RuleDivision division = divide_with_rules(rules, engine);
    RuledDivision result;
    result.mixing_missed = division.mixing_missed;
    for (const std::vector<int> &members : division.groups) {
        StudentList group;
        group.reserve(qsizetype(members.size()));
        for (int p : members)
            group.append(pool.at(p));
        result.groups.append(group);
    }
    std::vector<int> group_of(pool.size(), 0);
    for (int g = 0; g < int(division.groups.size()); ++g) {
        for (int p : division.groups[g])
            group_of[p] = g;
    }
    // Namesakes can break one rule several times in a group. If both Annas sit with Ben in group 1
    // under rule 0, two pairs yield the single entry (1, 0).
    QList<std::pair<int, int>> seen; // (group, rule)
    for (auto [a, b] : division.broken) {
        const std::pair<int, int> entry{group_of[a], rule_of.value(key(a, b))};
        if (!seen.contains(entry))
            seen.append(entry);
    }
    // Sorts by group, then by rule, so the report doesn't depend on the order of the broken pairs.
    std::sort(seen.begin(), seen.end());
    for (auto [g, r] : seen)
        result.broken.append({pairs.at(r).first.trimmed(), pairs.at(r).second.trimmed(), g});
    return result;
}

// Returns an empty string if every rule was met; a single sentence follows the lead on its line,
// several get a line each.
QString rules_report(const RuledDivision &division, const QStringList &group_names)
{
    QStringList sentences;
    for (const BrokenRule &rule : division.broken)
        sentences << QStringLiteral("%1 und %2 sind in %3.")
                         .arg(rule.first, rule.second, group_called(group_names, rule.group + 1));
    if (division.mixing_missed)
        sentences << QStringLiteral("Jungen und Mädchen sind nicht ganz gleichmäßig verteilt, damit die "
                                    "Sitzregeln eingehalten werden.");
    if (sentences.isEmpty())
        return QString();
    const QString lead = QStringLiteral("Nicht alle Regeln ließen sich einhalten:");
    if (sentences.size() == 1)
        return lead + u' ' + sentences.first();
    return lead + u'\n' + sentences.join(u'\n');
}

QString rules_summary(const GroupRuleChoice &used, int broken_rules, bool mixing_missed)
{
    QStringList parts;
    if (used.seat_rules) {
        if (broken_rules == 0)
            parts << QStringLiteral("Sitzregeln beachtet");
        else if (broken_rules == 1)
            parts << QStringLiteral("Sitzregeln beachtet (1 Regel nicht einhaltbar)");
        else
            parts << QStringLiteral("Sitzregeln beachtet (%1 Regeln nicht einhaltbar)").arg(broken_rules);
    }
    if (used.mix)
        parts << (mixing_missed ? QStringLiteral("Jungen und Mädchen so gleichmäßig wie möglich gemischt")
                                : QStringLiteral("Jungen und Mädchen gemischt"));
    return parts.join(QStringLiteral(", "));
}

namespace {

const char *RULES_KEY = "group_rules";
const char *SEAT_RULES_KEY = "seat_rules";
const char *MIX_KEY = "mix";

// A missing key or a value of another type counts as off; the type check must come before
// get<bool>(), which throws on a mismatch.
bool flag(const ordered_json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

GroupRuleChoice remembered_rule_choice(const QString &class_name)
{
    const ordered_json all = get_setting(RULES_KEY);
    if (!all.is_object())
        return {};
    const auto entry = all.find(to_std(class_name));
    if (entry == all.end() || !entry->is_object())
        return {};
    return {flag(*entry, SEAT_RULES_KEY), flag(*entry, MIX_KEY)};
}

// Reads the whole object, changes one entry and writes it all back, so the other classes keep
// their choices.
void remember_rule_choice(const QString &class_name, const GroupRuleChoice &choice)
{
    ordered_json all = get_setting(RULES_KEY);
    // Erasing by key throws on a JSON value that is not an object, such as null.
    if (!all.is_object())
        all = ordered_json::object();
    if (choice == GroupRuleChoice()) {
        // Both off is what a class without an entry gets.
        if (all.erase(to_std(class_name)) == 0)
            return;
    } else {
        ordered_json entry = ordered_json::object();
        entry[SEAT_RULES_KEY] = choice.seat_rules;
        entry[MIX_KEY] = choice.mix;
        all[to_std(class_name)] = std::move(entry);
    }
    set_setting(RULES_KEY, all);
}
