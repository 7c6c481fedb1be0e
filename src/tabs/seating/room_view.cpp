/*
 * Paints the room behind the desks and turns key, mouse and resize events into signals. The view
 * changes no desks itself: it emits a signal, and whoever is connected acts on it. Apart from a
 * plain Delete or Backspace, the events handled here also go on to QGraphicsView, which does the
 * selecting and dragging.
 */
#include "tabs/seating/room_view.h"

#include "tabs/seating/room_drawing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

RoomView::RoomView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{}

void RoomView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(QStringLiteral("#dfe3e8")));
    const QRectF room = sceneRect();
    // Without a scene rectangle only the grey surround is painted.
    if (room.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(room, Qt::white);
    QPen border(QColor(QStringLiteral("#9aa3ad")));
    // A cosmetic pen keeps its width in device pixels, so the border does not thicken with the
    // zoom.
    border.setCosmetic(true);
    painter->setPen(border);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(room);
    painter->restore();
    draw_board_bar(painter, board_bar_rect(room));
}

void RoomView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && event->modifiers() == Qt::NoModifier) {
        emit delete_requested();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void RoomView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    emit resized();
}

void RoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit drag_started();
    QGraphicsView::mousePressEvent(event);
}

void RoomView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit drag_finished();
    QGraphicsView::mouseReleaseEvent(event);
}
