/*
 * Turns a seating scene into one printed page: a title bar with an optional detail row, and below
 * it the room with its desks and the board bar. plan_page_header() gathers the texts, and
 * paint_seating_page() places them and the scene on a page the caller has already begun.
 * write_seating_pdf() supplies that page from a printer of its own, then checks the resulting
 * bytes before they reach the chosen path. Header sizes are in points and are multiplied by the
 * printer's dots per point, while the scene is fitted into whatever height the header leaves.
 */
#include "tabs/seating/seating_plan_pdf.h"

#include "logic/json_file.h"
#include "logic/pdf_layout.h"
#include "logic/settings_manager.h"
#include "tabs/seating/desk_item.h"
#include "tabs/seating/room_drawing.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// text but still signals the failure.
bool failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// In scene units, not points: it widens the source area before scaling, so its size on paper
// shrinks and grows with the plan.
constexpr qreal MARGIN = 20.0;

// Sizes of the header in points.
constexpr qreal TITLE_BAR_HEIGHT = 28.0;
constexpr qreal TITLE_PADDING = 10.0;
constexpr qreal TITLE_POINTS = 15.0;
constexpr qreal DATE_POINTS = 10.0;
constexpr qreal DETAIL_POINTS = 10.0;
constexpr qreal DETAIL_LINE = 16.0;
constexpr qreal GAP_BELOW_HEADER = 12.0;

QFont header_font(qreal points, bool bold = false, bool italic = false)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Paints the header across `width` device pixels; returns its height.
qreal draw_header(QPainter &painter, const PlanPageHeader &header, qreal width, qreal dots_per_point)
{
    // At 1200 dpi a point is 1200 / 72 = 16.67 device pixels, which makes the 28 pt bar about 467
    // pixels high.
    const qreal bar_height = TITLE_BAR_HEIGHT * dots_per_point;
    const qreal padding = TITLE_PADDING * dots_per_point;
    const QRectF bar(0.0, 0.0, width, bar_height);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#ffeb96")));
    painter.drawRoundedRect(bar, 6.0 * dots_per_point, 6.0 * dots_per_point);

    const QFont date_font = header_font(DATE_POINTS, false, true);
    // Measured against the painter's device, because metrics for the screen's resolution would
    // give a width that does not fit the printer's pixels.
    const QFontMetricsF date_metrics(date_font, painter.device());
    const qreal date_width = date_metrics.horizontalAdvance(header.date_line);
    painter.setPen(Qt::black);
    painter.setFont(date_font);
    const QRectF inner = bar.adjusted(padding, 0.0, -padding, 0.0);
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, header.date_line);

    const QFont title_font = header_font(TITLE_POINTS, true);
    const QFontMetricsF title_metrics(title_font, painter.device());
    painter.setFont(title_font);
    // Title and date share one rectangle, so the title gets what the date and one padding leave
    // over. A long class name ends in an ellipsis instead of running into the date.
    const qreal title_room = inner.width() - date_width - padding;
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                     title_metrics.elidedText(header.title, Qt::ElideRight, title_room));

    qreal height = bar_height;
    if (!header.details.isEmpty()) {
        const QFont detail_font = header_font(DETAIL_POINTS);
        const QFontMetricsF detail_metrics(detail_font, painter.device());
        painter.setFont(detail_font);
        const QString line = header.details.join(QStringLiteral("     "));
        // With details the header takes 28 + 2 + 16 = 46 pt plus the 12 pt gap, 58 pt in all;
        // without them it takes 28 + 12 = 40 pt and the room moves up.
        const QRectF row(padding, bar_height + 2.0 * dots_per_point, width - 2.0 * padding,
                         DETAIL_LINE * dots_per_point);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                         detail_metrics.elidedText(line, Qt::ElideRight, row.width()));
        height = row.bottom();
    }
    painter.restore();
    return height + GAP_BELOW_HEADER * dots_per_point;
}

} // namespace

