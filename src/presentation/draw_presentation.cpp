/*
 * Shows the drawn name and a counter line, either fixed through show_draw() or live while
 * following a DrawReveal. The reveal's signals change the name and the flickering state and ask
 * for a repaint; painting then takes its areas and text size from _layout(). The size shared by
 * flickering names is worked out on demand and kept until the window size or the reveal changes.
 */
#include "presentation/draw_presentation.h"

#include "tabs/random/draw_reveal.h"

#include <QPainter>
#include <limits>

DrawPresentation::DrawPresentation(QWidget *parent)
    : PresentationWindow(parent)
{}

// Measuring and drawing both use this font; if they differed, a name could outgrow the space found
// for it.
QFont DrawPresentation::_name_font() const
{
    QFont out = font();
    out.setBold(true);
    return out;
}

void DrawPresentation::show_draw(const QString &name, const QString &counter)
{
    // Without this, a reveal still running could overwrite the name set here with its next
    // flicker.
    if (reveal_)
        disconnect(reveal_, nullptr, this, nullptr);
    reveal_ = nullptr;
    flickering_ = false;
    name_ = name;
    counter_ = counter;
    update();
}

void DrawPresentation::follow(DrawReveal *reveal)
{
    // Also keeps following the same reveal twice from connecting its signals twice.
    if (reveal_)
        disconnect(reveal_, nullptr, this, nullptr);
    reveal_ = reveal;
    if (!reveal)
        return;
    flicker_names_ = reveal->candidates();
    // The chosen name takes part in finding the shared size even if it is not among the
    // candidates.
    flicker_names_.append(reveal->chosen());
    flicker_pixels_ = 0;
    // A reveal that has already finished is shown at once as a drawn name.
    flickering_ = !reveal->is_revealed();
    name_ = reveal->current_name();
    connect(reveal, &DrawReveal::flickered, this, [this](const QString &name) {
        name_ = name;
        update();
    });
    connect(reveal, &DrawReveal::revealed, this, [this](const QString &name) {
        flickering_ = false;
        name_ = name;
        update();
    });
    update();
}

// 0 means not yet worked out; the next _layout() with a flickering name measures again.
void DrawPresentation::size_changed() { flicker_pixels_ = 0; }

DrawPresentation::Layout DrawPresentation::_layout() const
{
    const PresentationFrame f = frame();
    Layout layout;
    const qreal counter_height = QFontMetricsF(at_pixels(font(), counter_pixels(height()))).lineSpacing() * 1.6;
    // The counter's strip is reserved even when the counter is empty, so the name does not move
    // when one appears.
    layout.counter_area = QRectF(f.content.left(), f.content.bottom() - counter_height, f.content.width(), counter_height);
    // A little air on both sides, so even the longest name does not touch the edges.
    const qreal air = f.content.width() * 0.03;
    layout.name_area = QRectF(f.content.left() + air, f.content.top(), f.content.width() - 2.0 * air,
                              std::max(0.0, f.content.height() - counter_height));
    if (name_.isEmpty())
        return layout;
    if (flickering_) {
        // The smallest fitting size wins: if three names fit at 120, 90 and 150 pixels, all
        // flicker at 90. Once revealed, the name is fitted alone and may grow.
        if (flicker_pixels_ == 0) {
            flicker_pixels_ = std::numeric_limits<int>::max();
            for (const QString &name : flicker_names_)
                flicker_pixels_ = std::min(
                    flicker_pixels_, fit_drawn_name(name, layout.name_area.size(), height(), _name_font()).pixel_size);
        }
        layout.name = wrap_text(name_, _name_font(), flicker_pixels_, layout.name_area.width());
    } else {
        layout.name = fit_drawn_name(name_, layout.name_area.size(), height(), _name_font());
    }
    return layout;
}

TextBlock DrawPresentation::name_block() const { return _layout().name; }

QRectF DrawPresentation::name_rect() const
{
    const Layout layout = _layout();
    QRectF rect(0, 0, layout.name.width, layout.name.height);
    rect.moveCenter(layout.name_area.center());
    return rect;
}

void DrawPresentation::paint_content(QPainter &painter, const QRectF &)
{
    const Layout layout = _layout();
    if (name_.isEmpty()) {
        paint_hint(painter, layout.name_area, NO_DRAW_HINT);
    } else {
        const QRectF rect = name_rect();
        painter.setPen(flickering_ ? presentation_colours::MUTED : presentation_colours::EMPHASIS);
        draw_block(painter, layout.name, _name_font(), QPointF(layout.name_area.left(), rect.top()),
                   layout.name_area.width(), true);
        if (!flickering_) {
            // A yellow stroke under the drawn name: the product's accent.
            const qreal thickness = std::max(4.0, height() / 90.0);
            const qreal stroke = std::min(rect.width(), layout.name_area.width() * 0.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(presentation_colours::ACCENT);
            painter.drawRoundedRect(QRectF(rect.center().x() - stroke / 2.0, rect.bottom() + thickness, stroke, thickness),
                                    thickness / 2.0, thickness / 2.0);
        }
    }
    if (!counter_.isEmpty()) {
        painter.setFont(at_pixels(font(), counter_pixels(height())));
        painter.setPen(presentation_colours::MUTED);
        painter.drawText(layout.counter_area, Qt::AlignCenter, counter_);
    }
}
