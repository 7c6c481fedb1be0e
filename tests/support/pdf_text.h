#pragma once

#include <QStringList>
#include <optional>

// Text of a PDF as `pdftotext -layout` lays it out, one entry per line;
// nothing when the tool fails.
std::optional<QStringList> pdf_lines(const QString &pdf);
// The same text page by page, each page as its lines with blanks trimmed
// and empty lines left out (the page number included).
std::optional<QList<QStringList>> pdf_pages(const QString &pdf);
