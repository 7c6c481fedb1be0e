#pragma once

#include "logic/stored_seat_rules.h"
#include "tabs/groups/group_builder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <random>

// The two rules of the groups tool on the tab's own terms: pupils, their
// display names, the seating plan's pairs by display name; no widgets.

// The rules a division was built with.
struct GroupRuleChoice
{
    bool seat_rules = false; // keep the seating plan's pairs apart
    bool mix = false;        // spread boys, girls and the others evenly
    bool operator==(const GroupRuleChoice &) const = default;
};

// Two pupils of a rule who ended up in one group anyway (display names as
// the rule names them; group counted from 0).
struct BrokenRule
{
    QString first, second;
    int group = 0;
    bool operator==(const BrokenRule &) const = default;
};

struct RuledDivision
{
    GroupList groups;
    QList<BrokenRule> broken; // each rule and group once, by group, then in rule order
    bool mixing_missed = false;
};

// Divides `pool` (display names alongside, same order) into groups of the
// given sizes: pupils named by a pair of `pairs` never share a group if that
// can be helped, and with `mix` boys, girls and the others are spread
// evenly. A name shared by several pupils binds each of them. Members of a
// group come in random order.
RuledDivision divide_under_rules(const StudentList &pool, const QStringList &display_names, const QList<int> &sizes,
                                 const QList<RulePair> &pairs, bool mix, std::mt19937_64 &engine);

// The information after a build that could not meet every rule, empty when
// all were met: "Nicht alle Regeln ließen sich einhalten: Anna und Ben sind
// in Gruppe 2." One sentence per broken rule (on lines of their own when
// there are several); a named group is called by its name.
QString rules_report(const RuledDivision &division, const QStringList &group_names);

// What the PDF's "Regeln:" line says, empty when no rule was used, e.g.
// "Sitzregeln beachtet, Jungen und Mädchen gemischt".
QString rules_summary(const GroupRuleChoice &used, int broken_rules, bool mixing_missed);

// The two boxes as last set for a class (settings key "group_rules": class
// name → {"seat_rules": …, "mix": …}); both off for a class never set.
GroupRuleChoice remembered_rule_choice(const QString &class_name);
void remember_rule_choice(const QString &class_name, const GroupRuleChoice &choice);
