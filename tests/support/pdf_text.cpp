/*
 * Runs the pdftotext tool and cuts its output into lines, then into pages at the form feeds the
 * tool puts between them.
 */
#include "pdf_text.h"

#include <QProcess>

std::optional<QStringList> pdf_lines(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A tool that cannot be started also ends here, because waitForFinished then returns false;
    // the limit is two minutes.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
}

std::optional<QList<QStringList>> pdf_pages(const QString &pdf)
{
    const std::optional<QStringList> lines = pdf_lines(pdf);
    if (!lines)
        return std::nullopt;
    // Starts with one open page so that pages.last() is valid for the first line.
    QList<QStringList> pages{QStringList()};
    for (const QString &line : *lines) {
        const QStringList parts = line.split(u'\f');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Text before a form feed still belongs to the current page: "7\fTitle" adds "7" there
            // and opens a new page with "Title".
            if (i > 0)
                pages.append(QStringList());
            const QString text = parts.at(i).trimmed();
            if (!text.isEmpty())
                pages.last().append(text);
        }
    }
    // pdftotext ends the last page with a form feed too.
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    // Blank pages in the middle stay, so positions still match the PDF.
    return pages;
}
