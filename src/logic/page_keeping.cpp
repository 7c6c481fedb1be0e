#include "logic/page_keeping.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <cmath>

namespace {

// Positions closer than this to a page's end count as inside it.
constexpr double EDGE = 0.01;

// The section a heading opens: up to the next heading of the same or a
// higher rank, or the footer. Returns the index of its last piece.
int section_end(const QList<PagePiece> &pieces, int heading_index)
{
    const int rank = pieces.at(heading_index).heading;
    int last = heading_index;
    for (int j = heading_index + 1; j < pieces.size(); ++j) {
        const PagePiece &piece = pieces.at(j);
        if (piece.footer || (piece.heading > 0 && piece.heading <= rank))
            break;
        last = j;
    }
    return last;
}

bool starts_a_page(const QList<PagePiece> &pieces, int index, const PageGeometry &page)
{
    return index == 0 ||
           page.page_of_bottom(pieces.at(index - 1).bottom) < page.page_of(pieces.at(index).top);
}

// A laid-out page text as pieces, with the block each piece starts with
// (invalid for a table), so a break can be put before it.
struct Measured
{
    QList<PagePiece> pieces;
    QList<QTextBlock> blocks;
};

Measured measure(QTextDocument &document, const QString &footer_text)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    (void)layout->documentSize(); // lays the whole text out
    Measured measured;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            const QRectF rect = layout->frameBoundingRect(frame);
            measured.pieces.append({rect.top(), rect.bottom(), 0, false, false});
            measured.blocks.append(QTextBlock());
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout *lines = block.layout();
        if (!block.isValid() || !block.isVisible() || !lines || lines->lineCount() == 0)
            continue;
        const double origin = lines->position().y();
        const QTextLine first = lines->lineAt(0);
        const QTextLine last = lines->lineAt(lines->lineCount() - 1);
        PagePiece piece;
        piece.top = origin + first.y();
        piece.bottom = origin + last.y() + last.height();
        piece.heading = block.blockFormat().headingLevel();
        piece.blank = block.text().trimmed().isEmpty() &&
                      !block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        measured.pieces.append(piece);
        measured.blocks.append(block);
    }
    // The footer is the last thing that shows.
    for (qsizetype i = measured.pieces.size() - 1; i >= 0; --i) {
        if (measured.pieces.at(i).blank)
            continue;
        if (measured.blocks.at(i).isValid() && measured.blocks.at(i).text().trimmed() == footer_text)
            measured.pieces[i].footer = true;
        break;
    }
    return measured;
}

void break_before(const QTextBlock &block)
{
    QTextCursor cursor(block);
    QTextBlockFormat format = cursor.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
}

} // namespace

int PageGeometry::page_of(double y) const
{
    return height > 0 ? int(std::floor(y / height)) : 0;
}

int PageGeometry::page_of_bottom(double y) const
{
    return page_of(y - EDGE);
}

int next_keeping_break(const QList<PagePiece> &pieces, const PageGeometry &page)
{
    for (int i = 0; i < pieces.size(); ++i) {
        const PagePiece &heading = pieces.at(i);
        if (heading.heading < 2 || heading.footer || starts_a_page(pieces, i, page))
            continue;
        const int last = section_end(pieces, i);
        const int first_page = page.page_of(heading.top);
        if (page.page_of_bottom(pieces.at(last).bottom) == first_page)
            continue; // whole where it is
        if (pieces.at(last).bottom - heading.top <= page.text_height())
            return i; // fits on a page of its own
        // Too long for any page: it flows on, but not from a lone heading.
        if (last > i && page.page_of(pieces.at(i + 1).top) != first_page)
            return i;
    }
    return -1;
}

PrintedPages printed_pages(const QList<PagePiece> &pieces, const PageGeometry &page, int page_count)
{
    QList<bool> shown(qMax(page_count, 0), false);
    const auto mark = [&shown](int from, int to) {
        for (int p = qMax(from, 0); p <= to && p < shown.size(); ++p)
            shown[p] = true;
    };
    int footer_index = -1;
    for (int i = 0; i < pieces.size(); ++i) {
        const PagePiece &piece = pieces.at(i);
        if (piece.footer)
            footer_index = i;
        else if (!piece.blank)
            mark(page.page_of(piece.top), page.page_of_bottom(piece.bottom));
    }

    PrintedPages result;
    if (footer_index >= 0 && !shown.isEmpty()) {
        const int laid_out = qBound(0, page.page_of(pieces.at(footer_index).top), int(shown.size()) - 1);
        int before = laid_out;
        while (before >= 0 && !shown.at(before))
            --before;
        if (before == laid_out) {
            result.footer_page = laid_out;
        } else if (before >= 0) {
            result.footer_page = before;
            result.footer_moved = true;
        } else {
            // Nothing but the footer at all: it keeps its page.
            shown[laid_out] = true;
            result.footer_page = laid_out;
        }
    }
    for (int p = 0; p < shown.size(); ++p) {
        if (shown.at(p))
            result.pages.append(p);
    }
    return result;
}

