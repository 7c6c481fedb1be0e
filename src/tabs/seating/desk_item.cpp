/*
 * Draws a school desk as a movable scene item and turns clicks on it into requests to its editor.
 * The seats live in one plain Desk value, while position and rotation belong to the item and are
 * merged back in when the data is read out. Setters that touch names or seats end in
 * _refresh_label(), which refits the labels, rebuilds the tooltip, asks for a repaint and tells
 * the editor. paint() then draws what is stored, in the colours desk_look() picks.
 */
#include "tabs/seating/desk_item.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

// Blinking is decided first and returns early, so neither the seat colours nor the glow show
// during it. Selection wins over the other outlines in both branches. A desk with both a fixed and
// a drawn name takes the fixed colour, because that test comes first.
DeskLook desk_look(const Desk &desk, bool selected, int blink_stage, bool glow_active)
{
    DeskLook look;
    const QColor selected_outline(QStringLiteral("#22c55e"));
    if (blink_stage != 0) {
        // During the reveal all desks look alike and hide their names.
        const QColor base = blink_stage == 2 ? QColor(QStringLiteral("#FFEB3B")) : QColor(Qt::white);
        // The fill covers the whole body and upper_fill is painted over its top part. The normal
        // branch leaves upper_fill invalid, which tells paint() to skip that second pass.
        look.fill = base.darker(110);
        look.upper_fill = base.lighter(110);
        look.names_visible = false;
        if (selected) {
            look.outline = selected_outline;
            look.outline_width = 2.5;
        } else if (blink_stage == 2) {
            look.outline = QColor(QStringLiteral("#FFC107"));
            look.outline_width = 2.0;
        } else {
            look.outline = QColor(0, 0, 0, 60);
            look.outline_width = 1.4;
        }
        return look;
    }
    if (desk.any_fixed())
        look.fill = QColor(QStringLiteral("#E3F2FD"));
    else if (desk.any_assigned())
        look.fill = QColor(QStringLiteral("#FFF8E1"));
    else
        look.fill = QColor(QStringLiteral("#F5F5F5"));
    look.glow = glow_active;
    if (selected) {
        look.outline = selected_outline;
        look.outline_width = 2.5;
    } else if (desk.only_one_seat) {
        look.outline = QColor(QStringLiteral("#9c27b0"));
        look.outline_width = 2.0;
    } else {
        look.outline = QColor(QStringLiteral("#444444"));
        look.outline_width = 1.2;
    }
    return look;
}

DeskItem::DeskItem(DeskEditor *canvas_in, const QString &kind, int seat_count, qreal width, qreal height)
    : DeskItem(canvas_in, make_desk(kind, seat_count, width, height))
{}

DeskItem::DeskItem(DeskEditor *canvas_in, const Desk &desk)
    : canvas(canvas_in)
    , desk_(desk)
{
    setFlags(ItemIsMovable | ItemIsSelectable);
    setPos(desk.pos);
    setRotation(desk.rotation);
    // The item now holds the pose. Zeroing the copy keeps a stale second pose out of desk_; desk()
    // fills both fields in again.
    desk_.pos = QPointF();
    desk_.rotation = 0.0;
    // The item's own stored names follow the desk invariants: a free seat
    // has no fixed pupil.
    for (Seat &seat : desk_.seats) {
        if (seat.blocked)
            seat.fixed_name.clear();
    }
    // This already calls the editor's _labels_changed() while the constructor is running and id is
    // still 0, so the editor must be ready for calls before it creates desks.
    _refresh_label();
}

Desk DeskItem::desk() const
{
    Desk out = desk_;
    out.pos = pos();
    out.rotation = rotation();
    return out;
}

void DeskItem::set_desk(const Desk &desk)
{
    // The scene must hear of new bounds before they change, and boundingRect() depends on size and
    // front, so this has to come before desk_ is overwritten.
    if (desk.size != desk_.size || desk.front != desk_.front)
        prepareGeometryChange();
    desk_ = desk;
    desk_.pos = QPointF();
    desk_.rotation = 0.0;
    setPos(desk.pos);
    setRotation(desk.rotation);
    _refresh_label();
}

void DeskItem::set_fixed_name(int seat, const QString &name)
{
    if (!desk_.has_seat(seat))
        return;
    desk_.seats[seat].fixed_name = name;
    _refresh_label();
}

