/*
 * Checks the engine's random generator by seeding it and testing exact outputs, bounds and rough
 * spread. The generator is reached through static calls that share one state, so each test seeds
 * it first, and the order of draws within a test decides what it sees. With fixed seeds the
 * statistical limits give the same verdict on each run.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using tw::Random;

// Each round mixes float, integer and vector draws, so two equal lists show that all these kinds
// depend on the seed alone and advance the shared state by the same amount.
std::vector<float> Draw(uint32_t seed, int n) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(Random::Value());
        out.push_back(Random::Range(-5.f, 5.f));
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::InsideUnitSphere().x);
    }
    return out;
}

TEST(RandomTest, ASeedGivesTheSameSequenceEveryTime) {
    EXPECT_EQ(Draw(42, 200), Draw(42, 200));
    EXPECT_NE(Draw(42, 200), Draw(43, 200));
}

TEST(RandomTest, TheGeneratorIsTheStandardMersenneTwister) {
    // The standard fixes these outputs, so saved seeds replay across builds.
    Random::Seed(5489u);
    // This discards 9999 outputs, so the call below returns the 10000th, which is the one the
    // standard specifies for mt19937.
    for (int i = 1; i < 10000; ++i) Random::Bits();
    EXPECT_EQ(Random::Bits(), 4123659995u);
    Random::Seed(7);
    uint32_t first = Random::Bits();
    Random::Seed(7);
    // After reseeding, Value() consumes the same output that Bits() returned. Dividing by
    // 4294967295, the largest 32-bit value, lets the result reach 1 as well as 0.
    EXPECT_DOUBLE_EQ(Random::Value(), static_cast<float>(first / 4294967295.0));
}

TEST(RandomTest, IntegerRangeExcludesItsMaximumAndReachesEveryOtherValue) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 10}, {-3, 2}, {5, 6}, {-2147483647 - 1, 2147483647}};
    Random::Seed(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // The subtraction is widened first because the full int range has a width of 4294967295,
        // which overflows int. Only widths up to 10 are checked for coverage, since 5000 draws
        // can't reach each value of a huge range.
        if (static_cast<long long>(c.max) - c.min <= 10) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min));
        }
    }
    EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its minimum";
    EXPECT_EQ(Random::Range(9, 3), 9);
}

TEST(RandomTest, IntegerRangeIsEvenlySpread) {
    Random::Seed(99);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; ++i) ++counts[Random::Range(0, 3)];
    for (int c : counts) {
        // 30000 draws over three values average 10000 each, so the limits allow 5 percent either
        // way.
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
    Random::Seed(3);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Range(2.f, 3.f);
        ASSERT_GE(v, 2.f);
        ASSERT_LE(v, 3.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = Random::Range(3.f, 2.f);  // reversed ends work too
        ASSERT_GE(r, 2.f);
        ASSERT_LE(r, 3.f);
        float u = Random::Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    EXPECT_LT(lo, 2.01f);
    EXPECT_GT(hi, 2.99f);
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(RandomTest, SpherePointsAndCirclePoints) {
    Random::Seed(11);
    glm::vec3 sum{0.f};
    for (int i = 0; i < 5000; ++i) {
        glm::vec3 in = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(in), 1.f + 1e-6f);
        ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.f + 1e-6f);
        glm::vec3 on = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.f, 1e-5f);
        sum += on;
    }
    // Spread over the whole sphere: the mean direction is near the centre.
    EXPECT_LT(glm::length(sum / 5000.f), 0.05f);
}

}  // namespace
