/*
 * Puts the random seating draw to the test: which seats take part, which rules a seating keeps,
 * whom it leaves out and what the German report says about it. Helpers in the unnamed namespace
 * build desks, pupils and rules, run one draw from a given seed and hand the result to
 * check_sound, which stops the run on a broken rule. Three slow but plain counterparts,
 * most_seatable, best_by_trying_all and plain_greedy, give the answer to compare with on small or
 * random rooms. Seeds are written into the tests, so a failing case can be run again.
 */
#include "tabs/seating/seat_assignment.h"
#include "tabs/seating/seat_rules.h"

#include <QSet>
#include <QtTest>
#include <algorithm>
#include <functional>

// QSet<SeatRef> finds this function through the namespace of SeatRef, so it has to stand outside
// the unnamed namespace below; moved in there it would no longer be found. It mixes desk and seat
// number, the two values that tell one seat from another.
inline size_t qHash(const SeatRef &seat, size_t seed = 0)
{
    return qHashMulti(seed, seat.desk, seat.seat);
}

namespace {

Desk single()
{
    return make_single_desk();
}

// An empty name leaves that seat open to the draw, a non-empty one fixes a pupil there. twin("",
// "Zoe") is thus a desk with a free left seat and Zoe fixed on the right.
Desk twin(const char *left = "", const char *right = "")
{
    Desk desk = make_double_desk();
    desk.seats[0].fixed_name = QString::fromUtf8(left);
    desk.seats[1].fixed_name = QString::fromUtf8(right);
    return desk;
}

// Takes the desk by value and returns the changed copy, so it can wrap another helper inside a
// list, as in front(twin("Ben")), and leaves the caller's own desk as it was.
Desk front(Desk desk)
{
    desk.front = true;
    return desk;
}

// Rooms use bench(3) for a seat with neighbours on both sides, which a double desk cannot offer,
// and bench(0) for a desk that exists but has no seat.
Desk bench(int seats)
{
    return make_desk(QStringLiteral("desk"), seats);
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

// Numbers are padded to two digits, "Kind 01" up to "Kind 12" and on, so that up to 99 names the
// list is already in text order. One test below relies on that when it writes its pairs without
// normalize_pair.
QStringList class_of(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("Kind %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return out;
}

// Each pair passes through normalize_pair, so {"Ben", "Anna"} and {"Anna", "Ben"} end up as the
// same entry and a test may write them either way round.
ForbiddenPairs rules(std::initializer_list<std::pair<const char *, const char *>> list)
{
    ForbiddenPairs out;
    for (const auto &[a, b] : list)
        out.insert(normalize_pair(QString::fromUtf8(a), QString::fromUtf8(b)));
    return out;
}

// Starts a new generator for each call, so the result depends on the arguments alone and not on
// earlier draws. Callers write ForbiddenPairs{} in full when there are no rules: a bare {} would
// fit this overload and the DrawRules one equally well and not compile.
SeatingDraw draw(const QList<Desk> &desks, const ForbiddenPairs &pairs, const QStringList &pupils, quint64 seed,
                 DrawOptions options = {})
{
    SeatingRng rng(seed);
    return draw_seating(desks, pairs, pupils, rng, options);
}

// The same for tests that also need front pupils or previous neighbours, which a plain set of
// forbidden pairs cannot carry.
SeatingDraw draw(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pupils, quint64 seed,
                 DrawOptions options = {})
{
    SeatingRng rng(seed);
    return draw_seating(desks, rules, pupils, rng, options);
}

// Every rule holds, nobody sits twice, fixed seats keep their names, the
// reveal covers exactly the drawn seats; returns the names that were drawn.
QStringList check_sound(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pupils,
                        const SeatingDraw &result)
{
    // Failures go to qFatal, which ends the whole run, because the QtTest macros leave a function
    // without a value and this one has to return the drawn names.
    const ForbiddenPairs &pairs = rules.forbidden;
    const SeatAssignment fixed = fixed_assignment(desks);
    QStringList drawn;
    for (const auto &[seat, name] : result.assignment) {
        const Seat &state = desks[seat.desk].seats[seat.seat];
        // Fixed seats are only checked for an unchanged name and then skipped. Two fixed pupils of
        // a forbidden pair may therefore sit together; the rule is checked from the side of a
        // drawn pupil.
        if (!state.fixed_name.isEmpty()) {
            if (state.fixed_name != name)
                qFatal("fixed seat changed");
            continue;
        }
        // Catches a name on a blocked seat as well as one on the seat that only_one_seat keeps
        // empty, since free_seats lists neither.
        if (!free_seats(desks).contains(seat))
            qFatal("name on a seat that takes no part");
        drawn << name;
        if (rules.front.count(name) && !desks[seat.desk].front)
            qFatal("%s needs a front seat", qPrintable(name));
        // Both sides are needed, because a fixed neighbour skipped above does not check the pair
        // from its own side. Seat -1 and the seat past the end need no range check: they are not
        // in the assignment, so the lookup finds nothing.
        for (const int neighbour : {seat.seat - 1, seat.seat + 1}) {
            const auto it = result.assignment.find(SeatRef{seat.desk, neighbour});
            if (it != result.assignment.end() && pairs.count(normalize_pair(name, it->second)))
                qFatal("forbidden neighbours: %s, %s", qPrintable(name), qPrintable(it->second));
        }
    }
    QStringList steps;
    for (const RevealStep &step : result.steps)
        steps << step.name;
    // Compares the numbers only. That the steps come in desk order is tested in
    // reveal_follows_the_desks.
    if (steps.size() != drawn.size())
        qFatal("reveal steps do not match the drawn seats");
    // Nobody twice: drawn plus left out is the pool exactly.
    QStringList pool = pupils;
    QStringList fixed_names;
    for (const auto &entry : fixed)
        fixed_names << entry.second;
    // A fixed name takes one pupil out of the pool, the last one of that name: with Anna, Ben,
    // Anna and one fixed "Anna" the pool keeps Anna and Ben. The set matters because random rooms
    // may fix one name on two desks, and that must not remove two pupils. A fixed name that is not
    // among the pupils is passed over.
    for (const QString &name : QSet<QString>(fixed_names.begin(), fixed_names.end())) {
        const qsizetype at = pool.lastIndexOf(name);
        if (at >= 0)
            pool.removeAt(at);
    }
    QStringList accounted = drawn + result.unseated;
    std::sort(pool.begin(), pool.end());
    std::sort(accounted.begin(), accounted.end());
    // Both lists are sorted and keep their duplicates, so a pupil lost, seated twice, or both
    // seated and reported as left out shows up as a difference.
    if (pool != accounted)
        qFatal("pupils lost or doubled");
    return drawn;
}

// Wraps bare pairs into DrawRules with no front pupils, so the front check above has nothing to
// object to.
QStringList check_sound(const QList<Desk> &desks, const ForbiddenPairs &pairs, const QStringList &pupils,
                        const SeatingDraw &result)
{
    DrawRules rules;
    rules.forbidden = pairs;
    return check_sound(desks, rules, pupils, result);
}

// The largest number of pool pupils that can be seated, by trying every
// seating (small cases only).
int most_seatable(const QList<Desk> &desks, const ForbiddenPairs &pairs, const QStringList &pool)
{
    // Goes through the free seats in order and tries each one empty and with each unused pupil.
    // Fixed pupils are in the assignment from the start, so they count as neighbours but not
    // towards the result.
    const QList<SeatRef> seats = free_seats(desks);
    SeatAssignment assignment = fixed_assignment(desks);
    // Marked by position and not by name, so two pupils with equal names would count as two.
    std::vector<bool> used(pool.size(), false);
    int best = 0;
    std::function<void(int, int)> go = [&](int index, int seated) {
        best = std::max(best, seated);
        if (index == seats.size())
            return;
        // The empty seat has to be tried too: with Anna and Ben forbidden as neighbours on a bench
        // of three, both fit only if the middle seat stays free.
        go(index + 1, seated);
        for (int p = 0; p < pool.size(); ++p) {
            // Only seats filled so far and fixed ones are seen here. A pair of drawn neighbours is
            // still caught, because the later of the two seats is checked against the earlier one.
            if (used[p] || !can_assign_name(pool[p], seats[index], assignment, pairs))
                continue;
            used[p] = true;
            assignment[seats[index]] = pool[p];
            go(index + 1, seated + 1);
            // Name and mark are both taken back before the next pupil is tried; otherwise later
            // branches would see a neighbour who is no longer there.
            assignment.erase(seats[index]);
            used[p] = false;
        }
    };
    go(0, 0);
    return best;
}

// The greedy pass written out plainly from its description, with names and
// the rule check on text, to hold the fast one to it.
SeatAssignment plain_greedy(const QList<Desk> &desks, const ForbiddenPairs &pairs, const QStringList &pupils,
                            quint64 seed)
{
    // The comparison in greedy_pass_is_the_plain_one holds only if this function asks the
    // generator for the same numbers in the same order as the draw: first the pupils are shuffled,
    // then the seats, then one pick is made for each seat that somebody fits.
    SeatingRng rng(seed);
    SeatAssignment assignment = fixed_assignment(desks);
    QMap<QString, int> fixed_pupil;
    // A later pupil of the same name overwrites the earlier one, so a fixed name stands for the
    // last pupil who bears it.
    for (int i = 0; i < pupils.size(); ++i)
        fixed_pupil[pupils[i]] = i;
    QSet<int> fixed;
    for (const auto &entry : assignment) {
        if (fixed_pupil.contains(entry.second))
            fixed.insert(fixed_pupil[entry.second]);
    }
    std::vector<int> pool;
    for (int i = 0; i < pupils.size(); ++i) {
        if (!fixed.contains(i))
            pool.push_back(i);
    }
    QList<SeatRef> seats = free_seats(desks);
    // Pupils before seats: both shuffles use up numbers of one generator, so swapping these two
    // lines would give another seating for the same seed.
    std::shuffle(pool.begin(), pool.end(), rng);
    std::shuffle(seats.begin(), seats.end(), rng);
    QStringList remaining;
    for (const int i : pool)
        remaining << pupils[i];
    for (const SeatRef &seat : seats) {
        if (remaining.isEmpty())
            break;
        QStringList fitting;
        for (const QString &name : remaining) {
            if (can_assign_name(name, seat, assignment, pairs))
                fitting << name;
        }
        // Leaves before a random number is taken. Drawing one here as well would shift the picks
        // for the seats that follow. The seat stays empty for good, as the greedy pass does not
        // come back to it.
        if (fitting.isEmpty())
            continue;
        // The pick is an index into the fitting names in their shuffled order, so the list must
        // keep that order while names are removed from it.
        const QString pick = fitting[std::uniform_int_distribution<int>(0, int(fitting.size()) - 1)(rng)];
        assignment[seat] = pick;
        remaining.removeOne(pick);
    }
    return assignment;
}

// A class seated on double desks, then rules only between pupils who do
// not share a desk there: a seating for everybody exists by construction.
struct Planted
{
    // Only the room and its rules are handed on; the seating that proves everybody fits stays
    // inside planted_case.
    QList<Desk> desks;
    ForbiddenPairs pairs;
    QStringList pupils;
};

// The shuffled order is the hidden seating: places 2k and 2k + 1 share desk k. Needs fixed_count
// no larger than desk_count, and rule_count no larger than 2 · d · (d - 1) for d desks, the number
// of pairs that do not share a desk. Ten desks allow 180 rules.
Planted planted_case(quint64 seed, int desk_count, int rule_count, int fixed_count)
{
    std::mt19937_64 gen(seed);
    Planted out;
    out.pupils = class_of(desk_count * 2);
    QStringList order = out.pupils;
    std::shuffle(order.begin(), order.end(), gen);
    for (int d = 0; d < desk_count; ++d)
        out.desks << twin();
    // Flipping the lowest bit of the place gives the other half of the desk: place 6 has partner
    // 7, and place 7 has partner 6.
    auto partner = [&](const QString &name) {
        const qsizetype at = order.indexOf(name);
        return order[at ^ 1];
    };
    // Counts the rules in the set and not the tries, so a pair drawn twice, a pupil paired with
    // himself or two desk partners just cost another round. With more rules asked for than there
    // are allowed pairs the loop would not end.
    while (int(out.pairs.size()) < rule_count) {
        const QString a = out.pupils[std::uniform_int_distribution<int>(0, int(out.pupils.size()) - 1)(gen)];
        const QString b = out.pupils[std::uniform_int_distribution<int>(0, int(out.pupils.size()) - 1)(gen)];
        if (a != b && partner(a) != b)
            out.pairs.insert(normalize_pair(a, b));
    }
    // Fixes pupils on the left seat where the hidden seating has them, at most one per desk. The
    // partner still fits on the right, so seating everybody stays possible.
    for (int f = 0; f < fixed_count; ++f)
        out.desks[f].seats[0].fixed_name = order[2 * f];
    return out;
}

// Writes a seating as text such as "0/0=Anna;0/1=Ben", fixed seats included, so that whole
// seatings can be compared or gathered in a QSet.
QString seating_key(const SeatingDraw &result)
{
    QStringList parts;
    for (const auto &[seat, name] : result.assignment)
        parts << QStringLiteral("%1/%2=%3").arg(seat.desk).arg(seat.seat).arg(name);
    return parts.join(u';');
}

// The best a room allows, by trying every seating (small cases only): the
// most pool pupils seated under the forbidden pairs and the front rule, and
// among those seatings the fewest previous neighbours side by side (two
// fixed pupils exempt).
struct Best
{
    // Compared in this order: more pupils seated wins whatever the repeats, and repeats decide
    // only between equal numbers.
    int seated = 0;
    int repeats = 0;
};

// Expects the pool without the fixed pupils. The time grows very quickly with seats and pupils;
// the rooms passed in have at most four desks of up to three seats and seven pupils.
Best best_by_trying_all(const QList<Desk> &desks, const DrawRules &rules, const QStringList &pool)
{
    const QList<SeatRef> seats = free_seats(desks);
    SeatAssignment assignment = fixed_assignment(desks);
    std::vector<bool> used(pool.size(), false);
    // Starts below zero so that the first complete seating is taken even if it seats nobody; from
    // 0 on, its repeats would be compared with a 0 that no seating has reached.
    Best best{-1, 0};
    // Looks only at the seat to the right, so a pair of neighbours is counted once. On a bench of
    // three that gives the pairs 0-1 and 1-2.
    auto repeats = [&] {
        int count = 0;
        for (const auto &[seat, name] : assignment) {
            const auto right = assignment.find(SeatRef{seat.desk, seat.seat + 1});
            if (right == assignment.end())
                continue;
            const Desk &desk = desks[seat.desk];
            // Where both pupils are fixed the draw has no choice, so the pair is not counted. One
            // fixed and one drawn pupil do count.
            if (!desk.seats[seat.seat].fixed_name.isEmpty() && !desk.seats[seat.seat + 1].fixed_name.isEmpty())
                continue;
            count += int(rules.previous_neighbours.count(normalize_pair(name, right->second)));
        }
        return count;
    };
    std::function<void(int, int)> go = [&](int index, int seated) {
        // Judged only when the last seat has been decided, because the number of repeats is known
        // only for a complete seating. Seats left empty on the way are part of it.
        if (index == seats.size()) {
            const int r = repeats();
            if (seated > best.seated || (seated == best.seated && r < best.repeats))
                best = {seated, r};
            return;
        }
        go(index + 1, seated);
        const bool front_seat = desks[seats[index].desk].front;
        for (int p = 0; p < pool.size(); ++p) {
            // A front pupil is skipped on other desks, while a front seat is open to everybody.
            // Previous neighbours are not refused here, as they are only counted at the end.
            if (used[p] || (rules.front.count(pool[p]) && !front_seat) ||
                !can_assign_name(pool[p], seats[index], assignment, rules.forbidden))
                continue;
            used[p] = true;
            assignment[seats[index]] = pool[p];
            go(index + 1, seated + 1);
            assignment.erase(seats[index]);
            used[p] = false;
        }
    };
    go(0, 0);
    return best;
}

} // namespace

// QtTest calls a slot ending in _data first and then runs the slot of the same name once for each
// row. Tests that loop over seeds check what must hold for any draw; those that gather results
// across seeds check that the draw does not settle on one answer.
class TestSeatAssignment : public QObject
{
    Q_OBJECT

private slots:
    // With only_one_seat the left seat is the one that takes part. If it is blocked, or a pupil is
    // fixed on the right, the desk offers no seat at all: the right one does not step in.
    void free_seats_per_desk_data()
    {
        QTest::addColumn<QList<Desk>>("desks");
        QTest::addColumn<QList<SeatRef>>("seats");
        Desk alone = twin();
        alone.only_one_seat = true;
        Desk alone_fixed = twin("", "Anna");
        alone_fixed.only_one_seat = true;
        Desk alone_left_free = alone;
        alone_left_free.seats[0].blocked = true;
        Desk right_free = twin();
        right_free.seats[1].blocked = true;
        // The expected lists are in order of desk and then seat, and QCOMPARE checks that order as
        // well. The order counts, because the greedy pass shuffles this list and another starting
        // order would change the seating of a seed.
        QTest::newRow("single and double") << QList<Desk>{single(), twin()} << QList<SeatRef>{{0, 0}, {1, 0}, {1, 1}};
        QTest::newRow("fixed seat takes no part") << QList<Desk>{twin("Anna")} << QList<SeatRef>{{0, 1}};
        QTest::newRow("neighbour seat left free") << QList<Desk>{alone} << QList<SeatRef>{{0, 0}};
        QTest::newRow("left free, fixed right") << QList<Desk>{alone_fixed} << QList<SeatRef>{};
        QTest::newRow("left free, left seat free for good") << QList<Desk>{alone_left_free} << QList<SeatRef>{};
        QTest::newRow("permanently free seat") << QList<Desk>{right_free} << QList<SeatRef>{{0, 0}};
        QTest::newRow("no seats, bench") << QList<Desk>{bench(0), bench(3)} << QList<SeatRef>{{1, 0}, {1, 1}, {1, 2}};
    }
    void free_seats_per_desk()
    {
        QFETCH(QList<Desk>, desks);
        QFETCH(QList<SeatRef>, seats);
        QCOMPARE(free_seats(desks), seats);
    }

    // The rows are asked against one assignment and two rules set up in rule_check: Anna and Ben,
    // Ben and Cem.
    void rule_check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("desk");
        QTest::addColumn<int>("seat");
        QTest::addColumn<bool>("fits");
        // Desk 0: Anna | _ ; desk 1: _ | Ben ; desk 2: Cem | _ | _ (a bench).
        QTest::newRow("beside a forbidden neighbour") << "Ben" << 0 << 1 << false;
        QTest::newRow("rule read both ways") << "Anna" << 1 << 0 << false;
        QTest::newRow("white space ignored") << " Ben " << 0 << 1 << false;
        QTest::newRow("no rule") << "Cem" << 0 << 1 << true;
        QTest::newRow("next desk never counts") << "Ben" << 2 << 1 << false;
        // Cem sits on seat 0 of the bench and seat 1 is empty. Only directly adjacent seats count,
        // so Ben may take seat 2 although he may not sit next to Cem.
        QTest::newRow("two seats apart is no neighbour") << "Ben" << 2 << 2 << true;
    }
    void rule_check()
    {
        QFETCH(QString, name);
        QFETCH(int, desk);
        QFETCH(int, seat);
        QFETCH(bool, fits);
        // can_assign_name is asked about a seat that is still empty here, and the assignment is
        // not changed by the question, so the rows do not depend on each other.
        const SeatAssignment assignment{{{0, 0}, "Anna"}, {{1, 1}, "Ben"}, {{2, 0}, "Cem"}};
        const ForbiddenPairs pairs = rules({{"Anna", "Ben"}, {"Ben", "Cem"}});
        QCOMPARE(can_assign_name(name, SeatRef{desk, seat}, assignment, pairs), fits);
    }

    // Sets the reasons for a refusal apart: an empty room, desks without a seat, nobody left to
    // draw, and pupils left but no seat open to them.
    void refusals_data()
    {
        QTest::addColumn<QList<Desk>>("desks");
        QTest::addColumn<QStringList>("pupils");
        QTest::addColumn<int>("outcome");
        Desk left_out = twin("Anna");
        left_out.only_one_seat = true;
        Desk free_for_good = single();
        free_for_good.seats[0].blocked = true;
        QTest::newRow("no desks") << QList<Desk>{} << names({"Anna"}) << int(DrawOutcome::NoDesks);
        QTest::newRow("desks without seats") << QList<Desk>{bench(0)} << names({"Anna"}) << int(DrawOutcome::NoSeats);
        // The single desk is still free here, yet the outcome is AllFixed, because nobody is left
        // who could take it.
        QTest::newRow("all fixed") << QList<Desk>{twin("Anna", "Ben"), single()} << names({"Anna", "Ben"})
                                   << int(DrawOutcome::AllFixed);
        // Ben has no fixed seat, so this is not AllFixed. The seat beside Anna is kept empty and
        // the single desk is blocked, which leaves him nowhere to go.
        QTest::newRow("no free seats") << QList<Desk>{left_out, free_for_good} << names({"Anna", "Ben"})
                                       << int(DrawOutcome::NoFreeSeats);
        QTest::newRow("a seat for everybody") << QList<Desk>{twin()} << names({"Anna"}) << int(DrawOutcome::Drawn);
    }
    void refusals()
    {
        QFETCH(QList<Desk>, desks);
        QFETCH(QStringList, pupils);
        QFETCH(int, outcome);
        const SeatingDraw result = draw(desks, ForbiddenPairs{}, pupils, 1);
        QCOMPARE(int(result.outcome), outcome);
        // A refused draw must leave nothing to reveal.
        if (result.outcome != DrawOutcome::Drawn)
            QVERIFY(result.steps.isEmpty());
    }

    // With no rules the greedy pass seats all three, so the search must not start. Forty seeds are
    // enough for each of the four seats to stay empty at least once.
    void three_pupils_on_two_double_desks()
    {
        const QList<Desk> desks{twin(), twin()};
        const QStringList pupils = names({"Anna", "Ben", "Cem"});
        QSet<SeatRef> empty_seen;
        for (quint64 seed = 1; seed <= 40; ++seed) {
            const SeatingDraw result = draw(desks, ForbiddenPairs{}, pupils, seed);
            QCOMPARE(result.steps.size(), 3);
            QVERIFY(result.unseated.isEmpty());
            QVERIFY(result.unseated_details.isEmpty());
            QVERIFY(!result.search.ran);
            check_sound(desks, ForbiddenPairs{}, pupils, result);
            for (const SeatRef &seat : free_seats(desks)) {
                if (!result.assignment.count(seat))
                    empty_seen.insert(seat);
            }
        }
        // Which seat stays empty is random.
        QCOMPARE(empty_seen.size(), 4);
    }

    // Four seats can hold no more than four of the five pupils and the greedy pass fills them, so
    // a search could gain nothing and must not run. The report then gives the shortage of seats as
    // the reason.
    void five_pupils_on_four_seats()
    {
        const QList<Desk> desks{twin(), twin()};
        const QStringList pupils = names({"Anna", "Ben", "Cem", "Dana", "Emil"});
        const SeatingDraw result = draw(desks, ForbiddenPairs{}, pupils, 7);
        QCOMPARE(result.steps.size(), 4);
        QCOMPARE(result.unseated.size(), 1);
        QVERIFY(!result.search.ran);
        check_sound(desks, ForbiddenPairs{}, pupils, result);
        QCOMPARE(result.unseated_details, QStringLiteral("Nicht gesetzt: %1.\n"
                                                         "Es gibt nur 4 freie Plätze für 5 Kinder ohne festen Platz.")
                                              .arg(result.unseated.first()));
    }

    // Names in "Nachname, Vorname" form are told apart by "; ".
    void report_lists_last_names_first_readably()
    {
        const QList<Desk> desks{twin()};
        const QStringList pupils = names({"Kaiser, Theo", "Köhler, Malte", "Ahrens, Ben", "Yilmaz, Ela"});
        const SeatingDraw result = draw(desks, ForbiddenPairs{}, pupils, 3);
        QCOMPARE(result.unseated.size(), 2);
        check_sound(desks, ForbiddenPairs{}, pupils, result);
        // The report lists the names in the order of result.unseated, so the expected text is
        // built from that list and not from the pupils.
        QCOMPARE(result.unseated_details, QStringLiteral("Nicht gesetzt: %1; %2.\n"
                                                         "Es gibt nur 2 freie Plätze für 4 Kinder ohne festen Platz.")
                                              .arg(result.unseated[0], result.unseated[1]));
    }

    // Two seats, but only one pupil can sit: whoever is placed first bars the other. Over twenty
    // seeds both must be left out at some time, so neither is favoured.
    void forbidden_pair_on_one_double_desk()
    {
        const QList<Desk> desks{twin()};
        const QStringList pupils = names({"Anna", "Ben"});
        const ForbiddenPairs pairs = rules({{"Ben", "Anna"}});
        QSet<QString> left_out;
        for (quint64 seed = 1; seed <= 20; ++seed) {
            const SeatingDraw result = draw(desks, pairs, pupils, seed);
            QCOMPARE(result.steps.size(), 1);
            QCOMPARE(result.unseated.size(), 1);
            check_sound(desks, pairs, pupils, result);
            const QString out = result.unseated.first();
            const QString in = out == u"Anna" ? QStringLiteral("Ben") : QStringLiteral("Anna");
            // The rule is given as Ben and Anna but reported as "Anna ≠ Ben", whichever of the two
            // is left out, because the pair was put in order beforehand.
            QCOMPARE(result.unseated_details,
                     QStringLiteral("Nicht gesetzt: %1.\n"
                                    "Für %1 bleibt kein Platz: Der einzige freie Platz ist neben %2 "
                                    "(Regel „Anna ≠ Ben“).\n"
                                    "Auch eine andere Verteilung bringt nicht mehr Kinder unter.")
                         .arg(out, in));
            left_out.insert(out);
        }
        QCOMPARE(left_out.size(), 2);
    }

    // A seating for both exists only on separate desks, so the test asks for two steps with
    // different desk numbers for every seed.
    void forbidden_pair_on_two_double_desks()
    {
        const QList<Desk> desks{twin(), twin()};
        const QStringList pupils = names({"Anna", "Ben"});
        const ForbiddenPairs pairs = rules({{"Anna", "Ben"}});
        for (quint64 seed = 1; seed <= 30; ++seed) {
            const SeatingDraw result = draw(desks, pairs, pupils, seed);
            QCOMPARE(result.steps.size(), 2);
            QVERIFY(result.unseated.isEmpty());
            QVERIFY(result.steps[0].seat.desk != result.steps[1].seat.desk);
        }
    }

    // The free desk alone has room for one of three pupils, on its left seat. In the second room
    // Anna is fixed on such a desk, so Ben and Cem compete for the single desk and the one step
    // must be seat 0 of desk 1.
    void neighbour_seat_left_free()
    {
        Desk alone = twin();
        alone.only_one_seat = true;
        Desk alone_fixed = twin("Anna");
        alone_fixed.only_one_seat = true;
        const QStringList pupils = names({"Anna", "Ben", "Cem"});
        for (quint64 seed = 1; seed <= 10; ++seed) {
            const SeatingDraw result = draw({alone}, ForbiddenPairs{}, pupils, seed);
            QCOMPARE(result.steps.size(), 1);
            QCOMPARE(result.steps[0].seat, (SeatRef{0, 0}));
            QCOMPARE(result.unseated.size(), 2);
            // With a fixed pupil on the desk, its other seat stays empty.
            const SeatingDraw fixed = draw({alone_fixed, single()}, ForbiddenPairs{}, pupils, seed);
            QCOMPARE(fixed.steps.size(), 1);
            QCOMPARE(fixed.steps[0].seat, (SeatRef{1, 0}));
        }
    }

    void fixed_pupils_and_rules()
    {
        // Fixed pupils of a forbidden pair may sit together; a drawn one may
        // not sit beside a fixed one it must avoid.
        const QList<Desk> desks{twin("Anna", "Ben"), twin("Cem"), single()};
        const QStringList pupils = names({"Anna", "Ben", "Cem", "Dana"});
        const ForbiddenPairs pairs = rules({{"Anna", "Ben"}, {"Cem", "Dana"}});
        for (quint64 seed = 1; seed <= 10; ++seed) {
            const SeatingDraw result = draw(desks, pairs, pupils, seed);
            // Two seats are free: the one beside Cem, which Dana may not take, and the single
            // desk. Every seed must therefore end in the same one step.
            QCOMPARE(result.steps, (QList<RevealStep>{{{2, 0}, "Dana"}}));
            QVERIFY(result.unseated.isEmpty());
            QCOMPARE(result.assignment.at(SeatRef{0, 1}), QStringLiteral("Ben"));
        }
    }

    // Equal names are told apart by their place in the list of pupils. Removing them by name alone
    // would lose the second Anna, and removing none would draw three pupils instead of two.
    void equal_display_names()
    {
        // Fixing "Anna" fixes the later Anna; the earlier one is still drawn.
        const QList<Desk> desks{twin("Anna"), twin()};
        const QStringList pupils = names({"Anna", "Ben", "Anna"});
        const SeatingDraw result = draw(desks, ForbiddenPairs{}, pupils, 3);
        QCOMPARE(result.steps.size(), 2);
        QVERIFY(result.unseated.isEmpty());
        QStringList drawn = check_sound(desks, ForbiddenPairs{}, pupils, result);
        std::sort(drawn.begin(), drawn.end());
        QCOMPARE(drawn, names({"Anna", "Ben"}));
    }

    // The greedy pass fills seats in shuffled order, but the steps must run desk by desk and from
    // left to right. Four pupils fill the four free seats; Zoe is fixed and the blocked seat is
    // empty, so neither appears.
    void reveal_follows_the_desks()
    {
        Desk right_free = twin();
        right_free.seats[1].blocked = true;
        const QList<Desk> desks{twin("", "Zoe"), right_free, twin()};
        const QStringList pupils = class_of(4) + names({"Zoe"});
        const SeatingDraw result = draw(desks, ForbiddenPairs{}, pupils, 11);
        QList<SeatRef> order;
        for (const RevealStep &step : result.steps)
            order << step.seat;
        QCOMPARE(order, (QList<SeatRef>{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
    }

    // Room and rules are the same in the three draws, so only the seed can make the difference.
    // With 22 pupils to place, two seeds giving the same seating by chance is hardly to be
    // expected.
    void same_seed_same_seating_and_a_second_draw_differs()
    {
        const Planted room = planted_case(5, 12, 6, 2);
        const SeatingDraw first = draw(room.desks, room.pairs, room.pupils, 42);
        QCOMPARE(seating_key(draw(room.desks, room.pairs, room.pupils, 42)), seating_key(first));
        QVERIFY(seating_key(draw(room.desks, room.pairs, room.pupils, 43)) != seating_key(first));
    }

    void greedy_pass_is_the_plain_one()
    {
        // Without the search the draw is exactly the plain greedy pass for
        // the same seed: same shuffles, same picks, same seats.
        for (quint64 seed = 1; seed <= 60; ++seed) {
            // Fixed pupils are on desks 0 to 2 at most, so the changes to desks 3 and 5 below do
            // not touch them. The second "Kind 03" checks that both passes agree on which pupil of
            // that name is fixed and which one is drawn.
            Planted room = planted_case(seed, 8, 10, int(seed % 3));
            room.pupils << QStringLiteral("Kind 03"); // a second pupil of that name
            if (seed % 4 == 0)
                room.desks[3].only_one_seat = true;
            if (seed % 5 == 0)
                room.desks[5].seats[1].blocked = true;
            // Adds seats beyond the planted ones, among them a middle seat with two neighbours to
            // check.
            room.desks << single() << bench(3);
            const SeatingDraw fast = draw(room.desks, room.pairs, room.pupils, seed, DrawOptions{false});
            QCOMPARE(fast.assignment, plain_greedy(room.desks, room.pairs, room.pupils, seed));
        }
    }

    // Rooms have 10 to 20 double desks, 20 to 59 rules and up to 3 fixed pupils. Since a full
    // seating exists for each, a pupil left out would mean that the search missed it.
    void search_seats_everybody_when_a_seating_exists()
    {
        int greedy_failed = 0;
        for (quint64 seed = 1; seed <= 300; ++seed) {
            const Planted room = planted_case(seed, 10 + int(seed % 11), 20 + int(seed % 40), int(seed % 4));
            // The greedy pass alone, with the same seed, shows whether the full draw had to
            // search. If it left somebody out, search.ran must be set.
            const SeatingDraw greedy = draw(room.desks, room.pairs, room.pupils, seed, DrawOptions{false});
            const SeatingDraw full = draw(room.desks, room.pairs, room.pupils, seed);
            if (!greedy.unseated.isEmpty()) {
                ++greedy_failed;
                QVERIFY(full.search.ran);
            }
            QVERIFY2(full.unseated.isEmpty(), qPrintable(full.unseated_details));
            QVERIFY(!full.search.bound_hit);
            check_sound(room.desks, room.pairs, room.pupils, full);
        }
        // The cases really needed the search.
        QVERIFY2(greedy_failed >= 20, qPrintable(QString::number(greedy_failed)));
    }

    void search_seats_as_many_as_possible()
    {
        // Small random rooms with fixed, free and left-free seats, benches
        // and many rules, against trying every seating.
        for (quint64 seed = 1; seed <= 250; ++seed) {
            // The room comes from a generator of its own, so building it uses up no numbers of the
            // draw, which starts from the plain seed below.
            std::mt19937_64 gen(seed * 7919);
            // Gives 0 to n - 1, so n must be at least 1. roll(6) == 0 means one case in six.
            auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
            const QStringList pupils = class_of(2 + roll(5));
            QList<Desk> desks;
            const int desk_count = 1 + roll(3);
            for (int d = 0; d < desk_count; ++d) {
                const int kind = roll(6);
                Desk desk = kind == 0 ? single() : kind == 1 ? bench(3) : twin();
                if (desk.seat_count() == 2 && roll(5) == 0)
                    desk.only_one_seat = true;
                if (roll(6) == 0)
                    desk.seats[roll(desk.seat_count())].blocked = true;
                // The name is picked anew for each desk, so one pupil may be fixed in two places.
                // The checks have to cope with that.
                if (roll(4) == 0)
                    desk.seats[0].fixed_name = pupils[roll(int(pupils.size()))];
                desks << desk;
            }
            ForbiddenPairs pairs;
            const int rule_count = roll(2 * int(pupils.size()));
            // Draws where both names are equal are dropped and repeated pairs merge in the set, so
            // there may be fewer rules than rule_count.
            for (int r = 0; r < rule_count; ++r) {
                const QString a = pupils[roll(int(pupils.size()))], b = pupils[roll(int(pupils.size()))];
                if (a != b)
                    pairs.insert(normalize_pair(a, b));
            }
            const SeatingDraw result = draw(desks, pairs, pupils, seed);
            // Some rooms leave nothing to draw, for instance when the only seat is blocked. There
            // is no seating to compare then.
            if (result.outcome != DrawOutcome::Drawn)
                continue;
            const QStringList drawn = check_sound(desks, pairs, pupils, result);
            QStringList pool = pupils;
            // Names from class_of are unique, so removing a name a second time, when it is fixed
            // on two desks, does nothing.
            for (const auto &entry : fixed_assignment(desks))
                pool.removeOne(entry.second);
            QCOMPARE(int(drawn.size()), most_seatable(desks, pairs, pool));
            QVERIFY(!result.search.bound_hit);
        }
    }

    void nobody_fits_beside_a_pupil_who_must_sit_alone()
    {
        // Six pupils on three double desks, Emil may sit beside nobody: one
        // pupil must stay out, and the report says why.
        const QList<Desk> desks{twin(), twin(), twin()};
        const QStringList pupils = names({"Anna", "Ben", "Cem", "Dana", "Emil", "Finn"});
        const ForbiddenPairs pairs =
            rules({{"Emil", "Anna"}, {"Emil", "Ben"}, {"Emil", "Cem"}, {"Emil", "Dana"}, {"Emil", "Finn"}});
        // Six pupils would need all six seats, but the seat beside Emil has to stay empty. So one
        // is left out in any seating: Emil himself or somebody who would have to sit beside him.
        for (quint64 seed = 1; seed <= 20; ++seed) {
            const SeatingDraw result = draw(desks, pairs, pupils, seed);
            check_sound(desks, pairs, pupils, result);
            QCOMPARE(result.unseated.size(), 1);
            QVERIFY(!result.search.bound_hit);
            const QString out = result.unseated.first();
            // If Emil is left out, his would-be neighbour differs from seed to seed, so only the
            // start of the sentence is compared. Otherwise Emil is the neighbour and the rule can
            // be written out, in text order: "Cem ≠ Emil" but "Emil ≠ Finn".
            const QString expected =
                out == u"Emil" ? QStringLiteral("Für Emil bleibt kein Platz: Der einzige freie Platz ist neben ")
                               : QStringLiteral("Für %1 bleibt kein Platz: Der einzige freie Platz ist neben Emil "
                                                "(Regel „%2“).")
                                     .arg(out, rule_line(normalize_pair(out, QStringLiteral("Emil"))));
            QVERIFY2(result.unseated_details.contains(expected), qPrintable(result.unseated_details));
            QVERIFY(result.unseated_details.startsWith(QStringLiteral("Nicht gesetzt: %1.\n").arg(out)));
            QVERIFY(result.unseated_details.endsWith(
                QStringLiteral("Auch eine andere Verteilung bringt nicht mehr Kinder unter.")));
        }
    }

    void report_names_several_blockers()
    {
        // Dana may sit beside neither Anna nor Ben, who are fixed beside
        // the two free seats.
        const QList<Desk> desks{twin("Anna"), twin("", "Ben")};
        const QStringList pupils = names({"Anna", "Ben", "Dana", "Cem", "Emil"});
        const ForbiddenPairs pairs = rules({{"Dana", "Anna"}, {"Dana", "Ben"}});
        const SeatingDraw result = draw(desks, pairs, pupils, 2);
        check_sound(desks, pairs, pupils, result);
        QCOMPARE(result.unseated, names({"Dana"}));
        // Cem and Emil take both seats, and Dana could not have had either. With more pupils than
        // seats the report gives the shortage and not the rules.
        QCOMPARE(result.unseated_details, QStringLiteral("Nicht gesetzt: Dana.\n"
                                                         "Es gibt nur 2 freie Plätze für 3 Kinder ohne festen Platz."));
        // Without Cem and Emil, the rules alone keep Dana out.
        const QStringList three = names({"Anna", "Ben", "Dana"});
        // Now there are two seats for one pupil, so the shortage no longer explains anything. The
        // report has to name both neighbours and both rules instead.
        const SeatingDraw alone = draw(desks, pairs, three, 2);
        QCOMPARE(alone.unseated, names({"Dana"}));
        QCOMPARE(alone.unseated_details,
                 QStringLiteral("Nicht gesetzt: Dana.\n"
                                "Für Dana bleibt kein Platz: Alle 2 freien Plätze sind neben Anna oder Ben "
                                "(Regeln „Anna ≠ Dana“, „Ben ≠ Dana“).\n"
                                "Auch eine andere Verteilung bringt nicht mehr Kinder unter."));
    }

    // Each seed that needed the search must end in a seating of its own, so the number of
    // different seatings has to equal the number of searches. At least five searches are asked
    // for, as one or two would prove little.
    void the_search_keeps_the_draw_random()
    {
        // A room where the greedy pass often fails: the search must not
        // settle on one seating.
        const Planted room = planted_case(77, 15, 60, 3);
        QSet<QString> seatings;
        int searched = 0;
        for (quint64 seed = 1; seed <= 100; ++seed) {
            const SeatingDraw result = draw(room.desks, room.pairs, room.pupils, seed);
            QVERIFY(result.unseated.isEmpty());
            if (!result.search.ran)
                continue;
            ++searched;
            seatings.insert(seating_key(result));
        }
        QVERIFY2(searched >= 5, qPrintable(QString::number(searched)));
        QCOMPARE(int(seatings.size()), searched);
    }

    void bound_falls_back_to_the_greedy_seating()
    {
        // Anna may sit only beside Dana: a seating for all four exists, but
        // the greedy pass often misses it, and without work the search
        // cannot find it.
        const QList<Desk> desks{twin(), twin()};
        const QStringList pupils = names({"Anna", "Ben", "Cem", "Dana"});
        // Leaves one way to share the desks: Anna with Dana and Ben with Cem. If the greedy pass
        // puts Ben beside Dana, Anna and Cem are left for one desk, which they may not share, and
        // one of them stays out.
        const ForbiddenPairs pairs = rules({{"Anna", "Ben"}, {"Anna", "Cem"}});
        int fell_back = 0;
        for (quint64 seed = 1; seed <= 20; ++seed) {
            const SeatingDraw greedy = draw(desks, pairs, pupils, seed, DrawOptions{false});
            if (greedy.unseated.isEmpty())
                continue;
            ++fell_back;
            // Switches the search on but gives it no work to spend, so it has to give up at once.
            // The result must then be the greedy seating of the same seed, not a half-changed one.
            const SeatingDraw result = draw(desks, pairs, pupils, seed, DrawOptions{true, 0});
            QVERIFY(result.search.ran);
            QVERIFY(result.search.bound_hit);
            QCOMPARE(result.assignment, greedy.assignment);
            // A search that was cut short has not shown that no better seating exists, so the
            // report must say that a new try may find one. The sentence used elsewhere, that no
            // other seating helps, would be false here.
            QVERIFY(result.unseated_details.endsWith(
                QStringLiteral("Eine Verteilung, die mehr Kinder unterbringt, wurde in der vorgesehenen Zeit nicht "
                               "gefunden. Ein neuer Versuch kann sie finden.")));
            // With its work the search seats all four.
            QVERIFY(draw(desks, pairs, pupils, seed).unseated.isEmpty());
        }
        // Without a single seed where the greedy pass fails, the loop would have checked nothing.
        QVERIFY(fell_back > 0);
    }

    // Cases with known answers for the front rule and new neighbours; the
    // details name the one pupil left out as %1.
    void front_and_new_neighbour_cases_data()
    {
        // An empty may_be_left_out means that everybody must be seated. Otherwise exactly one
        // pupil is left out and must be on that list. In details, %2 is the other pupil of a list
        // of two.
        QTest::addColumn<QList<Desk>>("desks");
        QTest::addColumn<QStringList>("pupils");
        QTest::addColumn<QStringList>("front");
        QTest::addColumn<QStringList>("forbidden");  // "a|b"
        QTest::addColumn<QStringList>("previous");   // "a|b"
        QTest::addColumn<QStringList>("may_be_left_out");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("neighbours");

        // Seven pupils on eight seats, so there is room enough; but five need one of the four
        // seats on the two front desks. Finn and Gina can sit further back and must not be the
        // ones left out.
        QTest::newRow("more front pupils than front seats")
            << QList<Desk>{front(twin()), front(twin()), twin(), twin()}
            << names({"Anna", "Ben", "Cem", "Dana", "Emil", "Finn", "Gina"})
            << names({"Anna", "Ben", "Cem", "Dana", "Emil"}) << QStringList() << QStringList()
            << names({"Anna", "Ben", "Cem", "Dana", "Emil"})
            << QStringLiteral("Nicht gesetzt: %1.\n"
                              "Es gibt nur 4 Vorne-Plätze, aber 5 Kinder brauchen einen.\n"
                              "Auch eine andere Verteilung bringt nicht mehr Kinder unter.")
            << QString();
        // Seats are plentiful here too, but none is at the front. The front rule does not give
        // way: Lena is left out and not put on another desk.
        QTest::newRow("no front desk at all")
            << QList<Desk>{twin(), twin()} << names({"Lena", "Ben"}) << names({"Lena"}) << QStringList()
            << QStringList() << names({"Lena"})
            << QStringLiteral("Nicht gesetzt: Lena.\n"
                              "Es gibt keinen Vorne-Platz, aber 1 Kind braucht einen.\n"
                              "Auch eine andere Verteilung bringt nicht mehr Kinder unter.")
            << QString();
        // Lena has only the seat beside Ben at the front, and the rule bars it. The report must
        // speak of the front seat, since other seats are free but no use to her.
        QTest::newRow("the only front seat is beside a forbidden partner")
            << QList<Desk>{front(twin("Ben")), twin(), twin()} << names({"Ben", "Lena", "Cem", "Dana"})
            << names({"Lena"}) << QStringList{"Ben|Lena"} << QStringList() << names({"Lena"})
            << QStringLiteral("Nicht gesetzt: Lena.\n"
                              "Für Lena bleibt kein Platz: Der einzige Vorne-Platz ist neben Ben (Regel „Ben ≠ Lena“).\n"
                              "Auch eine andere Verteilung bringt nicht mehr Kinder unter.")
            << QString();
        // New neighbours are a wish and not a rule: with one desk for two pupils both are seated
        // and the repeat is reported, not one of them left out.
        QTest::newRow("new neighbours impossible on one double desk")
            << QList<Desk>{twin()} << names({"Lea", "Ben"}) << QStringList() << QStringList()
            << QStringList{"Ben|Lea"} << QStringList() << QString()
            << QStringLiteral("Ben und Lea sitzen wieder nebeneinander, weil es nicht anders ging.");
        // Anna with Cem or with Dana avoids both old pairs, so every seed must find such a seating
        // and report no repeat.
        QTest::newRow("new neighbours where a seating allows them")
            << QList<Desk>{twin(), twin()} << names({"Anna", "Ben", "Cem", "Dana"}) << QStringList()
            << QStringList() << QStringList{"Anna|Ben", "Cem|Dana"} << QStringList() << QString() << QString();
        // Anna and Ben are both fixed, so their sitting together is not reported. Dana is drawn,
        // and the one free seat is beside Cem, so that pair is.
        QTest::newRow("a fixed old neighbour counts, two fixed ones do not")
            << QList<Desk>{twin("Anna", "Ben"), twin("Cem")} << names({"Anna", "Ben", "Cem", "Dana"})
            << QStringList() << QStringList() << QStringList{"Anna|Ben", "Cem|Dana"} << QStringList() << QString()
            << QStringLiteral("Cem und Dana sitzen wieder nebeneinander, weil es nicht anders ging.");
        // Anna and Ben both need the only front desk. Keeping them apart would leave one of them
        // out, so the repeat is accepted.
        QTest::newRow("seating everybody comes before new neighbours")
            << QList<Desk>{front(twin()), twin()} << names({"Anna", "Ben", "Cem", "Dana"}) << names({"Anna", "Ben"})
            << QStringList() << QStringList{"Anna|Ben"} << QStringList() << QString()
            << QStringLiteral("Anna und Ben sitzen wieder nebeneinander, weil es nicht anders ging.");
        // The pair is both forbidden and a previous one. The first counts: one pupil stays out,
        // and as nobody sits beside anybody there is no repeat to report.
        QTest::newRow("forbidden pairs are never given up for new neighbours")
            << QList<Desk>{twin()} << names({"Anna", "Ben"}) << QStringList() << QStringList{"Anna|Ben"}
            << QStringList{"Anna|Ben"} << names({"Anna", "Ben"})
            << QStringLiteral("Nicht gesetzt: %1.\n"
                              "Für %1 bleibt kein Platz: Der einzige freie Platz ist neben %2 (Regel „Anna ≠ Ben“).\n"
                              "Auch eine andere Verteilung bringt nicht mehr Kinder unter.")
            << QString();
    }
    void front_and_new_neighbour_cases()
    {
        QFETCH(QList<Desk>, desks);
        QFETCH(QStringList, pupils);
        QFETCH(QStringList, front);
        QFETCH(QStringList, forbidden);
        QFETCH(QStringList, previous);
        QFETCH(QStringList, may_be_left_out);
        QFETCH(QString, details);
        QFETCH(QString, neighbours);
        DrawRules rules;
        for (const QString &name : front)
            rules.front.insert(name);
        // Splits "Ben|Lena" at the bar into field 0, "Ben", and field 1, "Lena".
        for (const QString &pair : forbidden)
            rules.forbidden.insert(normalize_pair(pair.section(u'|', 0, 0), pair.section(u'|', 1, 1)));
        for (const QString &pair : previous)
            rules.previous_neighbours.insert(normalize_pair(pair.section(u'|', 0, 0), pair.section(u'|', 1, 1)));
        for (quint64 seed = 1; seed <= 15; ++seed) {
            const SeatingDraw result = draw(desks, rules, pupils, seed);
            check_sound(desks, rules, pupils, result);
            QVERIFY(!result.search.bound_hit);
            if (may_be_left_out.isEmpty()) {
                QVERIFY2(result.unseated.isEmpty(), qPrintable(result.unseated_details));
            } else {
                QCOMPARE(result.unseated.size(), 1);
                const QString out = result.unseated.first();
                QVERIFY(may_be_left_out.contains(out));
                // The comparison serves as the index: if the first name is left out it is true and
                // picks entry 1, otherwise false and entry 0. With Anna and Ben, Anna left out
                // gives Ben.
                const QString other = may_be_left_out.size() == 2 ? may_be_left_out[out == may_be_left_out[0]]
                                                                   : QString();
                // Works on a copy, because replace changes the string in place and the text is
                // needed again for the next seed. Unlike arg, replace does not mind a text without
                // %1 or %2.
                QCOMPARE(result.unseated_details, QString(details).replace(QStringLiteral("%1"), out).replace(QStringLiteral("%2"), other));
            }
            QCOMPARE(result.neighbours_details, neighbours);
            // The list of repeated pairs and the sentence about them must be empty together.
            QCOMPARE(result.repeated_neighbours.isEmpty(), neighbours.isEmpty());
        }
    }

    void previous_neighbours_of_a_room()
    {
        Desk left_free = twin("Anna");
        left_free.seats[1].assigned_name = QStringLiteral("Ben");
        left_free.seats[1].blocked = true; // a free seat shows nobody
        Desk drawn = twin("", "Cem");
        drawn.seats[0].assigned_name = QStringLiteral("Dana");
        Desk row = bench(3);
        row.seats[0].assigned_name = QStringLiteral("Emil");
        row.seats[1].assigned_name = QStringLiteral("Finn");
        row.seats[2].fixed_name = QStringLiteral("Gina");
        // Dana sits left of Cem, yet the pair is expected as Cem and Dana, in text order. On the
        // bench only direct neighbours form a pair, so Emil and Gina do not. Fixed and drawn names
        // count alike.
        QCOMPARE(neighbours_in({left_free, drawn, row, single()}),
                 (ForbiddenPairs{{"Cem", "Dana"}, {"Emil", "Finn"}, {"Finn", "Gina"}}));
        // One seat beside Anna and one on the single desk make two; the last desk is free but not
        // at the front.
        QCOMPARE(free_front_seats({front(twin("Anna")), front(single()), twin()}), 2);
    }

    // Small rooms of every kind against trying every seating: the draw seats
    // as many as can be seated under the forbidden pairs and the front
    // rule, so everybody exactly when some seating does, and puts no more
    // previous neighbours side by side than it must.
    void search_matches_trying_every_seating()
    {
        int with_repeats = 0, with_left_out = 0;
        for (quint64 seed = 1; seed <= 400; ++seed) {
            std::mt19937_64 gen(seed * 104729);
            auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
            const QStringList pupils = class_of(2 + roll(6));
            QList<Desk> desks;
            const int desk_count = 1 + roll(4);
            for (int d = 0; d < desk_count; ++d) {
                const int kind = roll(7);
                Desk desk = kind == 0 ? single() : kind == 1 ? bench(3) : twin();
                if (desk.seat_count() == 2 && roll(6) == 0)
                    desk.only_one_seat = true;
                if (roll(7) == 0)
                    desk.seats[roll(desk.seat_count())].blocked = true;
                if (roll(5) == 0)
                    desk.seats[0].fixed_name = pupils[roll(int(pupils.size()))];
                // About one desk in three is at the front, so rooms without a front seat come up
                // as well as rooms with several.
                desk.front = roll(3) == 0;
                desks << desk;
            }
            DrawRules rules;
            // The number of tries is drawn once, at the start of the loop, and then counted down.
            // Equal names and repeated pairs add nothing, so it is an upper limit for the rules.
            for (int r = roll(int(pupils.size()) + 1); r > 0; --r) {
                const QString a = pupils[roll(int(pupils.size()))], b = pupils[roll(int(pupils.size()))];
                if (a != b)
                    rules.forbidden.insert(normalize_pair(a, b));
            }
            for (int r = roll(3); r > 0; --r)
                rules.front.insert(pupils[roll(int(pupils.size()))]);
            for (int r = roll(2 * int(pupils.size()) + 1); r > 0; --r) {
                const QString a = pupils[roll(int(pupils.size()))], b = pupils[roll(int(pupils.size()))];
                if (a != b)
                    rules.previous_neighbours.insert(normalize_pair(a, b));
            }
            const SeatingDraw result = draw(desks, rules, pupils, seed);
            if (result.outcome != DrawOutcome::Drawn)
                continue;
            const QStringList drawn = check_sound(desks, rules, pupils, result);
            QStringList pool = pupils;
            for (const auto &entry : fixed_assignment(desks))
                pool.removeOne(entry.second);
            const Best best = best_by_trying_all(desks, rules, pool);
            // Both results are compared separately: the number seated first, then the repeats,
            // which are the fewest among seatings with that number. Fewer repeats bought by
            // seating fewer pupils would fail the first check.
            QCOMPARE(int(drawn.size()), best.seated);
            QCOMPARE(int(result.repeated_neighbours.size()), best.repeats);
            QVERIFY(!result.search.bound_hit);
            with_repeats += best.repeats > 0;
            // Counts only pupils kept out by the rules and not by a lack of seats. With 5 pupils
            // for 4 seats, 4 seated does not count, 3 seated does.
            with_left_out += best.seated < std::min(int(pool.size()), int(free_seats(desks).size()));
        }
        // The cases reached both rules that give way and rules that do not.
        QVERIFY2(with_repeats >= 20 && with_left_out >= 20,
                 qPrintable(QStringLiteral("%1 %2").arg(with_repeats).arg(with_left_out)));
    }

    void front_and_new_neighbours_keep_the_draw_random()
    {
        // A full room of 12 with 3 front pupils who must sit apart and the
        // previous seating to avoid: different seeds, different seatings.
        QList<Desk> desks;
        for (int d = 0; d < 6; ++d)
            desks << (d < 3 ? front(twin()) : twin());
        const QStringList pupils = class_of(12);
        DrawRules rules;
        // The three may not sit together, so each must have a front desk to himself, and there are
        // exactly three. The pairs are written down directly because names from class_of are
        // already in order.
        rules.front = FrontPupils{pupils[0], pupils[1], pupils[2]};
        rules.forbidden = ForbiddenPairs{{pupils[0], pupils[1]}, {pupils[0], pupils[2]}, {pupils[1], pupils[2]}};
        // Pairs up neighbours in the list, 0 with 1, 2 with 3 and so on, as if the class had sat
        // in that order last time.
        for (int i = 0; i < 12; i += 2)
            rules.previous_neighbours.insert(normalize_pair(pupils[i], pupils[i + 1]));
        QSet<QString> seatings;
        for (quint64 seed = 1; seed <= 30; ++seed) {
            const SeatingDraw result = draw(desks, rules, pupils, seed);
            check_sound(desks, rules, pupils, result);
            QVERIFY(result.unseated.isEmpty());
            QVERIFY(result.repeated_neighbours.isEmpty());
            seatings.insert(seating_key(result));
        }
        // Thirty seeds must give thirty different seatings, although the rules narrow the choice.
        QCOMPARE(seatings.size(), 30);
    }

    void generators_differ_per_draw()
    {
        SeatingRng a = new_seating_generator(), b = new_seating_generator();
        // Fails only if the two generators agree twice in a row, so that a single chance match
        // does not break the test.
        QVERIFY(a() != b() || a() != b());
    }
};

// Needs no window system: the draw works on desks and names alone, so the test can run without a
// display.
QTEST_GUILESS_MAIN(TestSeatAssignment)
#include "test_seat_assignment.moc"
