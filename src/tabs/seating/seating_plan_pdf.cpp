#include "tabs/seating/seating_plan_pdf.h"

#include "logic/json_file.h"
#include "logic/pdf_layout.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

bool failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

constexpr qreal MARGIN = 20.0;

} // namespace

bool write_seating_pdf(QGraphicsScene &scene, const QString &path, QString *error)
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
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rendered);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (!painter.begin(&printer))
            return failed(error, QString::fromUtf8(PDF_PRINTER_FAILED));
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF target(0.0, 0.0, printer.width(), printer.height());
        QRectF source = scene.itemsBoundingRect();
        if (source.isNull()) {
            painter.end();
            return failed(error, QString::fromUtf8(PDF_NOTHING_TO_DRAW));
        }
        source.adjust(-MARGIN, -MARGIN, MARGIN, MARGIN);
        scene.render(&painter, target, source, Qt::KeepAspectRatio);
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            return failed(error, QStringLiteral("Der PDF-Drucker meldete einen Fehler beim Erzeugen der Seite."));
    }

    QFile file(rendered);
    if (!file.open(QIODevice::ReadOnly))
        return failed(error,
                      QStringLiteral("Die erzeugte PDF-Datei konnte nicht gelesen werden: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-") || !bytes.right(64).contains("%%EOF"))
        return failed(error, QStringLiteral("Die erzeugte PDF-Datei ist leer oder unvollständig."));
    return write_file_atomically(path, bytes, error);
}
