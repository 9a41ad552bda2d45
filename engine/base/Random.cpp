#include "engine/base/Random.h"

#include <cmath>
#include <random>

namespace tw {

namespace {

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Uniform in [-1, 1].
float Signed() {
    return Random::Value() * 2.f - 1.f;
}

}  // namespace

void Random::Seed(uint32_t seed) {
    Engine().seed(seed);
}

uint32_t Random::Bits() {
    return static_cast<uint32_t>(Engine()());
}

float Random::Value() {
    // Divide in double: in float, values near the top would round up to 1 too often.
    return static_cast<float>(static_cast<double>(Bits()) / 4294967295.0);
}

float Random::Range(float min, float max) {
    float v = min + (max - min) * Value();
    // Rounding must not step outside the range.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Multiply-shift with rejection of the biased low part (no modulo bias).
    uint64_t m = static_cast<uint64_t>(Bits()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(Bits()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p{Signed(), Signed(), Signed()};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p{Signed(), Signed()};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        glm::vec3 p{Signed(), Signed(), Signed()};
        float d = glm::dot(p, p);
        if (d <= 1.f && d > 1e-6f) return p / std::sqrt(d);
    }
}

}  // namespace tw
