#pragma once

#include <QStringList>
#include <optional>

// Text of a PDF as `pdftotext -layout` lays it out, one entry per line;
// nothing when the tool fails.
std::optional<QStringList> pdf_lines(const QString &pdf);
