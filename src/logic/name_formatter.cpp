#include "logic/name_formatter.h"

#include "logic/settings_manager.h"

NameMode name_mode_from_setting(const QString &stored)
{
    if (stored == u"lastname_firstname_gender" || stored == u"full")
        return NameMode::Full;
    if (stored == u"lastname_firstname" || stored == u"last_first")
        return NameMode::LastFirst;
    return NameMode::FirstName;
}

namespace {
QString first_character(const QString &text)
{
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return text.left(2);
    return text.left(1);
}
} // namespace

QString format_student_name(const Student &student, const std::optional<QString> &current_class,
                            const ClassMap *classes)
{
    const QString first = student.firstname().trimmed();
    const QString last = student.lastname().trimmed();
    const QString gender = student.gender().trimmed();
    if (first.isEmpty() && last.isEmpty())
        return QStringLiteral("Unbenannt");

    switch (name_mode_from_setting(setting_text("name_display_mode", QStringLiteral("first_initial")))) {
    case NameMode::Full: {
        QStringList parts;
        if (!last.isEmpty())
            parts << last;
        if (!first.isEmpty())
            parts << first;
        QString text = parts.join(QStringLiteral(", "));
        if (!gender.isEmpty())
            text += QStringLiteral(" (") + gender + u')';
        return text;
    }
    case NameMode::LastFirst:
        if (!first.isEmpty() && !last.isEmpty())
            return last + QStringLiteral(", ") + first;
        return first.isEmpty() ? last : first;
    case NameMode::FirstName:
        break;
    }

    const QString base = first.isEmpty() ? last : first;
    if (!current_class || current_class->isEmpty() || !classes || classes->isEmpty())
        return base;
    const auto it = classes->constFind(*current_class);
    if (it == classes->constEnd())
        return base;
    int count = 0;
    if (!first.isEmpty()) {
        const QString key = first.toLower();
        for (const Student &other : *it) {
            if (other.firstname().trimmed().toLower() == key)
                ++count;
        }
    }
    if (count > 1 && !last.isEmpty())
        return base + u' ' + first_character(last) + u'.';
    return base;
}
