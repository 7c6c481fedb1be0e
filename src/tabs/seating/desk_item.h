#pragma once

#include "tabs/seating/desk_editor.h"
#include "tabs/seating/room_drawing.h"
#include "tabs/seating/seating_plan.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <functional>

class QMenu;

// How a desk is painted in one state; computed without a painter so the
// rules stand in one place.
struct DeskLook
{
    QColor fill;       // the body, or its darker lower band while blinking
    QColor upper_fill; // the lighter upper 60 % while blinking; invalid otherwise
    bool glow = false; // the glow ring around the body
    QColor outline;
    qreal outline_width = 1.2;
    bool names_visible = true;
};

inline constexpr qreal DESK_CORNER_RADIUS = 8.0;
inline constexpr int BLINK_STAGE_COUNT = 3;

DeskLook desk_look(const Desk &desk, bool selected, int blink_stage, bool glow_active);

// One single or double desk of the seating editor. Holds its seats as plain
// data (a Desk) and shows each seat's name in that seat's part of the desk;
// position and rotation are the item's own.
class DeskItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 11 };

    DeskItem(DeskEditor *canvas, const QString &kind, int seat_count, qreal width = DEFAULT_DESK_WIDTH,
             qreal height = DESK_HEIGHT);
    // A desk as described by plain data, placed and turned as described.
    DeskItem(DeskEditor *canvas, const Desk &desk);

    int type() const override { return Type; }

    // The editor the context menu works with; may be null (then its dialog
    // entries do nothing).
    DeskEditor *canvas = nullptr;
    // Tells the desks of one editor apart across undo and redo; 0 until the
    // editor gives one.
    int id = 0;

    const QString &kind() const { return desk_.kind; }
    int seat_count() const { return desk_.seat_count(); }
    // The desk body in item coordinates, top-left at the origin.
    QRectF rect() const { return QRectF(QPointF(0, 0), desk_.size); }
    const QList<Seat> &seats() const { return desk_.seats; }
    QString fixed_name(int seat) const { return desk_.has_seat(seat) ? desk_.seats[seat].fixed_name : QString(); }
    QString assigned_name(int seat) const { return desk_.has_seat(seat) ? desk_.seats[seat].assigned_name : QString(); }
    bool is_blocked(int seat) const { return desk_.has_seat(seat) && desk_.seats[seat].blocked; }
    bool only_one_seat() const { return desk_.only_one_seat; }
    // "Vorne-Tisch": its seats are front seats; marked above its top edge.
    bool front() const { return desk_.front; }
    int blink_stage() const { return blink_stage_; }
    bool glow_active() const { return glow_active_; }
    // The plain data of this desk, with its current position and rotation.
    Desk desk() const;
    // Takes over everything of `desk`: kind, seats, size, flag, position
    // and rotation.
    void set_desk(const Desk &desk);
    // The desk's names on one line, seats joined by " | ".
    QString label() const { return desk_label(desk_); }
    // What each seat shows, as drawn.
    const QList<SeatLabel> &seat_labels() const { return labels_; }
    // The tooltip as plain text: every seat with its whole name.
    QString tooltip_text() const { return desk_tooltip(desk_); }
    // The sizes the names may take, in scene units (see fit_seat_label);
    // the editor gives all desks of a room one size.
    qreal label_minimum() const { return label_minimum_; }
    qreal label_maximum() const { return label_maximum_; }
    void set_label_range(qreal min_pixels, qreal max_pixels);

    // The setters ignore seat indices outside the desk.
    void set_fixed_name(int seat, const QString &name);
    void set_assigned_name(int seat, const QString &name);
    void set_blocked(int seat, bool blocked);
    // Replaces one seat's whole state at once (one label rebuild).
    void set_seat(int seat, const Seat &state);
    void set_only_one_seat(bool on);
    void toggle_only_one_seat() { set_only_one_seat(!desk_.only_one_seat); }
    void set_front(bool on);
    // Drawn names go, fixed names and free seats stay.
    void clear_assigned();
    // 0 draws normally, 1-3 are the blink stages of the seating reveal.
    void set_blink_stage(int stage);
    void set_glow(bool on);

    // The desk's context menu entries, connected to their actions.
    void fill_context_menu(QMenu *menu);
    // Runs a change of this desk as one step the editor can undo.
    void change(const QString &step, const std::function<void()> &fn);

    void _refresh_label();

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Desk desk_; // pos and rotation live in the item itself
    QList<SeatLabel> labels_;
    QFont label_font_;
    qreal label_minimum_ = LABEL_MIN_PIXELS;
    qreal label_maximum_ = LABEL_MAX_PIXELS;
    int blink_stage_ = 0;
    bool glow_active_ = false;
    bool open_fixed_on_release_ = false;
};
