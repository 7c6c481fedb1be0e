#pragma once

#include <QString>

class QGraphicsScene;

// The failure descriptions a teacher may see after "Fehler beim PDF-Export".
inline constexpr const char *PDF_PRINTER_FAILED = "Der PDF-Drucker konnte nicht initialisiert werden.";
inline constexpr const char *PDF_NOTHING_TO_DRAW = "Die Szene enthält keine zeichnbaren Elemente.";

// Draws everything in `scene` onto one landscape PDF page: the area the
// items cover, enlarged by 20 on every side, scaled with its aspect kept
// and placed at the page's top-left corner. The page shows the items as
// they are drawn, nothing else. The file at `path` is replaced only by a
// complete PDF; on failure it stays as it was and *error says why.
bool write_seating_pdf(QGraphicsScene &scene, const QString &path, QString *error = nullptr);
