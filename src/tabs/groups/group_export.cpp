#include "tabs/groups/group_export.h"

#include "logic/pdf_layout.h"

QString group_mode_text(const GroupRequest &request)
{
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
    QStringList subtitle_lines;
    subtitle_lines << QStringLiteral("<b>Klasse:</b> ") + class_name.toHtmlEscaped();
    subtitle_lines << QStringLiteral("<b>Modus:</b> ") + mode_text.toHtmlEscaped();
    if (!rules_text.isEmpty())
        subtitle_lines << QStringLiteral("<b>Regeln:</b> ") + rules_text.toHtmlEscaped();
    subtitle_lines << teacher_school_subtitle_lines();
    return build_pdf_html(QStringLiteral("Gruppen – Tafelmond"), subtitle_lines,
                          build_groups_body_html(groups, absent_text));
}
