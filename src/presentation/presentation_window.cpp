/*
 * Puts a tool's result full screen, keeps it on the right screen and paints what all presentations
 * share. present() remembers the main window and calls _place(), which runs again when a screen
 * appears or the main window changes screen. _place() records in shared_ whether both windows are
 * on one screen, and that decides who gets the keyboard and whether a lost screen closes the
 * window. Painting runs from paintEvent() to the tool's paint_content(), with frame() recomputed
 * from the current size. Keys either close the window or become advance_requested().
 */
#include "presentation/presentation_window.h"

#include "presentation/screen_placement.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

PresentationWindow::PresentationWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Every close(), whether from a key, the button or a lost screen, also deletes the window, so
    // a pointer kept elsewhere must cope with that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Tafelmond – Vollbild"));
    // paintEvent() fills the whole rectangle itself, so Qt need not paint a background first.
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);

    close_button = new QPushButton(QStringLiteral("Schließen"), this);
    // Never the focus: Space and Enter belong to the tool, not to this button.
    close_button->setFocusPolicy(Qt::NoFocus);
    close_button->setCursor(Qt::PointingHandCursor);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);

    // Placing waits for the event loop instead of running inside the signal, so Qt is done
    // announcing the screen. With `this` as context, a timer still pending when the window is
    // deleted does nothing.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { QTimer::singleShot(0, this, &PresentationWindow::_place); });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &PresentationWindow::_on_screen_removed);
}

QScreen *PresentationWindow::presentation_screen_now() const { return screen_; }

void PresentationWindow::set_heading(const QString &text)
{
    if (text == heading_)
        return;
    heading_ = text;
    update();
}

void PresentationWindow::present(QWidget *main_window)
{
    main_window_ = main_window;
    _follow_main_window_screen();
    _place();
}

void PresentationWindow::_follow_main_window_screen()
{
    // Dropping the old connection first keeps a second present() from causing two placements per
    // move. windowHandle() is null until the main window has a native window; until then its moves
    // between screens cannot be followed.
    disconnect(main_screen_changed_);
    if (!main_window_ || !main_window_->windowHandle())
        return;
    // The teacher may drag the main window onto the projector's screen.
    main_screen_changed_ = connect(main_window_->windowHandle(), &QWindow::screenChanged, this,
                                   [this] { QTimer::singleShot(0, this, &PresentationWindow::_place); });
}

void PresentationWindow::_place()
{
    // With the main window on screen A and a second screen B, the target is B and shared_ is
    // false. Drag the main window to B and the target becomes A, because B now holds it.
    QScreen *main_screen = main_window_ ? main_window_->screen() : QGuiApplication::primaryScreen();
    QScreen *target = presentation_screen(QGuiApplication::screens(), main_screen, screen_);
    if (!target) {
        close();
        return;
    }
    // Read before the window is moved or its state changed; the end of this method needs to know
    // whether it had the keyboard until now.
    const bool was_active = isVisible() && isActiveWindow();
    shared_ = target == main_screen;
    if (target != screen_) {
        // Otherwise a resolution change on the screen just left would pull the window back there.
        disconnect(screen_geometry_);
        screen_ = target;
        screen_geometry_ = connect(target, &QScreen::geometryChanged, this, [this](const QRect &area) {
            if (isVisible())
                setGeometry(area);
        });
    }
    // Beside the main window it must not take the keyboard from the teacher.
    setAttribute(Qt::WA_ShowWithoutActivating, !shared_);

    const bool shown = isVisible();
    // A window already full screen leaves that state for the move and takes it again once it has
    // the new geometry.
    if (shown)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    setScreen(target);
    setGeometry(target->geometry());
    // Not showFullScreen(): that would also activate the window.
    setWindowState(windowState() | Qt::WindowFullScreen);
    // Only the first placement shows the window; WA_ShowWithoutActivating has to be set by then,
    // as it takes effect on showing.
    if (!shown)
        show();
    if (shared_) {
        raise();
        activateWindow();
    } else if (was_active && main_window_) {
        // It moved off the main window's screen: the teacher gets the keys back.
        main_window_->activateWindow();
    }
}

