/*
 * Builds desks of the editor's standard sizes, answers questions about their seats, and works out
 * the label and starting position of a desk. The functions work on plain values and share no
 * state. SeatPairLess gives the forbidden-pair set its order.
 */
#include "tabs/seating/seating_plan.h"

#include <algorithm>
#include <cmath>

bool Desk::any_fixed() const
{
    return std::any_of(seats.begin(), seats.end(), [](const Seat &seat) { return !seat.fixed_name.isEmpty(); });
}

bool Desk::any_assigned() const
{
    return std::any_of(seats.begin(), seats.end(), [](const Seat &seat) { return !seat.assigned_name.isEmpty(); });
}

Desk make_desk(const QString &kind, int seat_count, qreal width, qreal height)
{
    Desk desk;
    desk.kind = kind;
    // A negative count becomes zero, giving a desk without seats.
    desk.seats.resize(std::max(seat_count, 0));
    desk.size = QSizeF(width, height);
    return desk;
}

Desk make_single_desk()
{
    return make_desk(QString::fromLatin1(DESK_KIND_SINGLE), 1, SINGLE_DESK_WIDTH, DESK_HEIGHT);
}

Desk make_double_desk()
{
    return make_desk(QString::fromLatin1(DESK_KIND_DOUBLE), 2, DOUBLE_DESK_WIDTH, DESK_HEIGHT);
}

bool SeatPairLess::operator()(const SeatPair &a, const SeatPair &b) const
{
    if (a.first != b.first)
        return code_point_less(a.first, b.first);
    return code_point_less(a.second, b.second);
}

// An empty seat still contributes its part, so the separator shows which side is taken: "Anna" on
// the left gives "Anna |", on the right "| Anna".
QString desk_label(const Desk &desk)
{
    QStringList parts;
    for (const Seat &seat : desk.seats) {
        QString text;
        if (!seat.blocked)
            text = seat.fixed_name.isEmpty() ? seat.assigned_name : seat.fixed_name;
        if (desk.only_one_seat && desk.seat_count() == 2 && !text.isEmpty())
            text += QStringLiteral(" (allein)");
        parts.append(text);
    }
    return parts.join(QStringLiteral(" | ")).trimmed();
}

QPointF default_desk_position(int existing)
{
    constexpr int PER_DIAGONAL = 14;
    constexpr qreal START = 20.0, STEP = 30.0;
    // Room left for shifting a diagonal right: the widest new desk at the end
    // of a diagonal must still end inside the room.
    constexpr qreal SHIFT_STEP = 140.0;
    constexpr qreal SHIFT_LIMIT = ROOM_WIDTH - START - STEP * (PER_DIAGONAL - 1) - DOUBLE_DESK_WIDTH; // 290
    const int n = std::max(existing, 0);
    const int step = n % PER_DIAGONAL;
    const int diagonal = n / PER_DIAGONAL;
    // The remainder stays below 290, so diagonals wrap instead of leaving the room. With 42 desks,
    // the diagonal is 3, 420 wraps to 130, and the desk lands at (150, 20).
    const qreal shift = std::fmod(SHIFT_STEP * diagonal, SHIFT_LIMIT);
    return QPointF(START + STEP * step + shift, START + STEP * step);
}