void DeskItem::set_assigned_name(int seat, const QString &name)
{
    if (!desk_.has_seat(seat))
        return;
    desk_.seats[seat].assigned_name = name;
    _refresh_label();
}

void DeskItem::set_blocked(int seat, bool blocked)
{
    if (!desk_.has_seat(seat))
        return;
    desk_.seats[seat].blocked = blocked;
    _refresh_label();
}

void DeskItem::set_seat(int seat, const Seat &state)
{
    if (!desk_.has_seat(seat))
        return;
    desk_.seats[seat] = state;
    _refresh_label();
}

void DeskItem::set_label_range(qreal min_pixels, qreal max_pixels)
{
    // An editor may set the range in answer to _labels_changed(), which the refresh below triggers
    // again. Stopping on equal values lets such a round come to rest instead of recursing without
    // end.
    if (min_pixels == label_minimum_ && max_pixels == label_maximum_)
        return;
    label_minimum_ = min_pixels;
    label_maximum_ = max_pixels;
    _refresh_label();
}

void DeskItem::set_only_one_seat(bool on)
{
    desk_.only_one_seat = on;
    _refresh_label();
}

void DeskItem::set_front(bool on)
{
    if (on == desk_.front)
        return;
    // The marker above the desk belongs to its bounds.
    prepareGeometryChange();
    desk_.front = on;
    _refresh_label();
}

void DeskItem::clear_assigned()
{
    for (Seat &seat : desk_.seats)
        seat.assigned_name.clear();
    _refresh_label();
}

void DeskItem::set_blink_stage(int stage)
{
    blink_stage_ = stage;
    update();
}

void DeskItem::set_glow(bool on)
{
    glow_active_ = on;
    update();
}

// Has to run after a change to the names, flags or label range, since paint() uses labels_ without
// checking it against desk_. The fit uses the unrotated rect(), so turning or moving the desk
// needs no new one.
void DeskItem::_refresh_label()
{
    // Fitted here, not while painting: the names change far less often
    // than the desk is drawn.
    labels_ = desk_seat_labels(desk_, rect(), label_font_, label_minimum_, label_maximum_);
    const QString tip = desk_tooltip(desk_);
    // Tooltips guess rich text; names are shown as they are.
    setToolTip(tip.isEmpty() ? QString()
                             : QStringLiteral("<p style='white-space:pre'>%1</p>")
                                   .arg(tip.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    // The fill follows the names.
    update();
    // One desk's names may change the size of every name in the room.
    if (canvas)
        canvas->_labels_changed();
}

QVariant DeskItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged)
        update();
    return QGraphicsItem::itemChange(change, value);
}

QRectF DeskItem::boundingRect() const
{
    // The glow reaches furthest: paint() insets the body by 1.5 and draws the ring 1.0 outside
    // that with a 3.0 pen, so its outer edge lies 1.0 beyond rect(). The margin of 2.0 covers
    // this; a much wider pen would need more, or moving the desk leaves traces.
    const QRectF bounds = rect().adjusted(-2.0, -2.0, 2.0, 2.0);
    return desk_.front ? bounds.united(front_marker_rect(rect())) : bounds;
}

