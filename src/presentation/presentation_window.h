#pragma once

#include "presentation/presentation_layout.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QPainter;
class QPushButton;
class QScreen;

// Colours of every presentation: dark text on a light ground, the product's
// yellow only as an accent.
namespace presentation_colours {
inline const QColor GROUND(0xff, 0xff, 0xff);
inline const QColor TEXT(0x11, 0x18, 0x27);
inline const QColor MUTED(0x4b, 0x55, 0x63);
inline const QColor EMPHASIS(0x0a, 0x3d, 0x91);
inline const QColor ACCENT(0xff, 0xeb, 0x96);
inline const QColor CARD(0xf9, 0xfa, 0xfb);
inline const QColor LINE(0xd1, 0xd5, 0xdb);
} // namespace presentation_colours

// A tool's result, full screen, for the class to read: on the screen that
// does not hold the main window (the projector), leaving the main window
// active so the teacher works on; with one screen over the main window,
// active itself. It follows screens that come and go: a projector plugged in
// takes it over, a projector unplugged under it closes it, and it never
// stays on a screen that is gone.
//
// Esc, F11 or "Schließen" in the corner close it; the window is deleted
// when closed. A tool draws its content into the frame's content area.
class PresentationWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PresentationWindow(QWidget *parent = nullptr);

    // The small line at the top: the tool and the class (plain text).
    void set_heading(const QString &text);
    QString heading() const { return heading_; }

    // Shows the window full screen where it belongs beside `main_window`,
    // and stays with it when screens change.
    void present(QWidget *main_window);
    // The screen it was put on, and whether the main window is on it too.
    QScreen *presentation_screen_now() const;
    bool shares_screen_with_main_window() const { return shared_; }

    QPushButton *close_button = nullptr;

signals:
    void closed();
    // Space or Enter: the tool's next result (the draw: "Noch ein Kind";
    // new groups; a new seating).
    void advance_requested();

protected:
    PresentationFrame frame() const;
    // Draws the tool's content into `content`; the ground and the heading
    // are drawn already.
    virtual void paint_content(QPainter &painter, const QRectF &content) = 0;
    // The window's size changed: a tool drops what it laid out for the old one.
    virtual void size_changed() {}
    // Draws `block` line by line from `top_left`, each line left-aligned
    // (continuation lines at the block's indent) or centred in `width`.
    static void draw_block(QPainter &painter, const TextBlock &block, const QFont &font, const QPointF &top_left,
                           qreal width, bool centred = false);
    // A calm line in the middle of `content`, for a tool without a result.
    void paint_hint(QPainter &painter, const QRectF &content, const QString &text) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Puts the window on its screen (again), full screen.
    void _place();
    void _follow_main_window_screen();
    void _on_screen_removed(QScreen *screen);

    QString heading_;
    QPointer<QWidget> main_window_;
    QPointer<QScreen> screen_;
    bool shared_ = false;
    QMetaObject::Connection screen_geometry_;
    QMetaObject::Connection main_screen_changed_;
};
