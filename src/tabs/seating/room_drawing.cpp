/*
 * Works out and paints the parts of a seating plan: the board bar, front markers, seat areas,
 * hatching for free seats, dividers and names. Names go through two stages: desk_seat_labels() has
 * fit_seat_label() pick the lines and a whole pixel size for each seat, and draw_seat_labels()
 * later paints that stored result without fitting again. Both stages must split the body with
 * seat_areas() and take off SEAT_PADDING alike, or text lands outside the space it was fitted to.
 * room_label_size() finds the smallest size the names of a room need.
 */
#include "tabs/seating/room_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// ---------------------------------------------------------------- the board

namespace {
constexpr qreal BOARD_WIDTH = 240.0;
constexpr qreal BOARD_HEIGHT = 16.0;
constexpr qreal BOARD_TOP_GAP = 2.0;
constexpr int BOARD_TEXT_PIXELS = 11;
const QColor BOARD_COLOUR(QStringLiteral("#35524a")); // a slate-green board
} // namespace

QRectF board_bar_rect(const QRectF &room)
{
    // A room from x 0 to 800 gives a bar from 280 to 520. The width is fixed, so in a room
    // narrower than 240 the bar sticks out on both sides.
    return QRectF(room.center().x() - BOARD_WIDTH / 2.0, room.top() + BOARD_TOP_GAP, BOARD_WIDTH, BOARD_HEIGHT);
}

void draw_board_bar(QPainter *painter, const QRectF &bar)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(BOARD_COLOUR);
    painter->drawRoundedRect(bar, 4.0, 4.0);
    QFont font = painter->font();
    font.setPixelSize(BOARD_TEXT_PIXELS);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(bar, Qt::AlignCenter, QString::fromUtf8(BOARD_TEXT));
    painter->restore();
}

// ---------------------------------------------------------------- front desks

QRectF front_marker_rect(const QRectF &body)
{
    // A body 100 wide gets the full 40, one 50 wide gets 30. DeskItem::boundingRect() uses this
    // same rectangle, so the marker stays within the item's bounds.
    const qreal width = std::min(40.0, body.width() * 0.6);
    return QRectF(body.center().x() - width / 2.0, body.top() - FRONT_MARKER_GAP - FRONT_MARKER_HEIGHT, width,
                  FRONT_MARKER_HEIGHT);
}

void draw_front_marker(QPainter *painter, const QRectF &body)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(BOARD_COLOUR);
    painter->drawRoundedRect(front_marker_rect(body), FRONT_MARKER_HEIGHT / 2.0, FRONT_MARKER_HEIGHT / 2.0);
    painter->restore();
}

// ---------------------------------------------------------------- names on desks

namespace {

struct Break
{
    QString first, second;
    bool after_comma = false;
};

// Where a name may go on to a second line: after ", ", at any other blank,
// after a hyphen inside a word.
QList<Break> line_breaks(const QString &text)
{
    // The loop bounds leave at least one character on each side. "Berg, Anna-Lena" gives "Berg,"
    // over "Anna-Lena", marked after_comma, and "Berg, Anna-" over "Lena": a blank is dropped at
    // the break, a hyphen stays.
    QList<Break> breaks;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == u' ') {
            const QString first = text.left(i).trimmed(), second = text.mid(i + 1).trimmed();
            if (!first.isEmpty() && !second.isEmpty())
                breaks.append({first, second, text[i - 1] == u','});
        } else if (text[i] == u'-' && text[i - 1] != u' ' && text[i + 1] != u' ') {
            breaks.append({text.left(i + 1), text.mid(i + 1), false});
        }
    }
    return breaks;
}

QFont sized(const QFont &font, qreal pixels)
{
    // setPixelSize() takes whole numbers above zero, hence the rounding and the lower limit of 1.
    QFont out = font;
    out.setPixelSize(std::max(1, int(std::lround(pixels))));
    return out;
}

// Of the breaks whose lines both fit `width`, the one after ", " (last name
// over first name), else the one with the narrowest longer line.
const Break *best_fitting_break(const QList<Break> &breaks, const QFontMetricsF &metrics, qreal width)
{
    // The result points into `breaks`, so the list must outlive it; null means that no break fits.
    // If the longer lines measure 60 and 45 and the width is 70, the second break is taken; on a
    // tie the first stays.
    const Break *best = nullptr;
    qreal best_width = 0.0;
    for (const Break &option : breaks) {
        const qreal wider = std::max(metrics.horizontalAdvance(option.first), metrics.horizontalAdvance(option.second));
        if (wider > width)
            continue;
        if (option.after_comma)
            return &option;
        if (!best || wider < best_width) {
            best = &option;
            best_width = wider;
        }
    }
    return best;
}

