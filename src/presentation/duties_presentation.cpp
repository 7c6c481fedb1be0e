/*
 * Paints the duty plan as rows with a mark, the duty and its pupils. The row layout is computed by
 * board() when first needed and kept; show_duties() and a size change discard it, so the next
 * painting measures afresh.
 */
#include "presentation/duties_presentation.h"

#include <QPainter>

DutiesPresentation::DutiesPresentation(QWidget *parent)
    : PresentationWindow(parent)
{}

void DutiesPresentation::show_duties(const QList<BoardDuty> &duties)
{
    duties_ = duties;
    board_.reset();
    update();
}

namespace {
// The yellow mark before each duty, and the room it takes with its gap.
qreal mark_width(int screen_height) { return std::max(4.0, screen_height / 200.0); }
// The room is the mark plus a gap of twice its width: at a height of 1080, 5.4 for the mark and
// 16.2 in all.
qreal mark_room(int screen_height) { return 3.0 * mark_width(screen_height); }
} // namespace

// The rows start mark_room() further right, which leaves space for the marks. The reference holds
// only until the layout is next discarded.
const DutyBoard &DutiesPresentation::board() const
{
    if (!board_)
        board_ = layout_duty_board(duties_, frame().content.adjusted(mark_room(height()), 0, 0, 0), height(), font());
    return *board_;
}

void DutiesPresentation::paint_content(QPainter &painter, const QRectF &content)
{
    if (duties_.isEmpty()) {
        paint_hint(painter, content, NO_DUTIES_HINT);
        return;
    }
    const DutyBoard &layout = board();
    QFont duty_font = font();
    duty_font.setBold(true);
    const qreal pad = layout.row_padding;
    // Grows with the screen, 2 at a height of 1080, but never thinner than 1.
    const qreal line = std::max(1.0, height() / 540.0);
    for (qsizetype i = 0; i < layout.rows.size(); ++i) {
        const DutyLine &row = layout.rows.at(i);
        // Every second row gets a background, reaching left under the mark. It must be painted
        // first, or it would cover mark and text.
        if (i % 2 == 1)
            painter.fillRect(row.rect.adjusted(-mark_room(height()), 0, 0, 0), presentation_colours::CARD);
        // A yellow mark before each duty: the product's accent.
        painter.fillRect(QRectF(row.rect.left() - mark_room(height()), row.rect.top() + pad, mark_width(height()),
                                row.rect.height() - 2.0 * pad),
                         presentation_colours::ACCENT);
        const qreal left = row.rect.left();
        painter.setPen(presentation_colours::TEXT);
        draw_block(painter, row.duty, duty_font, QPointF(left, row.rect.top() + pad), layout.duty_column);
        // The pupils start where the duty column ends and get the rest of the row's width.
        draw_block(painter, row.pupils, font(), QPointF(left + layout.duty_column, row.rect.top() + pad),
                   row.rect.width() - layout.duty_column);
        painter.setPen(QPen(presentation_colours::LINE, line));
        painter.drawLine(QPointF(row.rect.left() - mark_room(height()), row.rect.bottom()),
                         QPointF(row.rect.right(), row.rect.bottom()));
    }
}
