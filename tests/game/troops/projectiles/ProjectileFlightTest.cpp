// Flight of the projectile base: launch angles and velocities, lob and line timing,
// chasing, sticking and the way back to the pool.
#include "ProjectileFixture.h"

#include "engine/base/Log.h"
#include "engine/core/Transform.h"
#include "troops/projectiles/Arrow.h"
#include "troops/projectiles/Projectile.h"
#include "troops/projectiles/ProjectileUtil.h"

#include <cmath>

using Orvel::Util::ProjectileUtil;

namespace {

// Checks the launch mathematics first, on plain numbers, and then the flight of real projectiles
// in a stepped world. The mathematical tests feed a computed launch back into the position formula
// or compare angles with hand-worked ones. The flight tests use either a bare Projectile, where
// only motion matters, or a pooled Arrow, where contact, sticking and the return to the pool
// matter. Ground is made only in the tests that call MakeGround, so elsewhere nothing stops a shot
// from falling on.
constexpr glm::vec3 kGravity{0.f, -9.81f, 0.f};

// Distance over the ground plane; height is left out, so the arc of a lob does not count.
float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

}  // namespace

// A round trip: the velocity and flight time found for an angle go back into the position formula
// and must give the target. For the level case, 10 units at 30 degrees, the time is sqrt(2 * 10 *
// tan 30 / 9.81), about 1.08 s. The other two cases aim downhill and uphill.
TEST(ProjectileUtilTest, TheLaunchVelocityLandsOnTheTargetAfterItsFlightTime) {
    struct Case {
        glm::vec3 start, target;
        float angle;
    };
    for (Case c : {Case{{0, 1, 0}, {10, 1, 0}, 30.f}, Case{{0, 6, 0}, {-3, 0, 8}, 10.f},
                   Case{{2, 0, 2}, {12, 3, -5}, 55.f}}) {
        SCOPED_TRACE(c.angle);
        auto v = ProjectileUtil::CalculateInitVelocity(c.start, c.target, c.angle, kGravity);
        ASSERT_TRUE(v.success);
        glm::vec3 landed =
            ProjectileUtil::CalculateProjectilePosition(c.start, v.velocity, v.flyTime, kGravity);
        EXPECT_NEAR(glm::distance(landed, c.target), 0.f, 1e-3f);
        // Launched at the asked elevation.
        float elevation = glm::degrees(
            std::atan2(v.velocity.y, glm::length(glm::vec2(v.velocity.x, v.velocity.z))));
        EXPECT_NEAR(elevation, c.angle, 1e-3f);
    }
}

// Gravity only bends a shot below its launch line. At 10 units out a 10 degree line is 1.76 high,
// so a target at height 5 cannot be reached at any speed.
TEST(ProjectileUtilTest, UnreachableAndVerticalShotsFail) {
    // Above the line of a 10 degree launch.
    EXPECT_FALSE(
        ProjectileUtil::CalculateInitVelocity({0, 0, 0}, {10, 5, 0}, 10.f, kGravity).success);
    // Straight down: no horizontal distance, no flight time.
    EXPECT_FALSE(
        ProjectileUtil::CalculateInitVelocity({0, 5, 0}, {0, 0, 0}, 10.f, kGravity).success);
}

TEST(ProjectileAimTest, AutomaticElevationIsSteeperTheMoreTheHeightsDiffer) {
    struct Case {
        glm::vec3 start, end;
        float degrees;
    };
    for (Case c : {Case{{0, 0, 0}, {10, 0, 0}, 10.f},  // level: the minimum
                   Case{{0, 5, 0}, {0, 0, 0}, 10.f},   // straight below: still a lob
                   Case{{0, 5, 0}, {10, 0, 0}, glm::degrees(std::atan(15.f / 10.f))},
                   Case{{0, 0, 0}, {10, 2, 0}, glm::degrees(std::atan(10.f / 10.f))}}) {
        EXPECT_NEAR(Projectile::CalculateInitAlpha(c.start, c.end), c.degrees, 1e-3f);
    }
    // The apex-height lob: toward H above the halfway point.
    EXPECT_NEAR(Projectile::CalculateLobAlpha({0, 0, 0}, {10, 0, 0}, 5.f), 45.f, 1e-3f);
}

class ProjectileFlightTest : public ProjectileFixture {
protected:
    // A projectile made without a template and not taken from a pool, so the timing test removes
    // it itself.
    Projectile* MakeBare() {
        return tw::World::Get().CreateObject("Bare")->AddComponent<Projectile>();
    }
};

