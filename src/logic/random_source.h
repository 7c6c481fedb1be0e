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
