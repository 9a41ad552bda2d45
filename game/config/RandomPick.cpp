/*
 * Draws every index from one shared generator, seeded on first use.
 */
#include "config/RandomPick.h"

#include <random>

int RandomPickIndex(int count) {
    if (count <= 0) return -1;
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, count - 1)(generator);
}
