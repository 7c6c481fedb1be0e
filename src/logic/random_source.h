#pragma once

#include <cstdint>
#include <random>

// The one process-wide pseudo-random generator, seeded unpredictably at first
// use. Draws, flickering names, groups and duty queues all take from it.
std::mt19937_64 &random_engine();

// Tests only: make the sequence repeatable.
void reseed_random(std::uint64_t seed);

// A uniform index in [0, n). n must be positive.
int random_index(int n);

// Uniform Fisher-Yates shuffle with the process-wide generator.
template <typename List> void random_shuffle(List &list)
{
    for (int i = int(list.size()) - 1; i > 0; --i) {
        const int j = random_index(i + 1);
        if (i != j)
            std::swap(list[i], list[j]);
    }
}
