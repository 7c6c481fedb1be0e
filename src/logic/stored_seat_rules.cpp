/*
 * Finds the seating plan stored for a class under the data folder and takes the pairs of pupils
 * from its "forbidden_pairs" array. The path runs from class name to file path, to a JSON document
 * read within PLAN_JSON_LIMITS, to raw pairs. rule_pairs_from keeps names exactly as written;
 * trimming and filtering happen only in read_stored_seat_rules.
 */
#include "logic/stored_seat_rules.h"

#include "logic/file_manager.h"
#include "logic/settings_manager.h"

#include <QFileInfo>

namespace {

// A rule's name as text: texts as they are, numbers as written.
std::optional<QString> rule_name(const ordered_json &value)
{
    if (value.is_string())
        return to_qstring(value.get<std::string>());
    if (value.is_number())
        return to_qstring(value.dump());
    return std::nullopt;
}

int name_length(const QString &name)
{
    // Counts code points, so a character that takes two QChars counts once toward
    // PLAN_MAX_NAME_LENGTH.
    return int(name.toUcs4().size());
}

} // namespace

QString stored_plans_dir()
{
    return data_dir() + QStringLiteral("/seating");
}

QString stored_plan_path(const QString &class_name)
{
    if (!class_name_problem(class_name).isEmpty())
        return QString();
    return stored_plans_dir() + u'/' + class_name + QStringLiteral(".json");
}

std::optional<QList<RulePair>> rule_pairs_from(const ordered_json &pairs, QString *error)
{
    QList<RulePair> result;
    int number = 0;
    for (const ordered_json &element : pairs) {
        // Skipped entries count too, so the number in the message is the entry's place in the
        // array, starting at 1.
        ++number;
        if (!element.is_array() || element.size() != 2)
            continue;
        const auto a = rule_name(element[0]), b = rule_name(element[1]);
        if (!a || !b)
            continue;
        if (name_length(*a) > PLAN_MAX_NAME_LENGTH || name_length(*b) > PLAN_MAX_NAME_LENGTH) {
            if (error)
                *error = QStringLiteral("Regel %1 („forbidden_pairs“): Ein Name ist länger als %2 Zeichen.")
                             .arg(number)
                             .arg(PLAN_MAX_NAME_LENGTH);
            return std::nullopt;
        }
        result.append({*a, *b});
    }
    return result;
}

StoredSeatRules read_stored_seat_rules(const QString &class_name)
{
    StoredSeatRules rules;
    const QString path = stored_plan_path(class_name);
    const QFileInfo info(path);
    // exists() follows links, so a link with a missing target needs isSymLink() to end as
    // Unreadable instead of NoPlan.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return rules;
    // An empty file holds no plan (the editor treats it the same way).
    if (info.isFile() && info.size() == 0)
        return rules;
    // Set before the checks, so each early return below reports Unreadable.
    rules.state = StoredSeatRules::State::Unreadable;
    // The editor's own plans are read within the bounds of plan files.
    const std::optional<ordered_json> document = read_json_file(path, nullptr, PLAN_JSON_LIMITS);
    if (!document || !document->is_object())
        return rules;
    QList<RulePair> pairs;
    const auto member = document->find("forbidden_pairs");
    // A plan without this key is readable and simply has no rules.
    if (member != document->end()) {
        if (!member->is_array())
            return rules;
        const auto read = rule_pairs_from(*member, nullptr);
        if (!read)
            return rules;
        pairs = *read;
    }
    rules.state = StoredSeatRules::State::Read;
    for (const RulePair &pair : pairs) {
        // Names are compared after trimming: "Anna " and "Anna" are the same pupil, and the pair
        // is dropped.
        const QString a = pair.first.trimmed(), b = pair.second.trimmed();
        if (!a.isEmpty() && !b.isEmpty() && a != b)
            rules.pairs.append({a, b});
    }
    return rules;
}