QPainterPath DeskItem::shape() const
{
    // The whole bounding rectangle takes clicks, so thin desks are easy to hit.
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void DeskItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const DeskLook look = desk_look(desk_, isSelected(), blink_stage_, glow_active_);
    const QRectF body = rect().adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    painter->setPen(Qt::NoPen);
    painter->setBrush(look.fill);
    painter->drawRoundedRect(body, DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
    if (look.upper_fill.isValid()) {
        painter->save();
        // The same rounded shape again, clipped to the top 60 %, so the corners match: on a body
        // 50 high the lighter colour covers the upper 30 and the darker fill stays visible below.
        // The inner save and restore drop the clip before the outline is drawn.
        painter->setClipRect(QRectF(body.left(), body.top(), body.width(), body.height() * 0.6));
        painter->setBrush(look.upper_fill);
        painter->drawRoundedRect(body, DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
        painter->restore();
    }

    // Split from rect() and not from the inset body, because the labels were fitted to the same
    // areas.
    const QList<QRectF> areas = seat_areas(rect(), seat_count());
    if (look.names_visible) {
        for (int seat = 0; seat < seat_count(); ++seat) {
            if (desk_.seats[seat].blocked)
                draw_free_seat(painter, areas[seat], body, DESK_CORNER_RADIUS);
        }
        draw_seat_dividers(painter, areas);
    }

    painter->setBrush(Qt::NoBrush);
    if (look.glow) {
        painter->setPen(QPen(QColor(QStringLiteral("#80DEEA")), 3.0));
        painter->drawRoundedRect(body.adjusted(-1.0, -1.0, 1.0, 1.0), DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
    }
    painter->setPen(QPen(look.outline, look.outline_width));
    painter->drawRoundedRect(body, DESK_CORNER_RADIUS, DESK_CORNER_RADIUS);
    if (desk_.front)
        draw_front_marker(painter, rect());

    // While blinking the names stay hidden.
    if (look.names_visible) {
        painter->setPen(Qt::black);
        draw_seat_labels(painter, areas, labels_, label_font_);
    }
    painter->restore();
}

void DeskItem::change(const QString &step, const std::function<void()> &fn)
{
    if (canvas)
        canvas->record_change(step, fn);
    else
        fn();
}

void DeskItem::fill_context_menu(QMenu *menu)
{
    QAction *fixed = menu->addAction(QStringLiteral("Feste Plätze bearbeiten…"));
    // The menu is the context object, so the connections end with it. The lambdas keep a bare
    // pointer to the desk, which therefore has to outlive the menu.
    QObject::connect(fixed, &QAction::triggered, menu, [this] {
        if (canvas)
            canvas->edit_fixed_seats_for_desk(this);
    });
    if (seat_count() == 2) {
        QAction *neighbour = menu->addAction(QStringLiteral("Nebenplatz freilassen (2er-Tisch)"));
        QObject::connect(neighbour, &QAction::triggered, menu, [this] {
            change(QStringLiteral("Nebenplatz freilassen"), [this] { toggle_only_one_seat(); });
        });
    }
    QAction *blocked = menu->addAction(QStringLiteral("Plätze dauerhaft frei lassen…"));
    QObject::connect(blocked, &QAction::triggered, menu, [this] {
        if (canvas)
            canvas->edit_blocked_seats_for_desk(this);
    });
    QAction *front_desk = menu->addAction(QStringLiteral("Vorne-Tisch"));
    front_desk->setCheckable(true);
    front_desk->setChecked(front());
    front_desk->setToolTip(
        QStringLiteral("Kinder mit der Regel „braucht einen Vorne-Platz“ sitzen nur an Vorne-Tischen."));
    // The new state comes from front() when the change runs, not from the entry's tick.
    QObject::connect(front_desk, &QAction::triggered, menu,
                     [this] { change(QStringLiteral("Vorne-Tisch"), [this] { set_front(!front()); }); });
    QAction *clear = menu->addAction(QStringLiteral("Zufallszuweisungen für diesen Tisch löschen"));
    QObject::connect(clear, &QAction::triggered, menu,
                     [this] { change(QStringLiteral("Zufallszuweisungen löschen"), [this] { clear_assigned(); }); });
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("Tisch entfernen"));
    QObject::connect(remove, &QAction::triggered, menu, [this] {
        // The desk goes once its menu has closed: it must not be deleted
        // while its own event is still being handled.
        if (canvas)
            canvas->remove_desk_later(id);
    });
}

void DeskItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    QMenu menu;
    menu.setToolTipsVisible(true);
    fill_context_menu(&menu);
    // exec() returns only once the menu has closed, and the entries' handlers run inside it, so
    // the desk must still exist afterwards.
    menu.exec(event->screenPos());
    event->accept();
}

void DeskItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseDoubleClickEvent(event);
    // The legend promises the fixed-seat dialog on a double-click. It opens
    // once the button is up, so the desk does not stick to the mouse.
    open_fixed_on_release_ = event->button() == Qt::LeftButton;
}

void DeskItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    if (!open_fixed_on_release_)
        return;
    // Cleared before the editor is called, so a release handled during that call cannot ask for
    // the dialog a second time.
    open_fixed_on_release_ = false;
    if (canvas)
        canvas->edit_fixed_seats_for_desk(this);
}
