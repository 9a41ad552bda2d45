#include "tests/game/troops/fsm/ScanFixture.h"

#include "config/SkillExtraConfig.h"
#include "engine/core/Archive.h"
#include "troops/fsm/AttackerTargetScan.h"
#include "troops/fsm/DefenderTargetScan.h"
#include "troops/fsm/FireLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace scantest;
using namespace Battle::TroopFSM;

namespace {

using AttackerScan = AttackerTargetScan<FakeTroop, BoxWorld>;
using DefenderScan = DefenderTargetScan<FakeTroop, BoxWorld>;

class TargetScanTest : public ::testing::Test {
protected:
    // An attacker standing at `at`, looking for the world's defenders.
    AttackerScanView<FakeTroop> Attacker(glm::vec3 at, ScanType type = ScanType::Melee) const {
        AttackerScanView<FakeTroop> v;
        v.opponents = world.defenders;
        v.position = at;
        v.hittable = at + glm::vec3(0, 2, 0);
        v.leftHand = at + glm::vec3(-0.3f, 1.5f, 0);
        v.enemyMask = kDefenderMask;
        v.enemyMapMask = kDefenderMask | kMapMask;
        v.mapMask = kMapMask;
        v.scanType = type;
        return v;
    }
    DefenderScanView<FakeTroop> Defender(glm::vec3 at, ScanType type = ScanType::Melee) const {
        DefenderScanView<FakeTroop> v;
        v.opponents = world.attackers;
        v.position = at;
        v.hittable = at + glm::vec3(0, 2, 0);
        v.leftHand = at + glm::vec3(-0.3f, 1.5f, 0);
        v.enemyMapMask = kAttackerMask | kMapMask;
        v.mapMask = kMapMask;
        v.scanType = type;
        return v;
    }
    static std::shared_ptr<SkillExtraConfig> Skill(const char* json) {
        auto skill = std::make_shared<SkillExtraConfig>();
        const tw::Json node = tw::Json::parse(json);
        tw::Archive ar = tw::Archive::Reader(node, "skill.json");
        ar.Value(*skill);
        return skill;
    }

    BoxWorld world;
    AttackerScan attacker{world};
    DefenderScan defender{world};
};

}  // namespace

TEST_F(TargetScanTest, OfTwoEquallyNearEnemiesTheEarlierInTheListIsChosen) {
    FakeTroop* east = world.Add({3, 0, 0});
    FakeTroop* west = world.Add({-3, 0, 0});
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), east);
    EXPECT_EQ(attacker.RangeScanTarget(Attacker({0, 0, 0}), 5), east);
    std::swap(world.defenders[0], world.defenders[1]);
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), west);
    EXPECT_EQ(attacker.RangeScanTarget(Attacker({0, 0, 0}), 5), west);
}

TEST_F(TargetScanTest, MeleeTakesTheNearestAliveOneInRange) {
    world.Add({4, 0, 0});
    FakeTroop* near = world.Add({2, 0, 1});
    FakeTroop* dead = world.Add({1, 0, 0});
    dead->alive = false;
    world.Add({6, 0, 0});  // out of range
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), near);
    near->alive = false;
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), world.defenders[0]);
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 3.9f), nullptr);
}

TEST_F(TargetScanTest, ARangedScanPrefersTheLeastHuntedEnemyEvenAtTheEdgeOfItsRange) {
    FakeTroop* close = world.Add({2, 0, 0});
    close->hunters = 2;
    FakeTroop* edge = world.Add({0, 0, 9.5f});
    const auto v = Attacker({0, 0, 0}, ScanType::Range);
    EXPECT_EQ(attacker.RangeScanTarget(v, 10), edge);
    edge->hunters = 2;  // equally hunted: the earlier one
    EXPECT_EQ(attacker.RangeScanTarget(v, 10), close);
}