void PresentationWindow::_on_screen_removed(QScreen *gone)
{
    // If shared_ is true, the lost screen held the main window too, so the presentation is placed
    // anew instead of closed.
    if (gone == screen_.data() && !shared_) {
        // The projector was unplugged: nobody sees the presentation any more.
        close();
        return;
    }
    // Once the screens are settled: the main window may have moved here.
    QTimer::singleShot(0, this, &PresentationWindow::_place);
}

PresentationFrame PresentationWindow::frame() const { return presentation_frame(size()); }

void PresentationWindow::resizeEvent(QResizeEvent *event)
{
    // The button scales with the window: at a height of 1080 its font is 21 pixels, its padding 7
    // by 15. The style has to be set before adjustSize(), and the size known before move(), which
    // aligns the right edge with the margin.
    QWidget::resizeEvent(event);
    const PresentationFrame f = frame();
    // Small, for the teacher; large enough to hit on a touch board.
    close_button->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; padding: %2px %3px; color: #374151; "
                                               "background-color: #ffffff; border: 1px solid #d1d5db; "
                                               "border-radius: %2px; } "
                                               "QPushButton:hover { background-color: #f3f4f6; }")
                                    .arg(std::max(12, height() / 50))
                                    .arg(std::max(4, height() / 150))
                                    .arg(std::max(10, height() / 70)));
    close_button->adjustSize();
    close_button->move(width() - f.margin - close_button->width(),
                       int(f.heading.center().y() - close_button->height() / 2.0));
    size_changed();
    update();
}

void PresentationWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(rect(), presentation_colours::GROUND);

    const PresentationFrame f = frame();
    if (!heading_.isEmpty()) {
        // The heading on a yellow badge, shortened only if it would run
        // under the close button: it names the tool, it is not a name to read.
        const QFont font = at_pixels(this->font(), f.heading_pixels);
        const QFontMetricsF metrics(font);
        // Only the text is held to `room`; the badge adds 0.6 of the heading size on both sides,
        // so 30 pixel type makes it 36 pixels wider than its text. In a very narrow window `room`
        // can turn negative, hence the lower bound of 0.
        const qreal room = f.heading.width() - close_button->width() - 3.0 * f.margin;
        const QString text = metrics.elidedText(heading_, Qt::ElideRight, std::max(room, 0.0));
        const qreal pad = f.heading_pixels * 0.6;
        const QRectF badge(f.heading.left(), f.heading.top(), metrics.horizontalAdvance(text) + 2.0 * pad,
                           f.heading.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(presentation_colours::ACCENT);
        painter.drawRoundedRect(badge, badge.height() / 4.0, badge.height() / 4.0);
        painter.setFont(font);
        painter.setPen(presentation_colours::TEXT);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    // The painter arrives with the pen, brush and font the heading left behind, so paint_content()
    // has to set its own.
    paint_content(painter, f.content);
}

void PresentationWindow::draw_block(QPainter &painter, const TextBlock &block, const QFont &font,
                                    const QPointF &top_left, qreal width, bool centred)
{
    const QFont sized = at_pixels(font, block.pixel_size);
    const QFontMetricsF metrics(sized);
    painter.setFont(sized);
    qreal top = top_left.y();
    for (qsizetype i = 0; i < block.lines.size(); ++i) {
        const QString &line = block.lines.at(i);
        const qreal advance = metrics.horizontalAdvance(line);
        const qreal left = centred ? top_left.x() + (width - advance) / 2.0 : top_left.x() + (i > 0 ? block.indent : 0.0);
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
}

void PresentationWindow::paint_hint(QPainter &painter, const QRectF &content, const QString &text) const
{
    const TextBlock block = wrap_text(text, font(), hint_pixels(height()), content.width(), Wrap::Words);
    painter.setPen(presentation_colours::MUTED);
    draw_block(painter, block, font(), QPointF(content.left(), content.center().y() - block.height / 2.0),
               content.width(), true);
}

void PresentationWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F11:
        close();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Repeats from a held key are swallowed, so one press asks for one result.
        if (!event->isAutoRepeat())
            emit advance_requested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PresentationWindow::closeEvent(QCloseEvent *event)
{
    // Sent while the window still exists, so receivers may still use it.
    emit closed();
    QWidget::closeEvent(event);
}
