#include "tabs/dienste/duty_plan_export.h"

#include "logic/pdf_layout.h"

#include <QStringList>

void add_to_duty_plan(DutyPlan &plan, const QString &name, const QString &text)
{
    for (auto &[known, value] : plan) {
        if (known == name) {
            value = text;
            return;
        }
    }
    plan.emplace_back(name, text);
}

QString build_duty_plan_html(const std::optional<QString> &class_name, const DutyPlan &plan,
                             const QString &absent_text)
{
    QStringList subtitle_lines;
    if (class_name && !class_name->isEmpty())
        subtitle_lines << QStringLiteral("<b>Klasse:</b> ") + class_name->toHtmlEscaped();
    subtitle_lines << teacher_school_subtitle_lines();

    // Qt ignores the style sheet's table width; the attribute makes the table span the page.
    // The duty column is held to about a third, leaving room for the pupils.
    QString body = QStringLiteral("<table width=\"100%\">\n<thead>\n<tr><th width=\"35%\">Dienst</th>"
                                  "<th>Schüler/in</th></tr>\n"
                                  "</thead>\n<tbody>\n");
    for (const auto &[name, text] : plan) {
        body += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
                    .arg(name.toHtmlEscaped(), text.isEmpty() ? QStringLiteral("-") : text.toHtmlEscaped());
    }
    body += QStringLiteral("</tbody>\n</table>");
    if (!absent_text.isEmpty())
        body += QStringLiteral("\n<p>") + absent_text.toHtmlEscaped() + QStringLiteral("</p>");
    return build_pdf_html(QStringLiteral("Dienstplan – Tafelmond"), subtitle_lines, body);
}