// The horizontal distance is covered at the nominal speed in 1 s; a lob whose theoretical
// flight takes longer runs faster, at most twice as fast.
TEST_F(ProjectileFlightTest, LobsTakeAtMostTheNominalTimeAndRunAtMostTwiceAsFast) {
    // The nominal time is 10 / 10 = 1 s. A theoretical 1.5 s is squeezed into 1 s, a rate of 1.5.
    // A theoretical 3 s would need a rate of 3, is held at 2 and so lands after 1.5 s. A
    // theoretical 0.8 s is already short enough and is kept.
    struct Case {
        float theoryFlyTime;
        float landsAfter;
    };
    const float d = 10.f, speed = 10.f, g = 9.81f;
    for (Case c : {Case{1.5f, 1.f}, Case{3.f, 1.5f}, Case{0.8f, 0.8f}}) {
        SCOPED_TRACE(c.theoryFlyTime);
        // Start and target share one height because the angle formula below holds only for level
        // lobs. For T = 1.5 it gives 9.81 * 2.25 / 20 = 1.104, about 47.8 degrees.
        const glm::vec3 start{0, 1, 0}, target{d, 1, 0};
        // A level lob of flight time T leaves at tan(angle) = g T^2 / (2 d).
        const float angle =
            glm::degrees(std::atan(g * c.theoryFlyTime * c.theoryFlyTime / (2.f * d)));
        Projectile* p = MakeBare();
        const double launched = tw::Time::time();
        p->SetupAndFire(start, target, angle, speed);
        ASSERT_EQ(p->state(), Projectile::State::Fly);
        ASSERT_TRUE(
            RunUntil([&] { return Flat(start, p->transform().position()) >= d - 1e-3f; }, 3.f));
        const float took = static_cast<float>(tw::Time::time() - launched);
        EXPECT_GE(took, c.landsAfter - 1e-3f);
        // Positions are seen once per frame, so the arrival may be noticed up to one frame late.
        EXPECT_LE(took, c.landsAfter + kFrame + 1e-3f);
        // The steepest case, T = 3 at double rate, comes down at 9.81 * 1.5 * 2 = 29.4 units a
        // second, or 0.49 in one late frame, just inside the tolerance.
        EXPECT_NEAR(p->transform().position().y, target.y, 0.5f);
        EXPECT_NEAR(p->landingSeconds(), c.landsAfter, 1e-3f);
        tw::GameObject::Destroy(&p->gameObject());
    }
}

TEST_F(ProjectileFlightTest, ALineFliesAtConstantSpeedFacingItsWay) {
    Projectile* p = MakeBare();
    p->SetupAndFire({0, 1, 0}, {0, 1, 20}, Projectile::Orbit::Line, 5.f);
    RunSeconds(2.f);
    // After 2 s at 5 units a second it is halfway along its 20 units; the tolerance is one frame
    // of travel.
    EXPECT_NEAR(p->transform().position().z, 10.f, 5.f * kFrame + 1e-3f);
    EXPECT_NEAR(p->transform().position().y, 1.f, 1e-4f);
    EXPECT_NEAR(glm::dot(p->transform().forward(), glm::vec3(0, 0, 1)), 1.f, 1e-4f);
}

