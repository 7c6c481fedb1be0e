#pragma once

#include "logic/code_point.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <set>
#include <utility>

// The seating plan as plain data, without widgets: what a desk item shows,
// what a plan file holds and what the random seating works on.

// One place to sit. Names are pupils' display names; empty means none.
struct Seat
{
    QString fixed_name;    // the pupil who always sits here
    QString assigned_name; // placed here by the last random seating
    bool blocked = false;  // the seat stays permanently free

    bool operator==(const Seat &other) const = default;
};

inline constexpr const char *DESK_KIND_SINGLE = "single";
inline constexpr const char *DESK_KIND_DOUBLE = "double";
inline constexpr const char *DESK_KIND_OTHER = "desk";

// Room of the editor in scene units, and the sizes the editor gives new desks.
inline constexpr qreal ROOM_WIDTH = 800.0;
inline constexpr qreal ROOM_HEIGHT = 450.0;
inline constexpr qreal SINGLE_DESK_WIDTH = 70.0;
inline constexpr qreal DOUBLE_DESK_WIDTH = 100.0;
inline constexpr qreal DESK_HEIGHT = 40.0;
inline constexpr qreal DEFAULT_DESK_WIDTH = 80.0;

// One desk. Seat 0 is the left seat, seat 1 the right one, in the desk's own
// unrotated coordinates. Position is the scene position of the body's
// top-left corner, the rotation turns clockwise about that corner, in
// degrees, and is never reduced to a range.
struct Desk
{
    QString kind = QString::fromLatin1(DESK_KIND_OTHER);
    QList<Seat> seats;
    QSizeF size{DEFAULT_DESK_WIDTH, DESK_HEIGHT};
    QPointF pos;
    qreal rotation = 0.0;
    bool only_one_seat = false; // "Nebenplatz freilassen" (double desks)
    bool front = false;         // "Vorne-Tisch": its seats are front seats

    int seat_count() const { return int(seats.size()); }
    bool has_seat(int index) const { return index >= 0 && index < seat_count(); }
    bool any_fixed() const;
    bool any_assigned() const;

    bool operator==(const Desk &other) const = default;
};

// A desk as the editor's buttons make it: kind, seats and size, unplaced.
Desk make_desk(const QString &kind, int seat_count, qreal width = DEFAULT_DESK_WIDTH, qreal height = DESK_HEIGHT);
Desk make_single_desk();
Desk make_double_desk();

// Two pupils who must not sit side by side, normalised (see normalize_pair).
using SeatPair = std::pair<QString, QString>;

struct SeatPairLess
{
    bool operator()(const SeatPair &a, const SeatPair &b) const;
};

// The forbidden-neighbour rules; iterating gives them in display order
// (by first name, then by second, by code point).
using ForbiddenPairs = std::set<SeatPair, SeatPairLess>;

struct NameLess
{
    bool operator()(const QString &a, const QString &b) const { return code_point_less(a, b); }
};

// Pupils who need a seat on a front desk ("Kind … braucht einen
// Vorne-Platz"), by display name, trimmed; by code point.
using FrontPupils = std::set<QString, NameLess>;

// Everything the editor holds: the desks in the editor's desk order (the
// desk added last first) and the rules.
struct SeatingPlan
{
    QList<Desk> desks;
    ForbiddenPairs forbidden_pairs;
    FrontPupils front_pupils;
};

// The one line a desk shows: per seat the fixed name, else the drawn name,
// nothing for a permanently free seat, " (allein)" after the name on a
// double desk whose neighbour seat stays free; joined by " | ", trimmed.
QString desk_label(const Desk &desk);

// Where the editor puts its next desk when `existing` desks are in the room.
// The first fourteen cascade from (20, 20) in steps of 30; every further
// fourteen start a new diagonal further right, so each new desk of the
// editor's sizes lies wholly inside the room.
QPointF default_desk_position(int existing);
