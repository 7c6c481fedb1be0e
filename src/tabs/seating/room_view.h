#pragma once

#include <QGraphicsView>

// The seating editor's drawing area: shows the room as a white floor on a
// grey surround with the board ("Tafel") at its top (the view's background,
// not scene items), keeps the whole room in sight when it changes size, and
// lets the Delete key remove the selected desks.
class RoomView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit RoomView(QGraphicsScene *scene, QWidget *parent = nullptr);

signals:
    void delete_requested();
    void resized();
    // A press of the left button in the room, and its release, told before
    // the desks handle them: what moved in between is one step.
    void drag_started();
    void drag_finished();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
