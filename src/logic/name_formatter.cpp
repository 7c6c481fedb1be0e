/*
 * Builds the text under which a pupil is shown, in one of three modes picked by a stored setting.
 * Two routes lead to the same result: a single call that scans the class for the pupil's first
 * name, and a formatter object that counts the class once in its constructor and then only looks
 * counts up. Both trim the names, fall back to "Unbenannt" when first and last name are empty, and
 * share the helpers here, so wording changed in a helper stays alike on both routes. The class
 * matters only in first-name mode.
 */
#include "logic/name_formatter.h"

#include "logic/settings_manager.h"

NameMode name_mode_from_setting(const QString &stored)
{
    // Each of the first two modes has two accepted spellings. Everything else, the default
    // "first_initial" and an empty value included, ends in first-name mode.
    if (stored == u"lastname_firstname_gender" || stored == u"full")
        return NameMode::Full;
    if (stored == u"lastname_firstname" || stored == u"last_first")
        return NameMode::LastFirst;
    return NameMode::FirstName;
}

NameMode current_name_mode()
{
    return name_mode_from_setting(setting_text("name_display_mode", QStringLiteral("first_initial")));
}

namespace {
QStringView first_character(const QString &text)
{
    // A character outside the basic plane takes two QChars, and cutting after one would leave half
    // a character. The result is a view into `text`, so that string must outlive it.
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QStringView(text).left(2);
    return QStringView(text).left(1);
}

// The pupils of current_class, or nothing when there is no such class.
const StudentList *class_list(const std::optional<QString> &current_class, const ClassMap *classes)
{
    if (!current_class || current_class->isEmpty() || !classes || classes->isEmpty())
        return nullptr;
    // constFind adds no entry for an unknown class. The returned pointer leads into the map itself
    // and holds only while the map is unchanged.
    const auto it = classes->constFind(*current_class);
    return it == classes->constEnd() ? nullptr : &*it;
}

struct NameParts
{
    QString first, last;
};

// The gender is read only where the full mode shows it.
NameParts name_parts(const Student &student)
{
    return {student.firstname().trimmed(), student.lastname().trimmed()};
}

// Full and last-name-first texts; the first-name mode needs the class.
QString full_or_last_first(const NameParts &name, NameMode mode, const Student &student)
{
    if (mode == NameMode::Full) {
        QStringList parts;
        if (!name.last.isEmpty())
            parts << name.last;
        if (!name.first.isEmpty())
            parts << name.first;
        // Joining only the parts present avoids a stray comma: "Meier", "Anna", "w" gives "Meier,
        // Anna (w)", without a last name "Anna (w)".
        QString text = parts.join(QStringLiteral(", "));
        const QString gender = student.gender().trimmed();
        if (!gender.isEmpty())
            text += QStringLiteral(" (") + gender + u')';
        return text;
    }
    if (!name.first.isEmpty() && !name.last.isEmpty())
        return name.last + QStringLiteral(", ") + name.first;
    return name.first.isEmpty() ? name.last : name.first;
}

QString base_name(const NameParts &name)
{
    return name.first.isEmpty() ? name.last : name.first;
}

// `count` pupils of the class share this pupil's first name, the pupil included.
QString with_initial_if_shared(const NameParts &name, int count)
{
    // A count of 0 means an empty first name or a pupil whose name the class lacks; like 1, it
    // needs no initial.
    if (count <= 1 || name.last.isEmpty())
        return base_name(name);
    const QString base = base_name(name);
    const QStringView initial = first_character(name.last);
    QString text;
    text.reserve(base.size() + initial.size() + 2);
    // "Anna" and "Meier" with a count of 2 become "Anna M."; the reserved 2 are the space and the
    // dot.
    text.append(base).append(u' ').append(initial).append(u'.');
    return text;
}
} // namespace

QString format_student_name(const Student &student, const std::optional<QString> &current_class,
                            const ClassMap *classes)
{
    const NameParts name = name_parts(student);
    if (name.first.isEmpty() && name.last.isEmpty())
        return QStringLiteral("Unbenannt");
    const NameMode mode = current_name_mode();
    if (mode != NameMode::FirstName)
        return full_or_last_first(name, mode, student);

    const StudentList *pupils = class_list(current_class, classes);
    if (!pupils)
        return base_name(name);
    int count = 0;
    if (!name.first.isEmpty()) {
        // Trimmed and lower-cased on both sides, so "anna " and "Anna" count as shared.
        const QString key = name.first.toLower();
        for (const Student &other : *pupils) {
            if (other.firstname().trimmed().toLower() == key)
                ++count;
        }
    }
    return with_initial_if_shared(name, count);
}

StudentNameFormatter::StudentNameFormatter(const std::optional<QString> &current_class, const ClassMap *classes)
    : StudentNameFormatter(current_name_mode(), current_class, classes)
{}

StudentNameFormatter::StudentNameFormatter(NameMode mode, const std::optional<QString> &current_class,
                                           const ClassMap *classes)
    : mode_(mode)
{
    // In the other modes the hashes stay empty, as operator() returns before it would use them.
    if (mode_ != NameMode::FirstName)
        return;
    const StudentList *pupils = class_list(current_class, classes);
    if (!pupils)
        return;
    has_class_ = true;
    // First names repeat: count them as they stand, then lower-case each
    // distinct one once.
    for (const Student &other : *pupils)
        ++count_by_first_[other.firstname().trimmed()];
    // With "Anna" twice and "anna" once, the lower-cased total is 3, and the second loop writes 3
    // under both spellings. That loop must wait until every spelling has been added.
    QList<QPair<QString, QString>> lowered;
    lowered.reserve(count_by_first_.size());
    for (auto it = count_by_first_.cbegin(); it != count_by_first_.cend(); ++it) {
        lowered.append({it.key(), it.key().toLower()});
        count_by_lower_[lowered.constLast().second] += it.value();
    }
    for (const auto &[first, lower] : lowered)
        count_by_first_[first] = count_by_lower_.value(lower);
}

int StudentNameFormatter::shared_count(const QString &first) const
{
    // The constructor counts empty first names too; returning 0 here matches format_student_name,
    // which does not count them.
    if (first.isEmpty())
        return 0;
    const auto it = count_by_first_.constFind(first);
    // A spelling not found in the class still finds its total by the lower-cased name, or 0.
    return it != count_by_first_.cend() ? *it : count_by_lower_.value(first.toLower());
}

QString StudentNameFormatter::operator()(const Student &student) const
{
    const NameParts name = name_parts(student);
    if (name.first.isEmpty() && name.last.isEmpty())
        return QStringLiteral("Unbenannt");
    if (mode_ != NameMode::FirstName)
        return full_or_last_first(name, mode_, student);
    if (!has_class_)
        return base_name(name);
    return with_initial_if_shared(name, shared_count(name.first));
}

QStringList format_student_names(const StudentList &students, const std::optional<QString> &current_class,
                                 const ClassMap *classes)
{
    // One formatter for the whole list, so the class is counted once and not again for each pupil.
    const StudentNameFormatter format(current_class, classes);
    QStringList names;
    names.reserve(students.size());
    for (const Student &student : students)
        names.append(format(student));
    return names;
}