// The break after ", ": the beginnings of last and first name tell a child
// apart best. Without one, the break that loses the fewest characters when
// both lines are shortened to `width`.
const Break *best_shortened_break(const QList<Break> &breaks, const QFontMetricsF &metrics, qreal width)
{
    for (const Break &option : breaks) {
        if (option.after_comma)
            return &option;
    }
    // Starting at -1 lets the first break win even if nothing of it is kept, so the result is null
    // only for an empty list.
    const Break *best = nullptr;
    qsizetype best_kept = -1;
    for (const Break &option : breaks) {
        const qsizetype kept = metrics.elidedText(option.first, Qt::ElideRight, width).size() +
                               metrics.elidedText(option.second, Qt::ElideRight, width).size();
        if (kept > best_kept) {
            best = &option;
            best_kept = kept;
        }
    }
    return best;
}

} // namespace

qreal label_minimum_pixels(qreal points_per_unit)
{
    // A larger scale needs fewer pixels for the same size in points: at 2 points per unit the
    // result is half of LABEL_MIN_POINTS. Zero or less has no usable quotient and gives the fixed
    // minimum.
    if (points_per_unit <= 0.0)
        return LABEL_MIN_PIXELS;
    return LABEL_MIN_POINTS / points_per_unit;
}

SeatLabel fit_seat_label(const QString &text_in, const QSizeF &area, const QFont &font, qreal min_pixels,
                         qreal max_pixels)
{
    SeatLabel label;
    const QString text = text_in.trimmed();
    if (text.isEmpty())
        return label;
    const QList<Break> breaks = line_breaks(text);
    // Whole pixels; never smaller than asked for, nor larger than allowed.
    const qreal largest = std::max(std::floor(max_pixels + 1e-9), 1.0);
    // A range of 7.2 to 14 tries 14 down to 8. The 1e-9 keeps a computed 9.0000000001 at 9 instead
    // of 10. A minimum above the maximum is lowered to it, so the loop still runs once.
    const qreal smallest = std::min(std::max(std::ceil(min_pixels - 1e-9), 1.0), largest);
    // At each size one line is tried before two, so a larger name on two lines wins over a smaller
    // one on a single line.
    for (qreal size = largest; size >= smallest; size -= 1.0) {
        const QFontMetricsF metrics(sized(font, size));
        label.pixel_size = size;
        if (metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height()) {
            label.lines = QStringList{text};
            return label;
        }
        // Two lines need one line step plus one line height, say 14 + 13 = 27 units. If that is
        // too tall, only a smaller size can help.
        if (metrics.lineSpacing() + metrics.height() > area.height())
            continue;
        if (const Break *option = best_fitting_break(breaks, metrics, area.width())) {
            label.lines = QStringList{option->first, option->second};
            return label;
        }
    }

    // Too long even at the smallest size: shortened, on two lines where
    // the desk is tall enough for them.
    label.pixel_size = smallest;
    // A name can also get here because it is too tall, not too wide. It then comes out whole with
    // shortened still false, and draw_seat_labels() clips it.
    const QFontMetricsF metrics(sized(font, smallest));
    const bool two_lines = metrics.lineSpacing() + metrics.height() <= area.height();
    const Break *option = two_lines ? best_shortened_break(breaks, metrics, area.width()) : nullptr;
    const QStringList whole = option ? QStringList{option->first, option->second} : QStringList{text};
    for (const QString &line : whole) {
        QString shown = metrics.elidedText(line, Qt::ElideRight, area.width());
        if (shown.isEmpty())
            shown = QStringLiteral("…");
        label.shortened = label.shortened || shown != line;
        label.lines.append(shown);
    }
    return label;
}

QList<QRectF> seat_areas(const QRectF &body, int seat_count)
{
    QList<QRectF> areas;
    if (seat_count <= 0)
        return areas;
    // The early return keeps a count of 0 out of this division. A body 120 wide with two seats
    // gives 0 to 60 and 60 to 120.
    const qreal width = body.width() / seat_count;
    for (int seat = 0; seat < seat_count; ++seat)
        areas.append(QRectF(body.left() + width * seat, body.top(), width, body.height()));
    return areas;
}

QList<SeatLabel> desk_seat_labels(const Desk &desk, const QRectF &body, const QFont &font, qreal min_pixels,
                                  qreal max_pixels)
{
    QList<SeatLabel> labels;
    const QList<QRectF> areas = seat_areas(body, desk.seat_count());
    // Each seat gets an entry, even an empty one, so that list positions match seat numbers. A
    // free seat hides its names, and a fixed name hides a drawn one.
    for (int seat = 0; seat < desk.seat_count(); ++seat) {
        const Seat &state = desk.seats[seat];
        const QString name = state.blocked                ? QString()
                             : state.fixed_name.isEmpty() ? state.assigned_name
                                                          : state.fixed_name;
        const QSizeF room = areas[seat].adjusted(SEAT_PADDING, SEAT_PADDING, -SEAT_PADDING, -SEAT_PADDING).size();
        SeatLabel label;
        // The purple outline already says "allein"; the word is added only
        // where it costs the name nothing.
        if (desk.only_one_seat && desk.seat_count() == 2 && !name.trimmed().isEmpty())
            label = fit_seat_label(name + QStringLiteral(" (allein)"), room, font, min_pixels, max_pixels);
        // Taken both when the addition was not tried and when it would have cut the text.
        if (label.lines.isEmpty() || label.shortened)
            label = fit_seat_label(name, room, font, min_pixels, max_pixels);
        labels.append(label);
    }
    return labels;
}

