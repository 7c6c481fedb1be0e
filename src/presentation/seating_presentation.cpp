/*
 * Draws the seating plan, desk by desk, into the presentation's content area. show_room() stores
 * the state and drops the cached layout if the desks changed; board() computes it again when next
 * needed, and paint_content() draws from it. Painting nests three frames: the screen, each desk's
 * own frame in pixels, and inside that the desk's room units.
 */
#include "presentation/seating_presentation.h"

#include "tabs/seating/desk_item.h"
#include "tabs/seating/room_drawing.h"

#include <QPainter>

SeatingPresentation::SeatingPresentation(QWidget *parent)
    : PresentationWindow(parent)
{}

void SeatingPresentation::show_room(const QList<Desk> &desks, const QList<Desk> &final_desks, int blink_stage,
                                    bool glow)
{
    // Only a change of what is drawn is laid out anew.
    if (desks == desks_ && final_desks == final_desks_ && blink_stage == blink_stage_ && glow == glow_)
        return;
    // Has to compare before the members are overwritten. A new blink stage or glow changes only
    // the look, so the layout is kept and a blinking reveal merely repaints.
    if (desks != desks_ || final_desks != final_desks_)
        board_.reset();
    desks_ = desks;
    final_desks_ = final_desks;
    blink_stage_ = blink_stage;
    glow_ = glow;
    update();
}

const SeatingBoard &SeatingPresentation::board() const
{
    // Filled on first use, so several changes between two repaints cost one layout.
    if (!board_)
        board_ = layout_seating_board(desks_, final_desks_, frame().content, height(), font());
    return *board_;
}

void SeatingPresentation::paint_content(QPainter &painter, const QRectF &content)
{
    if (desks_.isEmpty()) {
        paint_hint(painter, content, NO_DESKS_HINT);
        return;
    }
    const SeatingBoard &layout = board();

    // The floor, and the board at its front as in the editor.
    painter.setPen(QPen(presentation_colours::LINE, std::max(1.0, height() / 540.0)));
    painter.setBrush(presentation_colours::CARD);
    painter.drawRect(layout.room);
    painter.save();
    // Moving before scaling keeps the origin in screen pixels: with origin (100, 50) and scale 2,
    // room point (10, 20) lands on (120, 90).
    painter.translate(layout.origin);
    painter.scale(layout.scale, layout.scale);
    draw_board_bar(&painter, layout.board);
    painter.restore();

    for (qsizetype i = 0; i < desks_.size() && i < layout.desks.size(); ++i) {
        const Desk &desk = desks_[i];
        const BoardDesk &shown = layout.desks[i];
        const DeskLook look = desk_look(desk, false, blink_stage_, glow_);
        painter.save();
        // `true` adds the desk's transform to the painter's current one instead of replacing it.
        painter.setTransform(shown.transform, true);

        // The desk in its own units, drawn as the editor draws it.
        painter.save();
        painter.scale(shown.scale, shown.scale);
        // The inset leaves room for the outline, which straddles the edge: a desk of 120 by 60
        // gets a body of 117 by 57, and a pen 3 wide still ends at the desk's border.
        const QRectF body = QRectF(QPointF(0.0, 0.0), desk.size).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.fill);
        painter.drawRoundedRect(body, DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
        if (look.upper_fill.isValid()) {
            painter.save();
            // Clipping the full shape, rather than drawing a lower one, keeps the rounded corners
            // at the top and a straight edge at 60 percent of the height.
            painter.setClipRect(QRectF(body.left(), body.top(), body.width(), body.height() * 0.6));
            painter.setBrush(look.upper_fill);
            painter.drawRoundedRect(body, DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
            painter.restore();
        }
        // These areas are in room units for the marks; the names below use shown.seats, which are
        // in pixels.
        const QList<QRectF> areas = seat_areas(QRectF(QPointF(0.0, 0.0), desk.size), desk.seat_count());
        if (look.names_visible) {
            for (int seat = 0; seat < desk.seat_count(); ++seat) {
                if (desk.seats[seat].blocked)
                    draw_free_seat(&painter, areas[seat], body, DESK_CORNER_RADIUS);
            }
            draw_seat_dividers(&painter, areas);
        }
        // Without a brush the outlines leave the fills and dividers visible; they come last so
        // that nothing covers them.
        painter.setBrush(Qt::NoBrush);
        if (look.glow) {
            painter.setPen(QPen(QColor(QStringLiteral("#80DEEA")), 3.0));
            painter.drawRoundedRect(body.adjusted(-1.0, -1.0, 1.0, 1.0), DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
        }
        painter.setPen(QPen(look.outline, look.outline_width));
        painter.drawRoundedRect(body, DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
        if (desk.front)
            draw_front_marker(&painter, QRectF(QPointF(0.0, 0.0), desk.size));
        // Leaves the room units but keeps the desk's transform, so the names turn with the desk
        // while their pixel sizes are not scaled a second time.
        painter.restore();

        // The names in screen pixels, each centred in its seat.
        if (look.names_visible) {
            painter.setPen(presentation_colours::TEXT);
            for (qsizetype seat = 0; seat < shown.names.size() && seat < shown.seats.size(); ++seat) {
                const TextBlock &name = shown.names[seat];
                if (name.lines.isEmpty())
                    continue;
                const QRectF area = shown.seats[seat];
                draw_block(painter, name, font(), QPointF(area.left(), area.center().y() - name.height / 2.0),
                           area.width(), true);
            }
        }
        painter.restore();
    }
}
