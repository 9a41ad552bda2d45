/*
 * Spends one random number along the weights until an entry covers what is left of it.
 */
#include "config/WeightedDraw.h"

#include "engine/base/Log.h"

#include <random>

int PickWeightedIndex(std::span<const float> weights, float r) {
    for (size_t i = 0; i < weights.size(); ++i) {
        // With weights {1, 3} and r = 2.5, entry 0 leaves 1.5, which entry 1 covers: the result is
        // 1.
        if (r <= weights[i]) return static_cast<int>(i);
        r -= weights[i];
    }
    tw::LogError("Can't find random element in this list");
    return 0;
}

int RandomElementWithWeight(std::span<const float> weights) {
    float total = 0;
    for (float w : weights) total += w;
    // Seeded once, on the first call, then shared by later ones.
    static std::mt19937 generator{std::random_device{}()};
    // Both ends included: nextafter makes the upper bound reachable.
    float r = std::uniform_real_distribution<float>(
        0.f, std::nextafter(total, std::numeric_limits<float>::max()))(generator);
    if (r > total) r = total;
    return PickWeightedIndex(weights, r);
}
