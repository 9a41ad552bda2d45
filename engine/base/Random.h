// The engine-wide random generator: one seedable Mersenne Twister (std::mt19937,
// whose output the C++ standard fixes), with our own mapping of its bits to
// ranges, so a seed gives the same numbers on every run and standard library.
// Unseeded, it starts from a random seed. Main thread only.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>

namespace tw {

class Random {
public:
    static void Seed(uint32_t seed);
    // 0..1, both ends included.
    static float Value();
    // min..max, both ends included (either order).
    static float Range(float min, float max);
    // min up to but NOT including max; returns min when max <= min.
    static int Range(int min, int max);
    // A point inside (or on) the unit sphere / circle, uniformly spread.
    static glm::vec3 InsideUnitSphere();
    static glm::vec2 InsideUnitCircle();
    // A point on the unit sphere (length 1), uniformly spread.
    static glm::vec3 OnUnitSphere();
    // 32 raw bits from the generator.
    static uint32_t Bits();
};

}  // namespace tw