TEST_F(TargetScanTest, ALobbedLineOfFireIsBlockedByARoofAndAWallAtTheShooterButNotByALowObstacle) {
    struct Case {
        const char* name;
        Box obstacle;
        bool blocks;
    };
    const Case cases[] = {
        {"a roof over the target reaching toward the shooter", {{3, 2, -2}, {11, 2.4f, 2}}, true},
        {"a tall wall right in front of the shooter", {{1, 0, -3}, {1.5f, 8, 3}}, true},
        {"a low obstacle near the target", {{7.5f, 0, -2}, {8, 1.2f, 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWorld w;
        FakeTroop* target = w.Add({9, 0, 0});
        FakeTroop* other = w.Add({-9, 0, 0});
        other->hunters = 3;
        w.walls.push_back(c.obstacle);
        AttackerScan a{w};
        DefenderScan d{w};
        auto v = Attacker({0, 0, 0}, ScanType::Range);
        v.opponents = w.defenders;
        EXPECT_EQ(a.RangeScanTarget(v, 10), c.blocks ? other : target);
        // Defenders shoot the same way: the roles swapped.
        auto dv = Defender({0, 0, 0}, ScanType::Range);
        dv.opponents = w.defenders;
        EXPECT_EQ(d.RangeScanTarget(dv, 10, glm::vec3(0)), c.blocks ? other : target);
    }
}

TEST_F(TargetScanTest, HeightLimitsOfMeleeScans) {
    struct Case {
        const char* name;
        float below;
        bool attackerMelee, combative, defenderMelee;
    };
    const Case cases[] = {
        {"level", 0, true, true, true},     {"2 below", 2, true, true, true},
        {"3 below", 3, false, true, true},  {"4 below", 4, false, true, true},
        {"5 below", 5, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWorld w;
        FakeTroop* enemy = w.Add({3, -c.below, 0});
        FakeTroop* raider = w.Add({3, -c.below, 0}, kAttackerMask);
        AttackerScan a{w};
        DefenderScan d{w};
        auto v = Attacker({0, 0, 0});
        v.opponents = w.defenders;
        EXPECT_EQ(a.MeleeScanTarget(v, 8) == enemy, c.attackerMelee);
        EXPECT_EQ(a.MeleeCombativeScanTarget(v, 8) == enemy, c.combative);
        auto dv = Defender({0, 0, 0});
        dv.opponents = w.attackers;
        EXPECT_EQ(d.MeleeScanTarget(dv, 8, glm::vec3(0), false) == raider, c.defenderMelee);
    }
}

TEST_F(TargetScanTest, TerrainBlocksMeleeReachButNotACombativeOne) {
    FakeTroop* enemy = world.Add({4, 0, 0});
    world.Wall({2, 0, -2}, {2.5f, 5, 2});
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 6), nullptr);
    EXPECT_EQ(attacker.MeleeCombativeScanTarget(Attacker({0, 0, 0}), 6), enemy);
}

TEST_F(TargetScanTest, AnEnemyBehindAnotherIsNotReachedThroughIt) {
    FakeTroop* front = world.Add({2, 0, 0});
    world.Add({4, 0, 0});
    front->alive = false;  // gone from the rays too
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 6), world.defenders[1]);
    // A living one in the way is met first: only the nearer one can be chosen.
    world.Add({3, 0, 0});
    std::swap(world.defenders[1], world.defenders[2]);
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 6), world.defenders[1]);
}

TEST_F(TargetScanTest, WithAllHousesDestroyedEveryAttackerScansAsCombativeMeleeAtRange100) {
    FakeTroop* far = world.Add({60, -10, 0});  // far below: no height limit either
    world.Wall({20, 0, -5}, {21, 30, 5});      // and terrain does not count
    for (ScanType type : {ScanType::Melee, ScanType::MeleeCombative, ScanType::Range}) {
        auto v = Attacker({0, 0, 0}, type);
        v.allHousesDestroyed = true;
        const auto choice = attacker.ScanSkillOrNormal(v, 5);
        EXPECT_FALSE(choice.skill);
        EXPECT_EQ(choice.target, far);
    }
}

