/*
 * Turns the history of draws into plain text or into HTML for a PDF, and writes text to disk. Both
 * builders number the entries from 1 in list order and leave out the class line when no class is
 * chosen. Only the text version states filter and mode. It separates lines with a bare line feed,
 * which the writing step adapts to the platform.
 */
#include "tabs/random/history_export.h"

#include "logic/json_file.h"
#include "logic/pdf_layout.h"

namespace {

// An empty class name counts as no class chosen.
bool has_class(const std::optional<QString> &class_name)
{
    return class_name.has_value() && !class_name->isEmpty();
}

} // namespace

QString build_history_text(const std::optional<QString> &class_name, const QString &filter_text, bool no_repeat,
                           const QStringList &entries, const QString &absent_text)
{
    QStringList lines;
    lines << QStringLiteral("Zufallsauswahl – Tafelmond");
    if (has_class(class_name))
        lines << QStringLiteral("Klasse: ") + *class_name;
    lines << QStringLiteral("Geschlechtsfilter: ") + filter_text;
    lines << (no_repeat ? QStringLiteral("Modus: ohne Wiederholung") : QStringLiteral("Modus: mit Wiederholung"));
    if (!absent_text.isEmpty())
        lines << absent_text;
    lines << QString();
    lines << QStringLiteral("Verlauf:");
    // The number goes in first and the entry last, so an entry that itself contains %1 is kept as
    // it is. Without entries the text ends at the heading.
    for (qsizetype i = 0; i < entries.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(entries.at(i));
    return lines.join(u'\n');
}

QString build_history_pdf_html(const std::optional<QString> &class_name, const QStringList &entries,
                               const QString &absent_text)
{
    QStringList subtitle_lines;
    // The label carries bold markup, so only the name is escaped: a class called 5&6 arrives as
    // 5&amp;6 and is shown as typed.
    if (has_class(class_name))
        subtitle_lines << QStringLiteral("<b>Klasse:</b> ") + class_name->toHtmlEscaped();
    subtitle_lines << teacher_school_subtitle_lines();

    QString body;
    // Qt ignores the style sheet's table width; the attribute makes the table span the page.
    body += QStringLiteral("<table width=\"100%\">\n<thead>\n<tr>"
                           "<th width=\"40\" style=\"width:40px; text-align:right;\">Nr.</th>"
                           "<th>Gezogenes Kind</th>"
                           "</tr>\n</thead>\n<tbody>\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        body += QStringLiteral("<tr><td style=\"text-align:right; padding-right:8px;\">%1.</td><td>%2</td></tr>\n")
                    .arg(i + 1)
                    .arg(entries.at(i).toHtmlEscaped());
    }
    body += QStringLiteral("</tbody>\n</table>");
    if (!absent_text.isEmpty())
        body += QStringLiteral("\n<p>") + absent_text.toHtmlEscaped() + QStringLiteral("</p>");

    return build_pdf_html(QStringLiteral("Zufallsauswahl – Verlauf"), subtitle_lines, body);
}

bool write_text_file(const QString &path, const QString &text, QString *error)
{
    // A failed folder check ends the call before any writing starts.
    if (!target_folder_exists(path, error))
        return false;
    QString platform_text = text;
#ifdef Q_OS_WIN
    // Expects bare line feeds, as the text builder joins them; a text already holding carriage
    // returns would get them doubled.
    platform_text.replace(u'\n', QStringLiteral("\r\n"));
#endif
    return write_file_atomically(path, platform_text.toUtf8(), error);
}
