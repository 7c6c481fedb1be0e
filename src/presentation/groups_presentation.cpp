/*
 * Draws the class's groups as cards and keeps the finished layout between repaints. New groups and
 * a changed window size both discard that layout. The next call of board(), whether from painting
 * or from a caller, works it out again from the current content area, height and font. Painting
 * then only reads the stored sizes and rectangles, so the text is drawn as it was measured.
 */
#include "presentation/groups_presentation.h"

#include <QPainter>

GroupsPresentation::GroupsPresentation(QWidget *parent)
    : PresentationWindow(parent)
{}

void GroupsPresentation::show_groups(const QList<BoardGroup> &groups)
{
    groups_ = groups;
    board_.reset();
    update();
}

const GroupBoard &GroupsPresentation::board() const
{
    if (!board_)
        board_ = layout_group_board(groups_, frame().content, height(), font());
    return *board_;
}

void GroupsPresentation::paint_content(QPainter &painter, const QRectF &content)
{
    if (groups_.isEmpty()) {
        paint_hint(painter, content, NO_GROUPS_HINT);
        return;
    }
    const GroupBoard &layout = board();
    QFont heading_font = font();
    // The layout measured the headings in bold, so they must be drawn in bold too, or their lines
    // would not match the stored widths.
    heading_font.setBold(true);
    const qreal radius = std::max(6.0, layout.padding / 1.5);
    for (const GroupCard &card : layout.cards) {
        painter.setPen(QPen(presentation_colours::LINE, std::max(1.0, height() / 540.0)));
        painter.setBrush(presentation_colours::CARD);
        painter.drawRoundedRect(card.rect, radius, radius);

        // The heading on a yellow band across the card's top, down to the
        // middle of the gap before the first name.
        const qreal heading_bottom = card.rect.top() + layout.padding + card.heading.height;
        const qreal band_bottom = card.name_rects.isEmpty()
                                      ? heading_bottom + layout.padding / 2.0
                                      : (heading_bottom + card.name_rects.first().top()) / 2.0;
        // The whole rounded card is filled again but clipped at the band's lower edge, which gives
        // round corners above and a straight edge below. restore() must come before the text, or
        // the clip would cut off the names.
        painter.save();
        painter.setClipRect(QRectF(card.rect.topLeft(), QPointF(card.rect.right(), band_bottom)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(presentation_colours::ACCENT);
        painter.drawRoundedRect(card.rect, radius, radius);
        painter.restore();

        painter.setPen(presentation_colours::TEXT);
        draw_block(painter, card.heading, heading_font,
                   QPointF(card.rect.left() + layout.padding, card.rect.top() + layout.padding),
                   card.rect.width() - 2.0 * layout.padding);
        for (qsizetype i = 0; i < card.names.size(); ++i)
            draw_block(painter, card.names.at(i), font(), card.name_rects.at(i).topLeft(),
                       card.name_rects.at(i).width());
    }
}
