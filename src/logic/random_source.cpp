/*
 * Holds one 64-bit Mersenne Twister, seeded from the random device on first use; index draws and
 * reseeding share it.
 */
#include "logic/random_source.h"

namespace {
std::mt19937_64 make_engine()
{
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seq);
}
} // namespace

std::mt19937_64 &random_engine()
{
    static std::mt19937_64 engine = make_engine();
    return engine;
}

void reseed_random(std::uint64_t seed) { random_engine().seed(seed); }

int random_index(int n)
{
    // Both bounds are inclusive, so n = 3 gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(0, n - 1);
    return dist(random_engine());
}
