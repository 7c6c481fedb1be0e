#pragma once

#include <QGraphicsView>

// The seating editor's drawing area: shows the room as a white floor on a
// grey surround (the view's background, not a scene item, so it is never
// printed), keeps the whole room in sight when it changes size, and lets
// the Delete key remove the selected desks.
class RoomView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit RoomView(QGraphicsScene *scene, QWidget *parent = nullptr);

signals:
    void delete_requested();
    void resized();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
