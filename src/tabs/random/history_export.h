#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The draw history as a plain-text report and as a PDF page; no widgets here,
// the tab reads its controls and passes their state in.

// The report, one item per line, lines joined with "\n" and no break after
// the last one. The filter and mode describe the controls at export time;
// `absent_text` ("Abwesend: …", see absent_line) follows them when it is not
// empty.
QString build_history_text(const std::optional<QString> &class_name, const QString &filter_text, bool no_repeat,
                           const QStringList &entries, const QString &absent_text = QString());

// The complete PDF page: a numbered table of the entries under the class,
// teacher and school lines, and `absent_text` below the table when it is not
// empty. All names are escaped.
QString build_history_pdf_html(const std::optional<QString> &class_name, const QStringList &entries,
                               const QString &absent_text = QString());

// Writes the report as UTF-8 without BOM with the platform's line breaks,
// replacing an existing file in one step. False with the system's description
// in *error when it cannot be written.
bool write_text_file(const QString &path, const QString &text, QString *error = nullptr);
