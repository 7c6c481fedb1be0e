/*
 * Renders a finished division as the HTML of its PDF page. built_groups_pdf_html turns pupils into
 * display names and settles headers, rules and absences as plain text; build_groups_pdf_html sets
 * the subtitle lines and wraps the body from build_groups_body_html. Escaping happens only in
 * those last two, once per text, so callers pass raw text.
 */
#include "tabs/groups/group_export.h"

#include "logic/absence_store.h"
#include "logic/pdf_layout.h"

QString group_mode_text(const GroupRequest &request)
{
    // The chooser's text goes in unchanged, so a size of 40 for 25 pupils still reads 40 here; it
    // is escaped later with the subtitle.
    return request.mode == GroupMode::BySize ? QStringLiteral("Gruppengröße = ") + request.value_text
                                             : QStringLiteral("Anzahl Gruppen = ") + request.value_text;
}

QString build_groups_body_html(const QList<NamedGroup> &groups, const QString &absent_text)
{
    QString body;
    for (const NamedGroup &group : groups) {
        body += QStringLiteral("<h2>") + group.header.toHtmlEscaped() + QStringLiteral("</h2>\n<ul>\n");
        for (const QString &member : group.members)
            body += QStringLiteral("<li>") + member.toHtmlEscaped() + QStringLiteral("</li>\n");
        body += QStringLiteral("</ul>\n");
    }
    if (!absent_text.isEmpty())
        body += QStringLiteral("<p>") + absent_text.toHtmlEscaped() + QStringLiteral("</p>\n");
    return body;
}

QString build_groups_pdf_html(const QString &class_name, const QString &mode_text, const QList<NamedGroup> &groups,
                              const QString &rules_text, const QString &absent_text)
{
    // These lines are HTML, with their own bold labels, so each value is escaped before it is
    // joined on.
    QStringList subtitle_lines;
    subtitle_lines << QStringLiteral("<b>Klasse:</b> ") + class_name.toHtmlEscaped();
    subtitle_lines << QStringLiteral("<b>Modus:</b> ") + mode_text.toHtmlEscaped();
    if (!rules_text.isEmpty())
        subtitle_lines << QStringLiteral("<b>Regeln:</b> ") + rules_text.toHtmlEscaped();
    subtitle_lines << teacher_school_subtitle_lines();
    return build_pdf_html(QStringLiteral("Gruppen – Tafelmond"), subtitle_lines,
                          build_groups_body_html(groups, absent_text));
}

QString built_groups_pdf_html(const QString &class_name, const BuiltGroups &built,
                              const std::function<QString(const Student &)> &display_name)
{
    QList<NamedGroup> groups;
    groups.reserve(built.groups.size());
    for (qsizetype i = 0; i < built.groups.size(); ++i) {
        NamedGroup group;
        // group_header counts from 1, hence i + 1; with two names and three groups the last
        // becomes "Gruppe 3".
        group.header = group_header(built.group_names, int(i + 1));
        for (const Student &member : built.groups.at(i))
            group.members.append(display_name(member));
        groups.append(group);
    }
    QStringList absent_names;
    // Absent pupils keep their stored order and go through the same display_name as the members,
    // so both lists write names alike.
    for (const Student &student : built.absent)
        absent_names.append(display_name(student));
    return build_groups_pdf_html(class_name, group_mode_text(built.request), groups,
                                 rules_summary(built.rules, built.broken_rules, built.mixing_missed),
                                 absent_line(absent_names));
}