TEST_F(ProjectileFlightTest, ShotsThatCannotFlyAreLoggedAndPooledAtOnce) {
    struct Case {
        const char* what;
        std::function<void(Projectile*)> fire;
    };
    // The lambdas take a Projectile pointer, so the base launch is called even though the object
    // is an Arrow, whose own SetupAndFire overloads hide the base ones.
    const std::vector<Case> cases = {
        {"line without distance",
         [](Projectile* a) {
             a->SetupAndFire({1, 1, 1}, {1, 1, 1}, Projectile::Orbit::Line, 5.f);
         }},
        {"line without speed",
         [](Projectile* a) {
             a->SetupAndFire({1, 1, 1}, {5, 1, 1}, Projectile::Orbit::Line, 0.f);
         }},
        {"lob below the target",
         [](Projectile* a) {
             a->SetupAndFire({0, 0, 0}, {10, 5, 0}, 10.f, 5.f);
         }},
        {"lob straight down",
         [](Projectile* a) {
             a->SetupAndFire({0, 5, 0}, {0, 0, 0}, Projectile::Orbit::Parabol, 5.f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so an error logged by an earlier case cannot satisfy this
        // one.
        tw::LogCapture log;
        Arrow* arrow = Take<Arrow>(kArrow);
        ASSERT_TRUE(arrow);
        c.fire(arrow);  // through the base launch
        EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Projectile can't shoot!"));
        // No frame has run since the launch, so the return to the pool must happen inside the call
        // itself.
        EXPECT_TRUE(Pooled(arrow));
        EXPECT_EQ(arrow->state(), Projectile::kNoState);
        RunFrames(2);  // a parked arrow stays parked
        EXPECT_TRUE(Pooled(arrow));
    }
}

TEST_F(ProjectileFlightTest, AProjectileLeavingTheBattleIsPooledBelowTwoUnitsUnderTheSea) {
    Arrow* arrow = Take<Arrow>(kArrow);
    static_cast<Projectile*>(arrow)->SetupAndFire({0, 1, 0}, {6, -1.5f, 0},
                                                  Projectile::Orbit::Parabol, 10.f);
    float lowest = 1.f;
    ASSERT_TRUE(RunUntil([&] {
        // The height is read only while the arrow is active; once it is parked, its position no
        // longer belongs to the flight.
        if (!arrow->gameObject().activeSelf()) return true;
        lowest = std::min(lowest, arrow->transform().position().y);
        return false;
    }));
    EXPECT_TRUE(Pooled(arrow));
    EXPECT_GE(lowest, Projectile::flyBoundsMin.y);  // last seen inside
    EXPECT_LT(lowest, -1.5f);                       // well past its aim point
}

TEST_F(ProjectileFlightTest, AChasingArrowHitsATargetThatWalkedAway) {
    MakeGround();
    TestTroop* archer = MakeDefender({0, 0, 0});
    TestTroop* target = MakeAttacker({0, 0, 14});
    Arrow* arrow = Take<Arrow>(kArrow);
    arrow->SetupAndFire(archer, &attack, target, true);
    ASSERT_EQ(arrow->state(), Projectile::State::Fly);
    // It walks sideways at 3 units a second during the whole flight.
    ASSERT_TRUE(RunUntil(
        [&] {
            // The condition doubles as the walk: it runs once per frame and moves the target 3 /
            // 60 = 0.05 units each time.
            target->transform().SetPosition(target->Position() + glm::vec3(3.f * kFrame, 0, 0));
            return arrow->state() != Projectile::State::Fly;
        },
        4.f));
    EXPECT_GT(target->Position().x, 1.5f);  // well out of where it was aimed at
    EXPECT_EQ(target->remainHealth(), kHealth - attack.damage());
    EXPECT_EQ(arrow->state(), Projectile::State::Stick);
    EXPECT_TRUE(arrow->transform().IsChildOf(target->transform()));
    auto hits = Events("projectile_hit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["kind"], "Arrow");
    EXPECT_EQ(hits[0]["troop"], target->traceName());
}

TEST_F(ProjectileFlightTest, AStuckArrowRidesItsTroopThenGoesBackToItsPoolForReuse) {
    MakeGround();
    TestTroop* archer = MakeDefender({0, 0, 0});
    TestTroop* target = MakeAttacker({0, 0, 10});
    Arrow* arrow = Take<Arrow>(kArrow);
    arrow->SetupAndFire(archer, &attack, target, true);
    ASSERT_TRUE(RunUntil([&] { return arrow->state() == Projectile::State::Stick; }, 3.f));
    const double stuckAt = tw::Time::time();

    // It moves with the troop.
    const glm::vec3 before = arrow->transform().position();
    // No frame runs between the move and the check, so the arrow can only have moved as a child of
    // the troop.
    target->transform().SetPosition(target->Position() + glm::vec3(2, 0, 1));
    EXPECT_NEAR(glm::distance(arrow->transform().position(), before + glm::vec3(2, 0, 1)), 0.f,
                1e-4f);
    EXPECT_FALSE(arrow->GetComponent<tw::Collider>()->inWorld());  // touches nothing while stuck

    // Stops half a second short to show that the arrow is not pooled early; the wait after it then
    // finds the actual moment.
    RunSeconds(Projectile::stickSeconds - 0.5f);
    EXPECT_FALSE(Pooled(arrow));
    ASSERT_TRUE(RunUntil([&] { return Pooled(arrow); }, 1.f));
    EXPECT_NEAR(tw::Time::time() - stuckAt, Projectile::stickSeconds, 2 * kFrame);

    // The next arrow from the pool is this one, flying fresh.
    Arrow* again = Take<Arrow>(kArrow);
    EXPECT_EQ(again, arrow);
    static_cast<Projectile*>(again)->SetupAndFire({0, 1, 0}, {0, 1, 30}, Projectile::Orbit::Line,
                                                  10.f);
    EXPECT_EQ(again->state(), Projectile::State::Fly);
    EXPECT_FALSE(again->transform().IsChildOf(target->transform()));
    // The collider was out of the world while the arrow was stuck. It has to be on again, or the
    // reused arrow would touch nothing.
    EXPECT_TRUE(again->GetComponent<tw::Collider>()->enabled());
}