PlanPageHeader plan_page_header(const QString &class_name, const QDate &date)
{
    PlanPageHeader header;
    header.title = class_name.isEmpty() ? QStringLiteral("Sitzplan") : QStringLiteral("Sitzplan ") + class_name;
    header.date_line = QStringLiteral("Stand: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    // Trimmed before the test below, so a setting holding nothing but spaces counts as unset and
    // adds no bare label.
    const QString teacher = setting_text("teacher_name").trimmed();
    const QString school = setting_text("school_name").trimmed();
    if (!teacher.isEmpty())
        header.details << QStringLiteral("Lehrkraft: ") + teacher;
    if (!school.isEmpty())
        header.details << QStringLiteral("Schule: ") + school;
    return header;
}

bool paint_seating_page(QGraphicsScene &scene, const PlanPageHeader &header, QPainter &painter, QPrinter &printer,
                        QString *error)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF covered = scene.itemsBoundingRect();
    // Tested before the header is painted, so a scene without items leaves no half-finished page
    // behind.
    if (covered.isNull())
        return failed(error, QString::fromUtf8(PDF_NOTHING_TO_DRAW));
    const qreal dots_per_point = printer.resolution() / 72.0;
    const qreal header_height = draw_header(painter, header, printer.width(), dots_per_point);

    // The front of the room belongs on the page, wherever the desks are.
    const QRectF board = board_bar_rect(scene.sceneRect());
    // The margin is added after the union, so the board bar gets it too. It also keeps both sides
    // at 40 units or more, which rules out a division by zero in the scale below.
    const QRectF source = covered.united(board).adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
    const QRectF target(0.0, header_height, printer.width(), printer.height() - header_height);
    // The smaller ratio lets both sides fit. A source of 1000 x 500 in a target of 2000 x 1500
    // gives min(2, 3) = 2: the room takes 2000 x 1000 and the lowest 500 pixels stay empty.
    const qreal scale = std::min(target.width() / source.width(), target.height() / source.height());
    painter.save();
    // Points pass through these calls in reverse: the source corner moves to the origin, is
    // scaled, then shifted below the header. This must match the mapping scene.render() applies
    // further down, or the bar would not line up with the desks. The restore afterwards keeps
    // render() from being scaled a second time.
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.translate(-source.topLeft());
    draw_board_bar(&painter, board);
    painter.restore();
    // On paper the names take the size the page allows, one for all and
    // never below 8 pt; the screen's sizes come back afterwards.
    QList<DeskItem *> desks;
    QList<Desk> plain;
    // Runs parallel to `desks`: entry i holds the minimum and maximum of desk i, and the last loop
    // relies on that order.
    QList<std::pair<qreal, qreal>> screen_sizes;
    for (QGraphicsItem *item : scene.items()) {
        if (auto *desk = qgraphicsitem_cast<DeskItem *>(item)) {
            desks.append(desk);
            plain.append(desk->desk());
            screen_sizes.append({desk->label_minimum(), desk->label_maximum()});
        }
    }
    // `scale` is device pixels per scene unit, so dividing by dots per point gives points on paper
    // per scene unit. With a scale of 10 at 1200 dpi that is 0.6, and a name printed at 8 pt needs
    // 8 / 0.6 = 13.3 scene units.
    const qreal paper_size = room_label_size(plain, QFont(), label_minimum_pixels(scale / dots_per_point));
    // Equal minimum and maximum leave a desk no choice of size, which is what makes the names
    // uniform.
    for (DeskItem *desk : desks)
        desk->set_label_range(paper_size, paper_size);
    scene.render(&painter, target, source, Qt::KeepAspectRatio);
    // Must follow render() with no return in between, since the scene belongs to the caller and
    // would otherwise keep the paper's sizes.
    for (qsizetype i = 0; i < desks.size(); ++i)
        desks[i]->set_label_range(screen_sizes[i].first, screen_sizes[i].second);
    return true;
}

bool write_seating_pdf(QGraphicsScene &scene, const PlanPageHeader &header, const QString &path, QString *error)
{
    if (!target_folder_exists(path, error))
        return false;
    // The page is painted into a scratch file and checked; only a complete
    // PDF replaces the chosen file.
    QTemporaryDir scratch(pdf_scratch_template());
    if (!scratch.isValid())
        return failed(error, QStringLiteral("Für den PDF-Export konnte kein temporärer Ordner angelegt werden: %1")
                                 .arg(scratch.errorString()));
    const QString rendered = scratch.filePath(QStringLiteral("sitzplan.pdf"));
    {
        // The block ends the life of painter and printer before the file is opened for reading
        // below.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rendered);
        // Set before the painter begins, so that the page it starts on is already landscape.
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (!painter.begin(&printer))
            return failed(error, QString::fromUtf8(PDF_PRINTER_FAILED));
        if (!paint_seating_page(scene, header, painter, printer, error)) {
            painter.end();
            return false;
        }
        // Ending the painter is what completes the PDF, so its result counts as much as the
        // printer's state.
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            return failed(error, QStringLiteral("Der PDF-Drucker meldete einen Fehler beim Erzeugen der Seite."));
    }

    QFile file(rendered);
    if (!file.open(QIODevice::ReadOnly))
        return failed(error,
                      QStringLiteral("Die erzeugte PDF-Datei konnte nicht gelesen werden: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // A PDF opens with its version mark and closes with an end mark. A file cut short still has
    // the first, so the last 64 bytes are searched for the second; an empty file fails at once.
    if (!bytes.startsWith("%PDF-") || !bytes.right(64).contains("%%EOF"))
        return failed(error, QStringLiteral("Die erzeugte PDF-Datei ist leer oder unvollständig."));
    return write_file_atomically(path, bytes, error);
}
