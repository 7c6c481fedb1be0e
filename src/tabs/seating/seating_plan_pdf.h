#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QGraphicsScene;
class QPainter;
class QPrinter;

// The failure descriptions a teacher may see after "Fehler beim PDF-Export".
inline constexpr const char *PDF_PRINTER_FAILED = "Der PDF-Drucker konnte nicht initialisiert werden.";
inline constexpr const char *PDF_NOTHING_TO_DRAW = "Die Szene enthält keine zeichnbaren Elemente.";

// What the plan page says above the room.
struct PlanPageHeader
{
    QString title;       // "Sitzplan 7c"
    QString date_line;   // "Stand: 05.03.2025"
    QStringList details; // "Lehrkraft: …", "Schule: …", each only when set
};

// The header for a class's plan on `date`: teacher and school from the
// settings, as on the other PDFs of the program.
PlanPageHeader plan_page_header(const QString &class_name, const QDate &date = QDate::currentDate());

// Draws the plan onto one landscape PDF page: the header in the program's
// yellow title bar at the top, below it the area the desks cover together
// with the board bar ("Tafel") at the front of the room, enlarged by 20 on
// every side, scaled with its aspect kept and placed at the top-left of the
// space below the header. The file at `path` is replaced only by a complete
// PDF; on failure it stays as it was and *error says why.
bool write_seating_pdf(QGraphicsScene &scene, const PlanPageHeader &header, const QString &path,
                       QString *error = nullptr);

// The same page painted with `painter`, active on `printer`, on the
// printer's current page (a page of a larger PDF). False with the
// description in *error when the scene has nothing to draw.
bool paint_seating_page(QGraphicsScene &scene, const PlanPageHeader &header, QPainter &painter, QPrinter &printer,
                        QString *error = nullptr);