TEST_F(TargetScanTest, TheEntryPointScansByScanType) {
    FakeTroop* lowAndNear = world.Add({2, -3, 0});
    lowAndNear->hunters = 4;
    FakeTroop* level = world.Add({4, 0, 0});
    EXPECT_EQ(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, ScanType::Melee), 6).target, level);
    EXPECT_EQ(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, ScanType::MeleeCombative), 6).target,
              lowAndNear);
    EXPECT_EQ(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, ScanType::Range), 6).target, level);
    EXPECT_THROW(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, static_cast<ScanType>(9)), 6),
                 std::logic_error);
}

TEST_F(TargetScanTest, ASkillIsCastAtMostMaxCastTimesAndNeverWithinItsCooldown) {
    auto skill = Skill(
        R"({"_maxCastTime": 2, "_cooldown": 10, "_scanXZDistance": [0, 12], "_scanYDistance": [-1, 5]})");
    FakeTroop* near = world.Add({3, 0, 0});
    FakeTroop* skillOnly = world.Add({11, 0, 0});  // beyond the normal range of 5
    near->hunters = 1;
    struct Step {
        double now;
        bool skill;
        FakeTroop* target;
        int casts;
    };
    const Step steps[] = {
        {0, true, skillOnly, 1},                           // the first cast never waits
        {5, false, near, 1},                               // cooling down: a normal scan
        {10, false, near, 1},                              // not yet past the cooldown
        {10.5, true, skillOnly, 2}, {40, false, near, 2},  // budget spent
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        auto v = Attacker({0, 0, 0});
        v.skill = skill.get();
        v.now = s.now;
        const auto choice = attacker.ScanSkillOrNormal(v, 5);
        EXPECT_EQ(choice.skill, s.skill);
        EXPECT_EQ(choice.target, s.target);
        EXPECT_EQ(attacker.budget().castSkillCount(), s.casts);
    }
}

TEST_F(TargetScanTest, ASkillScanWithoutATargetOwnsTheDecisionButSpendsNothing) {
    auto skill = Skill(
        R"({"_maxCastTime": 1, "_cooldown": 0, "_scanXZDistance": [0, 12], "_scanYDistance": [-1, 5]})");
    FakeTroop* high = world.Add({3, 6, 0});  // the shooter is 6 lower: outside [-1, 5]
    auto v = Attacker({0, 0, 0}, ScanType::MeleeCombative);
    v.skill = skill.get();
    const auto choice = attacker.ScanSkillOrNormal(v, 5);
    EXPECT_TRUE(choice.skill);
    EXPECT_EQ(choice.target, nullptr);
    EXPECT_EQ(attacker.budget().castSkillCount(), 0);
    high->pos.y = -4;  // 5.5 below the left hand
    EXPECT_EQ(attacker.SkillScanTarget(v, 12, {-1, 5}), nullptr);
    high->pos.y = -3;
    EXPECT_EQ(attacker.SkillScanTarget(v, 12, {-1, 5}), high);
}

TEST_F(TargetScanTest, OnABoatASkillIsCastOnlyWhenItMayBeCastFromOne) {
    FakeTroop* enemy = world.Add({8, 0, 0});
    for (bool evenOnBoat : {false, true}) {
        SCOPED_TRACE(evenOnBoat);
        auto skill = Skill(evenOnBoat ? R"({"_maxCastTime": 5, "_rangeScanEvenOnBoat": true})"
                                      : R"({"_maxCastTime": 5})");
        AttackerScan a{world};
        auto v = Attacker({0, 0, 0}, ScanType::Range);
        v.skill = skill.get();
        v.onBoat = true;
        const auto choice = a.ScanSkillOrNormal(v, 9);
        EXPECT_EQ(choice.skill, evenOnBoat);
        EXPECT_EQ(choice.target, enemy);
        v.onBoat = false;
        EXPECT_TRUE(a.ScanSkillOrNormal(v, 9).skill || evenOnBoat);
    }
}

