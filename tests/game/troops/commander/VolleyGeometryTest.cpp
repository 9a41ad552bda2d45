// Where a volley's arrows land and how long a charge takes: the geometry the archer and
// pike skills share with their commanders.
#include "troops/DefenderArcher.h"
#include "troops/DefenderPike.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

}  // namespace

// Shooters due south (-z) of the area: the near edge is 3.5 south of the centre, the lines
// run north, and the archers spread across x from one long edge.
TEST(VolleyGeometryTest, FourArchersShareTheWidthOnParallelLines) {
    const glm::vec3 center(10.f, 2.f, 20.f);
    const glm::vec3 source(10.f, 2.f, 0.f);
    const float xs[] = {5.f, 7.5f, 10.f, 12.5f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto line = DefenderArcher::CalculateSkillShootParams(source, center, i, 4, 10.f, 7.f);
        // Turning "north" (+z) a quarter to the right gives +x: archer 0 on the +x edge.
        ExpectNear(line.start, glm::vec3(20.f - xs[i], 2.f, 16.5f));
        ExpectNear(line.end, glm::vec3(20.f - xs[i], 2.f, 23.5f));
    }
}

TEST(VolleyGeometryTest, ArrowsWalkFromTheNearEdgeAndNeverReachTheFarOne) {
    const auto line = DefenderArcher::CalculateSkillShootParams(glm::vec3(0.f, 0.f, -30.f),
                                                                glm::vec3(0.f), 0, 1, 4.f, 10.f);
    const float zs[] = {-5.f, -3.f, -1.f, 1.f, 3.f};
    for (int shot = 0; shot < 5; ++shot)
        EXPECT_NEAR(DefenderArcher::VolleyPoint(line, shot, 5).z, zs[shot], kEps) << shot;
    // Clamped: an extra arrow would land on the far edge, not beyond it.
    EXPECT_NEAR(DefenderArcher::VolleyPoint(line, 9, 5).z, 5.f, kEps);
}

// Shooters standing on the centre itself: no direction to fire along; the lines collapse
// onto the centre instead of turning into NaN.
TEST(VolleyGeometryTest, ShootersOnTheCentreGiveFiniteLines) {
    const auto line =
        DefenderArcher::CalculateSkillShootParams(glm::vec3(3.f), glm::vec3(3.f), 2, 4, 5.f, 7.f);
    ExpectNear(line.start, glm::vec3(3.f));
    ExpectNear(line.end, glm::vec3(3.f));
}

TEST(VolleyGeometryTest, ChargeDurationFollowsTheTeamCentreAndVelocity) {
    struct Case {
        glm::vec3 teamCenter, areaCenter;
        float velocity, seconds;
    } cases[] = {
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 15.f}, 30.f, 0.5f},
        {{3.f, 0.f, 0.f}, {0.f, 4.f, 0.f}, 10.f, 0.5f},  // full 3-D distance
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 30.f, 0.f},
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 15.f}, 0.f, 0.f},  // a broken asset: no endless charge
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DefenderPike::ChargeDuration(c.teamCenter, c.areaCenter, c.velocity),
                    c.seconds, kEps);
}