void set_rich_text_margins(QPrinter &printer)
{
    // Qt's own printing of a rich-text page gives a printer without margins
    // 2 mm of them, and the text a 2 cm frame on every page.
    const QMarginsF printer_margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    if (printer_margins.isNull())
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
}

bool print_keeping_sections(QTextDocument &document, QPrinter &printer, const QString &footer_text)
{
    set_rich_text_margins(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paint_keeping_sections(document, printer, painter, footer_text);
    return painter.end();
}

int paint_keeping_sections(QTextDocument &document, QPrinter &printer, QPainter &painter, const QString &footer_text,
                           int first_number)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    layout->setPaintDevice(painter.device());
    const int dpi_y = painter.device()->logicalDpiY();
    // Frame margins are given in screen pixels and scaled to the printer by
    // the layout, as every length of a rich text is.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double screen_dpi = screen ? double(qRound(screen->logicalDotsPerInchY())) : 96.0;
    const double margin = (2 / 2.54) * dpi_y; // 2 cm on the printer
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(margin * screen_dpi / dpi_y);
    frame.setPadding(0);
    frame.setBorder(0);
    document.rootFrame()->setFrameFormat(frame);
    const QSizeF page_size(printer.width(), printer.height());
    document.setPageSize(page_size);

    PageGeometry geometry;
    geometry.height = page_size.height();
    geometry.top_margin = margin;
    geometry.bottom_margin = margin;

    // Each round moves one section onto a page of its own start.
    Measured measured = measure(document, footer_text);
    for (qsizetype round = 0; round <= measured.pieces.size(); ++round) {
        const int index = next_keeping_break(measured.pieces, geometry);
        if (index < 0 || !measured.blocks.at(index).isValid())
            break;
        break_before(measured.blocks.at(index));
        measured = measure(document, footer_text);
    }

    const PrintedPages printed = printed_pages(measured.pieces, geometry, document.pageCount());
    const QFont number_font = document.defaultFont();
    const QFontMetricsF number_metrics(number_font, painter.device());
    // Where Qt puts the page number: right-aligned at the text's edge, just
    // below the text.
    const QPointF number_at(page_size.width() - margin,
                            page_size.height() - margin + number_metrics.ascent() + 5.0 * dpi_y / 72.0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);

    for (qsizetype n = 0; n < printed.pages.size(); ++n) {
        const int page = printed.pages.at(n);
        if (n > 0)
            printer.newPage();
        const QRectF view(0, page * page_size.height(), page_size.width(), page_size.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        context.clip = view;
        layout->draw(&painter, context);
        painter.restore();

        if (printed.footer_moved && page == printed.footer_page) {
            // Under the page's last line, as far below it as the footer
            // stands below the top of the page it was laid out on.
            double last_bottom = view.top() + geometry.top_margin;
            const PagePiece *footer = nullptr;
            for (const PagePiece &piece : measured.pieces) {
                if (piece.footer)
                    footer = &piece;
                else if (!piece.blank && piece.bottom <= view.bottom() + EDGE)
                    last_bottom = qMax(last_bottom, piece.bottom);
            }
            if (footer) {
                const double laid_out_page_top = geometry.page_of(footer->top) * page_size.height();
                const double gap = qMax(0.0, footer->top - laid_out_page_top - geometry.top_margin);
                const QRectF source(0, footer->top, page_size.width(), footer->bottom - footer->top);
                painter.save();
                painter.translate(0, last_bottom + gap - footer->top - view.top());
                painter.setClipRect(source);
                context.clip = source;
                layout->draw(&painter, context);
                painter.restore();
            }
        }

        painter.save();
        painter.setFont(number_font);
        const QString number = QString::number(first_number + n);
        painter.drawText(QPointF(number_at.x() - number_metrics.horizontalAdvance(number), number_at.y()), number);
        painter.restore();
    }
    return int(printed.pages.size());
}
