// Speed of the random seating: the complete draw (greedy pass and, when it
// leaves pupils out, the search) beside the greedy pass alone, on a large
// class; then how much of the search bound classes of 40 ever use.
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
    ForbiddenPairs rules;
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
    while (int(room.rules.size()) < rules) {
        const QString a = pick(), b = pick();
        if (a != b)
            room.rules.insert(normalize_pair(a, b));
    }
    return room;
}

struct Timing
{
    double median_us = 0;
    double p99_us = 0;
    double max_us = 0;
    int searched = 0;
    int left_out = 0;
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

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    std::printf("Random seating: 60 pupils, 30 double desks, 30 forbidden pairs, 6 fixed seats (%d draws)\n", runs);
    std::mt19937_64 gen(20240611);
    const Room big = make_room(gen, 60, 30, 30, 6);
    const Timing full = measure(big, runs, true);
    const Timing greedy = measure(big, runs, false);
    print("complete draw with search", full, runs);
    print("greedy pass alone", greedy, runs);
    std::printf("  goal: median of the complete draw at most 5000 µs -> %s\n",
                full.median_us <= 5000.0 ? "met" : "MISSED");

    // Classes of 40 in realistic rooms: how much of the search bound do
    // they use? Rooms of 19-22 desks (some single, some with the neighbour
    // seat left free or a seat free for good), 0-8 fixed pupils, up to 160
    // rules: some rooms are full, some too small, some leave no seating for
    // everybody.
    std::printf("\nClasses of 40, 19-22 desks, 0-160 rules, 0-8 fixed seats (%d rooms)\n", runs * 10);
    long long most_work = 0;
    int searched = 0, bound_hit = 0, left_out = 0;
    double slowest_us = 0;
    for (int run = 0; run < runs * 10; ++run) {
        std::mt19937_64 room_gen(run);
        auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(room_gen); };
        Room room = make_room(room_gen, 40, roll(19, 22), roll(0, 160), roll(0, 8));
        for (Desk &desk : room.desks) {
            if (!desk.any_fixed() && roll(0, 9) == 0)
                desk = make_single_desk();
            else if (roll(0, 15) == 0)
                desk.only_one_seat = true;
            else if (!desk.any_fixed() && roll(0, 20) == 0)
                desk.seats[0].blocked = true;
        }
        SeatingRng rng(run);
        const auto start = std::chrono::steady_clock::now();
        const SeatingDraw result = draw_seating(room.desks, room.rules, room.pupils, rng);
        const auto end = std::chrono::steady_clock::now();
        slowest_us = std::max(slowest_us, std::chrono::duration<double, std::micro>(end - start).count());
        most_work = std::max(most_work, result.search.work);
        searched += result.search.ran;
        bound_hit += result.search.bound_hit;
        left_out += !result.unseated.isEmpty();
    }
    std::printf("  search ran %d times, someone left out %d times, bound hit %d times\n", searched, left_out,
                bound_hit);
    std::printf("  most seat checks in one draw: %lld of %lld (%.2f %%), slowest draw %.1f µs\n", most_work,
                SEARCH_WORK_BOUND, 100.0 * double(most_work) / double(SEARCH_WORK_BOUND), slowest_us);

    // Two groups of three who may sit only among themselves, in a full
    // room: no seating seats everybody, and the pruning cannot see it, so
    // the search runs into its bound. This is the longest a teacher waits.
    Room odd;
    odd.pupils = class_of(40);
    for (int d = 0; d < 20; ++d)
        odd.desks << make_double_desk();
    for (int group = 0; group < 2; ++group) {
        for (int a = group * 3; a < group * 3 + 3; ++a) {
            for (int b = 0; b < 40; ++b) {
                if (b / 3 != group)
                    odd.rules.insert(normalize_pair(odd.pupils[a], odd.pupils[b]));
            }
        }
    }
    std::vector<double> bound_times;
    for (int run = 0; run < 5; ++run) {
        SeatingRng rng(run);
        const auto start = std::chrono::steady_clock::now();
        const SeatingDraw result = draw_seating(odd.desks, odd.rules, odd.pupils, rng);
        const auto end = std::chrono::steady_clock::now();
        bound_times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (run == 0)
            std::printf("\nAdversarial: 40 pupils on 40 seats, two groups of 3 who may sit only among themselves "
                        "(222 rules)\n  left out %lld, bound hit %s, seat checks %lld\n",
                        static_cast<long long>(result.unseated.size()), result.search.bound_hit ? "yes" : "no",
                        result.search.work);
    }
    std::sort(bound_times.begin(), bound_times.end());
    std::printf("  time per draw: median %.1f ms\n", bound_times[bound_times.size() / 2]);
    return full.median_us <= 5000.0 ? 0 : 1;
}
