#pragma once

#include "tabs/seating/seating_plan.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <compare>
#include <map>
#include <random>

// The random seating as plain functions: which seats take part, the rule
// check, the greedy pass and the search (seat_search.h) that seats
// everybody when a seating exists. No widgets; the generator is a
// parameter, so a fixed seed gives a fixed result.

using SeatingRng = std::mt19937_64;

// A generator for one draw, seeded with 16 bytes from the operating
// system's random source.
SeatingRng new_seating_generator();

// "1 Kind" or "{n} Kinder": counts of children in the reports.
QString children_text(int count);

// One place to sit: index into the desk list and seat index on that desk.
struct SeatRef
{
    int desk = 0;
    int seat = 0;
    friend auto operator<=>(const SeatRef &, const SeatRef &) = default;
};

// Seat -> display name: the fixed names and the names drawn so far.
using SeatAssignment = std::map<SeatRef, QString>;

// The seats a draw fills, desk by desk in desk order, each desk's seats in
// index order: seats without a fixed name, on a double desk with
// "Nebenplatz freilassen" only the first and only while no seat of it is
// fixed, never a permanently free seat.
QList<SeatRef> free_seats(const QList<Desk> &desks);

// Every seat with a fixed name, mapped to that name.
SeatAssignment fixed_assignment(const QList<Desk> &desks);

// Whether `name` may take `seat`: no entry of `assignment` on the same desk
// at a seat index one apart holds a name it must not sit beside. Only the
// seats of one desk are neighbours.
bool can_assign_name(const QString &name, const SeatRef &seat, const SeatAssignment &assignment,
                     const ForbiddenPairs &rules);

// What the draw honours besides the seats themselves. Fixed pupils are
// exempt from all of it: two fixed pupils may sit side by side, and a fixed
// pupil needs no front seat.
struct DrawRules
{
    // Never broken: these never sit side by side on one desk.
    ForbiddenPairs forbidden;
    // Never broken: these sit only on seats of front desks.
    FrontPupils front;
    // "Neue Nachbarn": pairs who sat side by side in the last seating. They
    // are kept apart wherever everybody can still be seated; this is the
    // first rule given up, as little as possible.
    ForbiddenPairs previous_neighbours;
};

// The pairs who sit side by side in a room: per desk, two neighbouring
// seats that both show a name (fixed or drawn), normalised.
ForbiddenPairs neighbours_in(const QList<Desk> &desks);

// The seats a draw may give a pupil who needs a front seat: the free seats
// of front desks.
int free_front_seats(const QList<Desk> &desks);

enum class DrawOutcome {
    Drawn,       // reveal the result
    NoDesks,     // "Keine Tische"
    NoSeats,     // "Keine Sitzplätze"
    AllFixed,    // "Keine freien Schüler": drawn names are cleared
    NoFreeSeats, // "Keine freien Plätze": drawn names stay
};

// One name to show during the reveal.
struct RevealStep
{
    SeatRef seat;
    QString name;
    bool operator==(const RevealStep &other) const = default;
};

// How far the search got, for the report and the benchmark.
struct SearchStats
{
    bool ran = false;       // the greedy pass did not seat as many as there are seats and pupils
    bool bound_hit = false; // the search gave up; the best seating found stands
    long long work = 0;     // seat checks spent
};

struct SeatingDraw
{
    DrawOutcome outcome = DrawOutcome::Drawn;
    // Fixed and drawn names by seat.
    SeatAssignment assignment;
    // The drawn seats in desk order, left seat before right seat.
    QList<RevealStep> steps;
    // Display names left without a seat, in class order.
    QStringList unseated;
    // German lines for the teacher: who was left out and why. Empty when
    // everybody has a seat.
    QString unseated_details;
    // Previous neighbours who sit side by side again because no seating
    // with fewer of them seats as many children; by code point.
    QList<SeatPair> repeated_neighbours;
    // One line each: "Ben und Lea sitzen wieder nebeneinander, weil es nicht
    // anders ging." Empty when every pair is new.
    QString neighbours_details;
    SearchStats search;
};

// Steps the search may spend before it gives up (a step tests one pupil
// against one seat, or one pair of pupils while bounding). A guard only:
// the benchmark (bench/seating) shows how far from it real classes stay.
inline constexpr long long SEARCH_WORK_BOUND = 20'000'000;

struct DrawOptions
{
    bool search = true; // false: the greedy pass alone (benchmark)
    long long work_bound = SEARCH_WORK_BOUND;
};

// The complete draw. `pupils` are the display names of the class's pupils
// in class order, one per pupil; pupils are told apart by position, so two
// pupils may share a name. A fixed name fixes the last pupil of that name.
// The pool and the free seats are shuffled, then the greedy pass picks for
// each seat uniformly among the names that pass every rule; when that
// leaves pupils out although seats stay empty, a randomised search looks
// for the seating that seats the most pupils and, among those, puts the
// fewest previous neighbours side by side again.
SeatingDraw draw_seating(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pupils, SeatingRng &rng,
                         const DrawOptions &options = {});
// The same with forbidden neighbours as the only rules.
SeatingDraw draw_seating(const QList<Desk> &desks, const ForbiddenPairs &rules, const QStringList &pupils,
                         SeatingRng &rng, const DrawOptions &options = {});