qreal room_label_size(const QList<Desk> &desks, const QFont &font, qreal min_pixels)
{
    // The smallest size among the names counts: fits of 14, 11 and 9 give 9. Empty seats are
    // passed over, and a room without names gets LABEL_MAX_PIXELS.
    qreal size = LABEL_MAX_PIXELS;
    for (const Desk &desk : desks) {
        for (const SeatLabel &label : desk_seat_labels(desk, QRectF(QPointF(), desk.size), font, min_pixels)) {
            if (!label.lines.isEmpty())
                size = std::min(size, label.pixel_size);
        }
    }
    return std::max(size, std::min(std::ceil(min_pixels - 1e-9), LABEL_MAX_PIXELS));
}

void draw_seat_labels(QPainter *painter, const QList<QRectF> &areas, const QList<SeatLabel> &labels, const QFont &font)
{
    for (qsizetype seat = 0; seat < areas.size() && seat < labels.size(); ++seat) {
        const SeatLabel &label = labels[seat];
        if (label.lines.isEmpty())
            continue;
        painter->save();
        const QRectF area = areas[seat].adjusted(SEAT_PADDING, SEAT_PADDING, -SEAT_PADDING, -SEAT_PADDING);
        const QFont shown = sized(font, label.pixel_size);
        const QFontMetricsF metrics(shown);
        painter->setFont(shown);
        // Never past the seat's edges, whatever the device's glyphs do.
        painter->setClipRect(areas[seat], Qt::IntersectClip);
        // The lines are centred as one block: with a height of 13 and a step of 14 two lines take
        // 27, so in an area 50 high they start 11.5 below its top.
        const qreal height = metrics.height() + metrics.lineSpacing() * (label.lines.size() - 1);
        qreal top = area.top() + (area.height() - height) / 2.0;
        for (const QString &line : label.lines) {
            painter->drawText(QRectF(area.left(), top, area.width(), metrics.height()),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
            top += metrics.lineSpacing();
        }
        painter->restore();
    }
}

void draw_free_seat(QPainter *painter, const QRectF &area, const QRectF &body, qreal corner_radius)
{
    painter->save();
    QPainterPath rounded;
    rounded.addRoundedRect(body, corner_radius, corner_radius);
    QPainterPath part;
    part.addRect(area);
    // The clip is the seat's column cut by the rounded body, so the lines stay out of the
    // neighbour's seat and off the corners.
    painter->setClipPath(rounded.intersected(part), Qt::IntersectClip);
    painter->setPen(QPen(QColor(QStringLiteral("#9e9e9e")), 1.2));
    // The lines climb at 45 degrees, so they start one height left of the area. For one from 0 to
    // 60 and 50 high, x runs from -50 to 55; starting at 0 would leave the upper left bare.
    constexpr qreal SPACING = 7.0;
    // Lines from bottom-left to top-right across the seat's part.
    for (qreal x = area.left() - area.height(); x < area.right(); x += SPACING)
        painter->drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
    painter->restore();
}

void draw_seat_dividers(QPainter *painter, const QList<QRectF> &areas)
{
    if (areas.size() < 2)
        return;
    painter->save();
    QPen pen(QColor(0, 0, 0, 70), 1.0, Qt::DashLine);
    painter->setPen(pen);
    // Starts at the second seat, since a divider stands on the left edge of each seat but the
    // first.
    for (qsizetype seat = 1; seat < areas.size(); ++seat) {
        const qreal x = areas[seat].left();
        painter->drawLine(QPointF(x, areas[seat].top() + 6.0), QPointF(x, areas[seat].bottom() - 6.0));
    }
    painter->restore();
}

QString desk_tooltip(const Desk &desk)
{
    QStringList lines;
    // The order of the tests matches desk_seat_labels(), so tooltip and desk agree on who sits
    // here. Names go in whole and unescaped; a caller that shows rich text has to escape them.
    for (int seat = 0; seat < desk.seat_count(); ++seat) {
        const QString place = desk.seat_count() == 1 ? QStringLiteral("Platz")
                              : desk.seat_count() == 2
                                  ? (seat == 0 ? QStringLiteral("Linker Platz") : QStringLiteral("Rechter Platz"))
                                  : QStringLiteral("Platz %1").arg(seat + 1);
        const Seat &state = desk.seats[seat];
        QString what;
        if (state.blocked)
            what = QStringLiteral("bleibt dauerhaft frei");
        else if (!state.fixed_name.isEmpty())
            what = state.fixed_name + QStringLiteral(" (fester Platz)");
        else if (!state.assigned_name.isEmpty())
            what = state.assigned_name;
        else
            what = QStringLiteral("frei");
        lines << place + QStringLiteral(": ") + what;
    }
    if (desk.only_one_seat && desk.seat_count() == 2)
        lines << QStringLiteral("„Nebenplatz freilassen“ ist eingeschaltet.");
    if (desk.front)
        lines << QStringLiteral("Vorne-Tisch");
    return lines.join(u'\n');
}
