// Speed of the random seating: the complete draw (greedy pass and, when it
// leaves pupils out, the search) beside the greedy pass alone, on a large
// class; a full class with front pupils and "Neue Nachbarn", feasible and
// not; then how much of the search bound classes of up to 40 ever use.
//
//   bench_seating [runs]      default 2000 runs per measurement

#include "tabs/seating/seat_assignment.h"
#include "tabs/seating/seat_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Room
{
    QList<Desk> desks;
    DrawRules rules;
    QStringList pupils;
};

QStringList class_of(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("Kind %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return out;
}

// Double desks, `rules` random forbidden pairs, `fixed` pupils on fixed
// left seats. Rules never join two pupils whose fixed seats share a desk.
Room make_room(std::mt19937_64 &gen, int pupils, int desks, int rules, int fixed)
{
    Room room;
    room.pupils = class_of(pupils);
    for (int d = 0; d < desks; ++d)
        room.desks << make_double_desk();
    QStringList order = room.pupils;
    std::shuffle(order.begin(), order.end(), gen);
    for (int f = 0; f < fixed && f < desks; ++f)
        room.desks[f].seats[0].fixed_name = order[f];
    auto pick = [&] { return room.pupils[std::uniform_int_distribution<int>(0, pupils - 1)(gen)]; };
    while (int(room.rules.forbidden.size()) < rules) {
        const QString a = pick(), b = pick();
        if (a != b)
            room.rules.forbidden.insert(normalize_pair(a, b));
    }
    return room;
}

// The class sat in pairs last time: a random seating of everybody.
ForbiddenPairs previous_plan(std::mt19937_64 &gen, const QStringList &pupils)
{
    QStringList order = pupils;
    std::shuffle(order.begin(), order.end(), gen);
    ForbiddenPairs pairs;
    for (qsizetype i = 0; i + 1 < order.size(); i += 2)
        pairs.insert(normalize_pair(order[i], order[i + 1]));
    return pairs;
}

// 34 pupils on 17 double desks, the first 6 desks at the front; `front`
// pupils need a front seat and must not share a desk with one another
// (with 6 of them: 15 pairs, and 5 more pairs elsewhere make 20), the
// previous seating to be avoided. With 7 front pupils no seating seats
// everybody: 7 pupils who must sit apart do not fit on 6 desks.
Room front_room(std::mt19937_64 &gen, int front)
{
    Room room;
    room.pupils = class_of(34);
    for (int d = 0; d < 17; ++d) {
        room.desks << make_double_desk();
        room.desks.last().front = d < 6;
    }
    QStringList order = room.pupils;
    std::shuffle(order.begin(), order.end(), gen);
    for (int i = 0; i < front; ++i) {
        room.rules.front.insert(order[i]);
        for (int j = 0; j < i; ++j)
            room.rules.forbidden.insert(normalize_pair(order[i], order[j]));
    }
    auto pick = [&] { return order[std::uniform_int_distribution<int>(7, 33)(gen)]; };
    for (int added = 0; added < 5;) {
        const QString a = pick(), b = pick();
        if (a != b && room.rules.forbidden.insert(normalize_pair(a, b)).second)
            ++added;
    }
    room.rules.previous_neighbours = previous_plan(gen, room.pupils);
    return room;
}

struct Timing
{
    double median_us = 0;
    double p99_us = 0;
    double max_us = 0;
    int searched = 0;
    int left_out = 0;
    int repeated = 0;
    int bound_hit = 0;
    long long most_work = 0;
};

Timing measure(const Room &room, int runs, bool search)
{
    std::vector<double> times;
    times.reserve(runs);
    Timing timing;
    for (int run = 0; run < runs; ++run) {
        SeatingRng rng(0x5eed0000ULL + run);
        const auto start = std::chrono::steady_clock::now();
        const SeatingDraw result = draw_seating(room.desks, room.rules, room.pupils, rng, DrawOptions{search});
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        timing.searched += result.search.ran;
        timing.left_out += !result.unseated.isEmpty();
        timing.repeated += !result.repeated_neighbours.isEmpty();
        timing.bound_hit += result.search.bound_hit;
        timing.most_work = std::max(timing.most_work, result.search.work);
    }
    std::sort(times.begin(), times.end());
    timing.median_us = times[times.size() / 2];
    timing.p99_us = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    timing.max_us = times.back();
    return timing;
}

void print(const char *label, const Timing &t, int runs)
{
    std::printf("  %-26s median %8.1f µs   p99 %8.1f µs   max %8.1f µs   search ran %4d/%d   someone left out %4d/%d\n",
                label, t.median_us, t.p99_us, t.max_us, t.searched, runs, t.left_out, runs);
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    bool all_met = true;

    std::printf("Random seating: 60 pupils, 30 double desks, 30 forbidden pairs, 6 fixed seats (%d draws)\n", runs);
    std::mt19937_64 gen(20240611);
    const Room big = make_room(gen, 60, 30, 30, 6);
    const Timing full = measure(big, runs, true);
    const Timing greedy = measure(big, runs, false);
    print("complete draw with search", full, runs);
    print("greedy pass alone", greedy, runs);
    std::printf("  goal: median of the complete draw at most 5000 µs -> %s\n", verdict(full.median_us <= 5000.0));
    all_met = all_met && full.median_us <= 5000.0;

    // A full room of 34 with every rule at once, 1,000 seeds.
    const int seeds = 1000;
    std::printf("\nFront pupils and new neighbours: 34 pupils on 17 double desks (6 at the front), 20 forbidden "
                "pairs,\n6 front pupils, the previous seating to be avoided (%d seeds)\n",
                seeds);
    std::mt19937_64 front_gen(20250317);
    const Room front = front_room(front_gen, 6);
    const Timing fronted = measure(front, seeds, true);
    print("complete draw", fronted, seeds);
    std::printf("  previous neighbours together again %d/%d, bound hit %d, most work %lld of %lld\n",
                fronted.repeated, seeds, fronted.bound_hit, fronted.most_work, SEARCH_WORK_BOUND);
    const bool front_met = fronted.median_us <= 5000.0 && fronted.max_us <= 50000.0 && fronted.left_out == 0;
    std::printf("  goal: everybody seated, median at most 5000 µs, worst at most 50000 µs -> %s\n", verdict(front_met));
    all_met = all_met && front_met;

    std::mt19937_64 seven_gen(20250317);
    const Room seven = front_room(seven_gen, 7);
    const Timing crowded = measure(seven, seeds, true);
    std::printf("The same with 7 front pupils who must sit apart (26 forbidden pairs): nobody can seat all 34\n");
    print("complete draw", crowded, seeds);
    std::printf("  bound hit %d/%d, most work %lld\n", crowded.bound_hit, seeds, crowded.most_work);
    const bool seven_met = crowded.bound_hit == 0 && crowded.left_out == seeds && crowded.max_us <= 50000.0;
    std::printf("  goal: proven (never bounded out), one pupil left out, worst at most 50000 µs -> %s\n",
                verdict(seven_met));
    all_met = all_met && seven_met;

    // Classes of 30 to 40 in realistic rooms: how much of the search bound
    // do they use? Rooms of 15-22 desks (some single, some with the
    // neighbour seat left free or a seat free for good, some at the front),
    // 0-8 fixed pupils, up to 160 rules, sometimes front pupils and the
    // previous seating: some rooms are full, some too small, some leave no
    // seating for everybody.
    std::printf("\nClasses of 30-40, 15-22 desks, 0-160 rules, 0-8 fixed seats, front pupils and new neighbours "
                "(%d rooms)\n",
                runs * 10);
    long long most_work = 0, most_work_36 = 0;
    int searched = 0, bound_hit = 0, bound_hit_36 = 0, left_out = 0, repeated = 0;
    double slowest_us = 0;
    for (int run = 0; run < runs * 10; ++run) {
        std::mt19937_64 room_gen(run);
        auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(room_gen); };
        const int pupils = roll(30, 40);
        Room room = make_room(room_gen, pupils, roll(15, 22), roll(0, 160), roll(0, 8));
        const bool fronts = roll(0, 1) == 1;
        for (Desk &desk : room.desks) {
            if (!desk.any_fixed() && roll(0, 9) == 0)
                desk = make_single_desk();
            else if (roll(0, 15) == 0)
                desk.only_one_seat = true;
            else if (!desk.any_fixed() && roll(0, 20) == 0)
                desk.seats[0].blocked = true;
            desk.front = fronts && roll(0, 3) == 0;
        }
        if (fronts) {
            for (int i = roll(0, 8); i > 0; --i)
                room.rules.front.insert(room.pupils[roll(0, pupils - 1)]);
        }
        if (roll(0, 1) == 1)
            room.rules.previous_neighbours = previous_plan(room_gen, room.pupils);
        SeatingRng rng(run);
        const auto start = std::chrono::steady_clock::now();
        const SeatingDraw result = draw_seating(room.desks, room.rules, room.pupils, rng);
        const auto end = std::chrono::steady_clock::now();
        slowest_us = std::max(slowest_us, std::chrono::duration<double, std::micro>(end - start).count());
        most_work = std::max(most_work, result.search.work);
        searched += result.search.ran;
        bound_hit += result.search.bound_hit;
        left_out += !result.unseated.isEmpty();
        repeated += !result.repeated_neighbours.isEmpty();
        if (pupils <= 36) {
            most_work_36 = std::max(most_work_36, result.search.work);
            bound_hit_36 += result.search.bound_hit;
        }
    }
    std::printf("  search ran %d times, someone left out %d times, previous neighbours again %d times, bound hit %d "
                "times (%d with 36 pupils or fewer)\n",
                searched, left_out, repeated, bound_hit, bound_hit_36);
    std::printf("  most work in one draw: %lld of %lld (%.2f %%; up to 36 pupils %lld), slowest draw %.1f µs\n",
                most_work, SEARCH_WORK_BOUND, 100.0 * double(most_work) / double(SEARCH_WORK_BOUND), most_work_36,
                slowest_us);

    // Two groups of three who may sit only among themselves, in a full
    // room: no seating seats everybody, as pairs of the groups would leave
    // one of each group over. The bound on pairs sees it at once.
    for (const int size : {36, 40}) {
        Room odd;
        odd.pupils = class_of(size);
        for (int d = 0; d < size / 2; ++d)
            odd.desks << make_double_desk();
        for (int group = 0; group < 2; ++group) {
            for (int a = group * 3; a < group * 3 + 3; ++a) {
                for (int b = 0; b < size; ++b) {
                    if (b / 3 != group)
                        odd.rules.forbidden.insert(normalize_pair(odd.pupils[a], odd.pupils[b]));
                }
            }
        }
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            SeatingRng rng(run);
            const auto start = std::chrono::steady_clock::now();
            const SeatingDraw result = draw_seating(odd.desks, odd.rules, odd.pupils, rng);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            if (run == 0)
                std::printf("\nAdversarial: %d pupils on %d seats, two groups of 3 who may sit only among "
                            "themselves (%zu rules)\n  left out %lld, bound hit %s, work %lld\n",
                            size, size, odd.rules.forbidden.size(), static_cast<long long>(result.unseated.size()),
                            result.search.bound_hit ? "yes" : "no", result.search.work);
        }
        std::sort(times.begin(), times.end());
        std::printf("  time per draw: median %.2f ms, max %.2f ms\n", times[times.size() / 2], times.back());
    }
    return all_met ? 0 : 3; // 3: a goal missed, as the other measurements say it
}