TEST_F(TargetScanTest, DefendersSkipBoatsForMeleeUnlessAskedAndShootAtThem) {
    FakeTroop* onBoat = world.Add({0, 0, 2}, kAttackerMask);
    onBoat->boat = true;
    FakeTroop* ashore = world.Add({4, 0, 0}, kAttackerMask);
    const auto v = Defender({0, 0, 0});
    EXPECT_EQ(defender.MeleeScanTarget(v, 6, glm::vec3(0), false), ashore);
    EXPECT_EQ(defender.MeleeScanTarget(v, 6, glm::vec3(0), true), onBoat);
    EXPECT_EQ(defender.ScanTarget(v, 6, glm::vec3(0), false), ashore);
    auto ranged = Defender({0, 0, 0}, ScanType::Range);
    EXPECT_EQ(defender.ScanTarget(ranged, 6, glm::vec3(0), false), onBoat);
    auto combative = Defender({0, 0, 0}, ScanType::MeleeCombative);
    EXPECT_THROW(defender.ScanTarget(combative, 6, glm::vec3(0), false), std::logic_error);
}

TEST_F(TargetScanTest, ADefenderGuardsTheGivenSourceNotItsFeet) {
    world.Add({-3, 0, 0}, kAttackerMask);                        // near the defender
    FakeTroop* nearArea = world.Add({12, 0, 0}, kAttackerMask);  // near the area's centre
    const auto v = Defender({0, 0, 0});
    EXPECT_EQ(defender.MeleeScanTarget(v, 4, glm::vec3(10, 0, 0), false), nearArea);
    EXPECT_EQ(defender.MeleeScanTarget(v, 4, glm::vec3(0), false), world.attackers[0]);
    EXPECT_TRUE(DefenderScan::IsOwnSource(glm::vec3(1e-6f, 0, 0)));
    EXPECT_FALSE(DefenderScan::IsOwnSource(glm::vec3(1e-4f, 0, 0)));
}

TEST_F(TargetScanTest, RaysAreCastOnlyForCandidatesThatPassTheCheapTestsBestFirst) {
    for (int i = 0; i < 200; ++i) world.Add({3.f + 0.05f * i, 0, static_cast<float>(i % 7)});
    for (int i = 0; i < 100; ++i) world.Add({50.f + i, 0, 0});  // out of range
    world.rays = 0;
    EXPECT_NE(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 20), nullptr);
    EXPECT_EQ(world.rays, 1);
    world.rays = 0;
    EXPECT_NE(attacker.RangeScanTarget(Attacker({0, 0, 0}), 20), nullptr);
    EXPECT_EQ(world.rays, 2);  // the two segments of one line of fire
    world.rays = 0;
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({-100, 0, 0}), 20), nullptr);
    EXPECT_EQ(world.rays, 0);
}

TEST(FireLine, TheFakeMiddlePointClimbsAtMostFourUnitsTowardTheRaisedEnd) {
    struct Case {
        glm::vec3 start, target, middle, end;
    };
    const float s = 4.f / std::sqrt(125.f);
    const Case cases[] = {
        // far: 4 units along the line to the end raised by 4 x the height difference
        {{0, 0, 0}, {10, 0, 0}, {10 * s, 5 * s, 0}, {10, 1, 0}},
        // level with the chest and near: the plain midpoint
        {{0, 1, 0}, {1, 0, 0}, {0.5f, 1, 0}, {1, 1, 0}},
        // near but higher: the midpoint to the raised end
        {{0, 2, 0}, {1, 0, 0}, {0.5f, 3.5f, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto [middle, end] = FireLine::CalculateFakeMiddleEnd(c.start, c.target);
        EXPECT_NEAR(glm::distance(end, c.end), 0.f, 1e-5f);
        EXPECT_NEAR(glm::distance(middle, c.middle), 0.f, 1e-4f) << middle.x << " " << middle.y;
    }
}
