#pragma once

#include "logic/json_file.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The seating editor keeps one plan per class, with its rules "A darf nicht
// neben B sitzen". The editor reads and writes the whole plan; the groups
// tool reads only these rules, to keep the same pupils apart.

// DATA_DIR/seating, and DATA_DIR/seating/<class name>.json in it; the path
// is empty when the class name cannot be a file name (see class_name_problem).
QString stored_plans_dir();
QString stored_plan_path(const QString &class_name);

// Longest name a plan may hold, in characters; a plan beyond it is refused.
inline constexpr int PLAN_MAX_NAME_LENGTH = 200;

// Two pupils who must not sit side by side, by display name, as written.
using RulePair = std::pair<QString, QString>;

// The entries of a plan's "forbidden_pairs" array: each one an array of
// exactly two texts or numbers (numbers as written); anything else is
// skipped. Nothing, with *error in German naming the rule, when a name is
// longer than PLAN_MAX_NAME_LENGTH.
std::optional<QList<RulePair>> rule_pairs_from(const ordered_json &pairs, QString *error);

struct StoredSeatRules
{
    enum class State {
        NoPlan,     // the class has no stored plan
        Unreadable, // there is one, but it cannot be read
        Read
    };
    State state = State::NoPlan;
    QList<RulePair> pairs; // trimmed, empty names and a pupil with himself left out
};

// The rules of a class's stored plan, for tools beside the editor. Only
// reads: a plan that cannot be read stays where it is, for the editor to
// move aside when it opens the plan.
StoredSeatRules read_stored_seat_rules(const QString &class_name);
