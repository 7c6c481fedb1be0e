#pragma once

#include "tabs/seating/seating_plan.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// How the room is drawn, wherever it is shown: the editor's view, the plan
// PDF, and any later view of the same room. Sizes are scene units; the
// painter's transform maps them onto the device.

// ---------------------------------------------------------------- the board

inline constexpr const char *BOARD_TEXT = "Tafel";
// The bar marking the front of the room: centred at the top of the room,
// inside it, above the row where new desks start.
QRectF board_bar_rect(const QRectF &room);
// Draws the bar with "Tafel" in it.
void draw_board_bar(QPainter *painter, const QRectF &bar);

// ---------------------------------------------------------------- front desks

// A front desk ("Vorne-Tisch") carries a short bar in the board's colour
// just above the middle of its top edge, in the desk's own coordinates:
// the side that faces the board.
inline constexpr qreal FRONT_MARKER_HEIGHT = 5.0;
inline constexpr qreal FRONT_MARKER_GAP = 2.0; // between the bar and the desk
QRectF front_marker_rect(const QRectF &body);
void draw_front_marker(QPainter *painter, const QRectF &body);

// ---------------------------------------------------------------- names on desks

// Label sizes in scene units (pixels at 100 % zoom), in whole pixels. The
// smallest size follows what the room is shown at: never below 8 pt on the
// screen at the editor's zoom, nor on paper. Without a known zoom it is
// LABEL_MIN_PIXELS. All names of a room are drawn at one size
// (room_label_size), so the plan reads evenly.
inline constexpr qreal LABEL_MAX_PIXELS = 15.0;
inline constexpr qreal LABEL_MIN_PIXELS = 12.0;
inline constexpr qreal LABEL_MIN_POINTS = 8.0;
// The smallest label size, in scene units, when one scene unit is shown
// `points_per_unit` points large.
qreal label_minimum_pixels(qreal points_per_unit);
// Room between a seat's edges and its name.
inline constexpr qreal SEAT_PADDING = 3.0;

// A seat's name as drawn: one or two lines at one size.
struct SeatLabel
{
    QStringList lines;      // empty when the seat shows no name
    qreal pixel_size = 0.0; // font size in scene units
    bool shortened = false; // a line ends in "…": the whole name is in the tooltip

    bool operator==(const SeatLabel &other) const = default;
};

// Fits `text` into `area`: the largest whole size from `max_pixels` down to
// `min_pixels` (rounded up) at which it stands on one line, or on two lines
// broken after ", ", at a blank or after a hyphen. A text that fits in
// neither way at the smallest size is drawn at that size on the best two
// lines (last name over first name), each shortened with "…" where it is
// too wide. `font` gives the family; its size does not matter.
SeatLabel fit_seat_label(const QString &text, const QSizeF &area, const QFont &font,
                         qreal min_pixels = LABEL_MIN_PIXELS, qreal max_pixels = LABEL_MAX_PIXELS);

// The part of a desk body that belongs to each seat: the body split evenly
// from left to right, seat 0 first.
QList<QRectF> seat_areas(const QRectF &body, int seat_count);

// What each seat of a desk shows: the fixed name, else the drawn name,
// nothing for a permanently free seat. With "Nebenplatz freilassen" a
// named seat adds " (allein)" when that still fits without shortening.
QList<SeatLabel> desk_seat_labels(const Desk &desk, const QRectF &body, const QFont &font,
                                  qreal min_pixels = LABEL_MIN_PIXELS, qreal max_pixels = LABEL_MAX_PIXELS);

// The one size for every name in a room: the largest whole size, down to
// `min_pixels`, at which every name stands whole. A name too long even at
// the smallest size keeps the room at the smallest, and is shortened.
qreal room_label_size(const QList<Desk> &desks, const QFont &font, qreal min_pixels);

// Draws the seats' names, each centred in its seat's area.
void draw_seat_labels(QPainter *painter, const QList<QRectF> &areas, const QList<SeatLabel> &labels, const QFont &font);
// Marks a permanently free seat: its part of the body hatched.
void draw_free_seat(QPainter *painter, const QRectF &area, const QRectF &body, qreal corner_radius);
// The thin line between two seats of one desk.
void draw_seat_dividers(QPainter *painter, const QList<QRectF> &areas);

// The desk's tooltip: every seat with its whole name and its state, one
// line each (plain text).
QString desk_tooltip(const Desk &desk);
