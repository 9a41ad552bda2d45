/*
 * Checks which target the attacker and defender scans choose, and at what cost in rays, on small
 * hand-built worlds. The first group fills a world, makes a view of it from one standing point and
 * compares the scan's answer with a known troop. A short middle part checks the bent line of fire
 * by its coordinates. The last group runs the same scans with and without a grid index over the
 * opponent lists and demands identical targets and ray counts, then tests the grid alone. Troops
 * have to be added before a view is made, since the view takes its opponents from the list at that
 * moment.
 */
#include "tests/game/troops/fsm/ScanFixture.h"

#include "config/SkillExtraConfig.h"
#include "engine/core/Archive.h"
#include "troops/fsm/AttackerTargetScan.h"
#include "troops/fsm/DefenderTargetScan.h"
#include "troops/fsm/FireLine.h"
#include "troops/fsm/TroopGrid.h"
#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>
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
        // The eye and hand points are derived from the standing point, 2 and 1.5 units up, so a
        // test needs to give one position only. Height limits and rays depend on these offsets.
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
        // The mirror image of the attacker's view: opponents and mask both name the attackers'
        // side. Changing one without the other would make rays miss the very troops on the list.
        v.enemyMapMask = kAttackerMask | kMapMask;
        v.mapMask = kMapMask;
        v.scanType = type;
        return v;
    }
    // Builds the config through the archive reader, so a test states just the fields it cares
    // about. Views hold the raw pointer from get(), so the caller has to keep the returned
    // shared_ptr alive while it scans.
    static std::shared_ptr<SkillExtraConfig> Skill(const char* json) {
        auto skill = std::make_shared<SkillExtraConfig>();
        const tw::Json node = tw::Json::parse(json);
        tw::Archive ar = tw::Archive::Reader(node, "skill.json");
        ar.Value(*skill);
        return skill;
    }

    // Has to be declared before the two scans: members are initialised in declaration order, and
    // both are constructed from it.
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
    // Both stand 3 units away, so list order alone decides. Swapping the entries without moving
    // anyone has to flip the answer.
    std::swap(world.defenders[0], world.defenders[1]);
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), west);
    EXPECT_EQ(attacker.RangeScanTarget(Attacker({0, 0, 0}), 5), west);
}

TEST_F(TargetScanTest, MeleeTakesTheNearestAliveOneInRange) {
    world.Add({4, 0, 0});
    // About 2.24 units away, nearer than the one at 4 but farther than the dead one at 1, so the
    // test fails if the dead are not skipped.
    FakeTroop* near = world.Add({2, 0, 1});
    FakeTroop* dead = world.Add({1, 0, 0});
    dead->alive = false;
    world.Add({6, 0, 0});  // out of range
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), near);
    near->alive = false;
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 5), world.defenders[0]);
    // The only living candidate within 5 stands at 4, so a range of 3.9 leaves nobody and the scan
    // answers null.
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 3.9f), nullptr);
}

TEST_F(TargetScanTest, ARangedScanPrefersTheLeastHuntedEnemyEvenAtTheEdgeOfItsRange) {
    FakeTroop* close = world.Add({2, 0, 0});
    // Two hunters against none: the enemy 9.5 units away has to win over the one at 2, so distance
    // does not decide here.
    close->hunters = 2;
    FakeTroop* edge = world.Add({0, 0, 9.5f});
    const auto v = Attacker({0, 0, 0}, ScanType::Range);
    EXPECT_EQ(attacker.RangeScanTarget(v, 10), edge);
    edge->hunters = 2;  // equally hunted: the earlier one
    EXPECT_EQ(attacker.RangeScanTarget(v, 10), close);
}

// Each case puts one obstacle on the way to the preferred target. If the shot is blocked, the scan
// has to fall back to the enemy on the opposite side, which no obstacle touches.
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
        // More hunted, so this one is chosen only when the line to the other target is blocked; an
        // unhunted troop here would make the result depend on list order.
        other->hunters = 3;
        w.walls.push_back(c.obstacle);
        AttackerScan a{w};
        DefenderScan d{w};
        auto v = Attacker({0, 0, 0}, ScanType::Range);
        v.opponents = w.defenders;
        EXPECT_EQ(a.RangeScanTarget(v, 10), c.blocks ? other : target);
        // Defenders shoot the same way: the roles swapped.
        auto dv = Defender({0, 0, 0}, ScanType::Range);
        // Replaces the empty attacker list of the fixture's world. The targets are still on the
        // defender layer, which the defender's mask leaves out, so only the map boxes can stop
        // these rays.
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
    // The limits lie between neighbouring rows: attacker melee accepts 2 below and refuses 3,
    // defender melee accepts 4 and refuses 5, and the combative scan takes them all.
    const Case cases[] = {
        {"level", 0, true, true, true},     {"2 below", 2, true, true, true},
        {"3 below", 3, false, true, true},  {"4 below", 4, false, true, true},
        {"5 below", 5, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWorld w;
        // Even 5 below, the enemy is about 5.83 units away, within the range of 8, so a refusal
        // comes from the height limit and not from distance.
        FakeTroop* enemy = w.Add({3, -c.below, 0});
        // Stands on the same spot as the enemy but on the other layer and list, so each scan meets
        // only its own opponent.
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
    // The wall is 5 high and stands between the two, across the straight way from the scanner to
    // the enemy. The combative scan has to ignore it and still return the enemy.
    world.Wall({2, 0, -2}, {2.5f, 5, 2});
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 6), nullptr);
    EXPECT_EQ(attacker.MeleeCombativeScanTarget(Attacker({0, 0, 0}), 6), enemy);
}

TEST_F(TargetScanTest, AnEnemyBehindAnotherIsNotReachedThroughIt) {
    FakeTroop* front = world.Add({2, 0, 0});
    world.Add({4, 0, 0});
    // The dead troop stays on the list and in the world, so both the candidate test and the ray
    // have to pass over it for the one at 4 to be found.
    front->alive = false;  // gone from the rays too
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 6), world.defenders[1]);
    // A living one in the way is met first: only the nearer one can be chosen.
    world.Add({3, 0, 0});
    // Puts the troop at 3 ahead of the one at 4, so index 1 now names the nearer one in the check
    // below.
    std::swap(world.defenders[1], world.defenders[2]);
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 6), world.defenders[1]);
}

TEST_F(TargetScanTest, WithAllHousesDestroyedEveryAttackerScansAsCombativeMeleeAtRange100) {
    // About 60.8 units away, far outside the normal range of 5 passed below but inside the 100
    // that applies once all houses are gone.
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
    // Near but 3 below and hunted by four, so one layout tells the scan types apart: melee refuses
    // it for its height, combative takes it as the nearest (about 3.6 against 4), and ranged
    // prefers the unhunted one.
    FakeTroop* lowAndNear = world.Add({2, -3, 0});
    lowAndNear->hunters = 4;
    FakeTroop* level = world.Add({4, 0, 0});
    EXPECT_EQ(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, ScanType::Melee), 6).target, level);
    EXPECT_EQ(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, ScanType::MeleeCombative), 6).target,
              lowAndNear);
    EXPECT_EQ(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, ScanType::Range), 6).target, level);
    // A value outside the handled scan types has to be reported as a logic error rather than give
    // an empty choice.
    EXPECT_THROW(attacker.ScanSkillOrNormal(Attacker({0, 0, 0}, static_cast<ScanType>(9)), 6),
                 std::logic_error);
}

TEST_F(TargetScanTest, ASkillIsCastAtMostMaxCastTimesAndNeverWithinItsCooldown) {
    auto skill = Skill(
        R"({"_maxCastTime": 2, "_cooldown": 10, "_scanXZDistance": [0, 12], "_scanYDistance": [-1, 5]})");
    FakeTroop* near = world.Add({3, 0, 0});
    FakeTroop* skillOnly = world.Add({11, 0, 0});  // beyond the normal range of 5
    // Makes the skill scan prefer the unhunted troop at 11, within its reach of 12. A normal scan
    // of range 5 can reach only this one, so the target also shows which scan ran.
    near->hunters = 1;
    struct Step {
        double now;
        bool skill;
        FakeTroop* target;
        int casts;
    };
    // The steps share one scanner, whose count and last cast time carry over, so their order
    // matters. With a cooldown of 10 from the cast at 0, a scan at exactly 10 is still refused and
    // one at 10.5 is accepted.
    const Step steps[] = {
        {0, true, skillOnly, 1},                           // the first cast never waits
        {5, false, near, 1},                               // cooling down: a normal scan
        {10, false, near, 1},                              // not yet past the cooldown
        {10.5, true, skillOnly, 2}, {40, false, near, 2},  // budget spent
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        auto v = Attacker({0, 0, 0});
        // The view is made anew for each step, so the skill and the clock have to be set again
        // every time.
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
    // The skill flag without a target means that no normal scan was tried in its place; the zero
    // count below shows that an empty skill scan leaves the one permitted cast available.
    EXPECT_TRUE(choice.skill);
    EXPECT_EQ(choice.target, nullptr);
    EXPECT_EQ(attacker.budget().castSkillCount(), 0);
    high->pos.y = -4;  // 5.5 below the left hand
    EXPECT_EQ(attacker.SkillScanTarget(v, 12, {-1, 5}), nullptr);
    // The height is the left hand's minus the target's: 1.5 - (-3) = 4.5, just inside the upper
    // limit of 5, where -4 gave 5.5.
    high->pos.y = -3;
    EXPECT_EQ(attacker.SkillScanTarget(v, 12, {-1, 5}), high);
}

TEST_F(TargetScanTest, OnABoatASkillIsCastOnlyWhenItMayBeCastFromOne) {
    FakeTroop* enemy = world.Add({8, 0, 0});
    for (bool evenOnBoat : {false, true}) {
        SCOPED_TRACE(evenOnBoat);
        auto skill = Skill(evenOnBoat ? R"({"_maxCastTime": 5, "_rangeScanEvenOnBoat": true})"
                                      : R"({"_maxCastTime": 5})");
        // A fresh scanner for each round, so that casts from the first do not count against the
        // budget or cooldown of the second.
        AttackerScan a{world};
        auto v = Attacker({0, 0, 0}, ScanType::Range);
        v.skill = skill.get();
        v.onBoat = true;
        const auto choice = a.ScanSkillOrNormal(v, 9);
        EXPECT_EQ(choice.skill, evenOnBoat);
        EXPECT_EQ(choice.target, enemy);
        v.onBoat = false;
        // When the skill was allowed on the boat, the scan above has already cast it and the
        // cooldown may hold it back now, so that round is excused. The other round has cast
        // nothing and has to use the skill ashore.
        EXPECT_TRUE(a.ScanSkillOrNormal(v, 9).skill || evenOnBoat);
    }
}

TEST_F(TargetScanTest, DefendersSkipBoatsForMeleeUnlessAskedAndShootAtThem) {
    // Nearer than the troop ashore and earlier on the list, so it wins wherever boats count and
    // loses only where they are skipped.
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
    // Combative melee exists for attackers; asking a defender for it has to throw.
    EXPECT_THROW(defender.ScanTarget(combative, 6, glm::vec3(0), false), std::logic_error);
}

TEST_F(TargetScanTest, ADefenderGuardsTheGivenSourceNotItsFeet) {
    world.Add({-3, 0, 0}, kAttackerMask);                        // near the defender
    // Only 2 units from the source at x = 10 but 12 from the defender, whose range is 4. It can be
    // found only if the distance is measured from the source.
    FakeTroop* nearArea = world.Add({12, 0, 0}, kAttackerMask);  // near the area's centre
    const auto v = Defender({0, 0, 0});
    EXPECT_EQ(defender.MeleeScanTarget(v, 4, glm::vec3(10, 0, 0), false), nearArea);
    EXPECT_EQ(defender.MeleeScanTarget(v, 4, glm::vec3(0), false), world.attackers[0]);
    // A source of practically zero stands for the scanner's own position. The two checks bracket
    // the tolerance: 1e-6 still counts as zero, 1e-4 is already a real place.
    EXPECT_TRUE(DefenderScan::IsOwnSource(glm::vec3(1e-6f, 0, 0)));
    EXPECT_FALSE(DefenderScan::IsOwnSource(glm::vec3(1e-4f, 0, 0)));
}

TEST_F(TargetScanTest, RaysAreCastOnlyForCandidatesThatPassTheCheapTestsBestFirst) {
    // These 200 all lie within 20 units, the farthest less than 15 away, so a scan that cast a ray
    // for every candidate in range would show up at once in the counter.
    for (int i = 0; i < 200; ++i) world.Add({3.f + 0.05f * i, 0, static_cast<float>(i % 7)});
    for (int i = 0; i < 100; ++i) world.Add({50.f + i, 0, 0});  // out of range
    world.rays = 0;
    EXPECT_NE(attacker.MeleeScanTarget(Attacker({0, 0, 0}), 20), nullptr);
    // The best candidate is tried first and its ray succeeds, so the other 199 cost nothing.
    EXPECT_EQ(world.rays, 1);
    world.rays = 0;
    EXPECT_NE(attacker.RangeScanTarget(Attacker({0, 0, 0}), 20), nullptr);
    EXPECT_EQ(world.rays, 2);  // the two segments of one line of fire
    world.rays = 0;
    // From here the nearest troop is 103 units away, so distance rejects the whole list before a
    // single ray.
    EXPECT_EQ(attacker.MeleeScanTarget(Attacker({-100, 0, 0}), 20), nullptr);
    EXPECT_EQ(world.rays, 0);
}

TEST(FireLine, TheFakeMiddlePointClimbsAtMostFourUnitsTowardTheRaisedEnd) {
    struct Case {
        glm::vec3 start, target, middle, end;
    };
    // In the first case the end lies 1 above the target and the raised end 4 higher, at (10, 5).
    // That is sqrt(125) units from the start, so s scales the vector to length 4 and the middle
    // comes to about (3.58, 1.79).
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
        // A looser tolerance than for the end point, as the middle goes through a square root and
        // a scaling.
        EXPECT_NEAR(glm::distance(middle, c.middle), 0.f, 1e-4f) << middle.x << " " << middle.y;
    }
}

// ---------------------------------------------------------------- the grid pre-filter

namespace {

// A mixed crowd on both sides: clusters and stragglers, terraces, troops on boats, dead
// ones, hunted ones, walls and a roof; positions from a fixed little generator.
void FillVariedLayout(BoxWorld& w) {
    unsigned seed = 12345u;
    auto next = [&seed](float lo, float hi) {
        // The unsigned product wraps around, which is well defined. With a 32-bit unsigned the
        // shift leaves 24 bits, which a float holds exactly, so the fraction reaches 0 but stays
        // below 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const glm::vec3 clusters[] = {{0, 0, 0}, {9, 2, 4}, {-14, -3, 6}, {30, 0, -20}, {-40, 5, -35}};
    for (int i = 0; i < 260; ++i) {
        const glm::vec3 c = clusters[i % 5];
        const float spread = i % 11 == 0 ? 45.f : 7.f;  // some stragglers far out
        const glm::vec3 p(c.x + next(-spread, spread), c.y + next(-1.5f, 1.5f),
                          c.z + next(-spread, spread));
        // Sides, clusters, stragglers, dead and boats follow i modulo 2, 5, 11, 13 and 17. These
        // have no common factors, so the traits mix instead of always falling on the same cluster
        // or side.
        FakeTroop* t = w.Add(p, i % 2 ? kAttackerMask : kDefenderMask);
        // Truncation of a value from 0 up to but not including 4 gives 0 to 3 hunters, so many
        // troops tie and list order gets tested as well.
        t->hunters = static_cast<int>(next(0.f, 4.f));
        t->alive = i % 13 != 0;
        t->boat = i % 17 == 0;
    }
    // Two equally near enemies of a scanner at the origin: the earlier one must win.
    w.Add({2.5f, 0, 0});
    w.Add({-2.5f, 0, 0});
    w.Wall({4, 0, -6}, {4.6f, 5, 6});
    w.Wall({-10, 0, 2}, {-9.4f, 3, 12});
    w.Wall({6, 2.2f, 0}, {14, 2.6f, 8});  // a roof over part of the second cluster
}

struct ScanCase {
    const char* name;
    glm::vec3 at;
    float range;
};

// Besides ordinary places, the list holds the ranges an index could get wrong: zero, negative, and
// one so large that a square spans far more cells than could be visited.
const ScanCase kScanCases[] = {
    {"centre of the main cluster, short", {0, 0, 0}, 3},
    {"centre of the main cluster, chase", {0, 0, 0}, 9},
    {"between clusters", {5, 1, 2}, 14},
    {"under the roof", {9, 2, 4}, 6},
    {"low cluster", {-14, -3, 6}, 12},
    {"straggler land", {40, 0, 40}, 20},
    {"far off the crowd", {200, 0, -200}, 30},
    {"on a cell border", {4, 0, -8}, 8},
    {"zero range", {0, 0, 0}, 0},
    {"negative range", {0, 0, 0}, -3},
    {"all houses fallen", {0, 0, 0}, 100},
    {"huge", {0, 0, 0}, 1e30f},
};

// Every scan of both brains, as (name, target) pairs, with the rays each cast.
struct ScanResults {
    // Both vectors grow together, one entry per scan, so the same index names a target and the
    // rays spent on finding it.
    std::vector<const FakeTroop*> targets;
    std::vector<int> rays;
};

ScanResults RunEveryScan(BoxWorld& w) {
    ScanResults out;
    auto skill = std::make_shared<SkillExtraConfig>();
    for (const ScanCase& c : kScanCases) {
        // New scanners for each case keep any state of one case out of the next, so two runs can
        // differ only through the index.
        AttackerTargetScan<FakeTroop, BoxWorld> a{w};
        DefenderTargetScan<FakeTroop, BoxWorld> d{w};
        AttackerScanView<FakeTroop> v;
        v.opponents = w.defenders;
        v.position = c.at;
        v.hittable = c.at + glm::vec3(0, 2, 0);
        v.leftHand = c.at + glm::vec3(-0.3f, 1.5f, 0);
        v.enemyMask = kDefenderMask;
        v.enemyMapMask = kDefenderMask | kMapMask;
        v.mapMask = kMapMask;
        DefenderScanView<FakeTroop> dv;
        dv.opponents = w.attackers;
        dv.position = c.at;
        dv.hittable = c.at + glm::vec3(0, 2, 0);
        dv.leftHand = c.at + glm::vec3(-0.3f, 1.5f, 0);
        dv.enemyMapMask = kAttackerMask | kMapMask;
        dv.mapMask = kMapMask;
        // The scan runs while the argument is evaluated, so by now the counter holds its rays.
        // Clearing it here gives the next scan a count of its own.
        const auto record = [&](const FakeTroop* t) {
            out.targets.push_back(t);
            out.rays.push_back(w.rays);
            w.rays = 0;
        };
        w.rays = 0;
        // Nine scans per case, always in this order. The comparison test finds the case and scan
        // of an entry by dividing by 9, so adding or removing a call here means changing that
        // number too.
        record(a.MeleeScanTarget(v, c.range));
        record(a.MeleeCombativeScanTarget(v, c.range));
        record(a.RangeScanTarget(v, c.range));
        record(a.SkillScanTarget(v, c.range, {-1, 4}));
        record(d.MeleeScanTarget(dv, c.range, glm::vec3(0), false));
        record(d.MeleeScanTarget(dv, c.range, glm::vec3(0), true));
        // A source away from the scanner: the grid has to be searched around that point, not
        // around the defender's feet.
        record(d.MeleeScanTarget(dv, c.range, c.at + glm::vec3(3, 0, -2), false));
        record(d.RangeScanTarget(dv, c.range, glm::vec3(0)));
        record(d.RangeScanTarget(dv, c.range, c.at + glm::vec3(-2, 1, 1)));
    }
    return out;
}

// Moves all three points together, since shifting the position alone would leave the rays starting
// at the old place. The view is taken by value, so the caller's stays as it was.
AttackerScanView<FakeTroop> Offset(AttackerScanView<FakeTroop> v, glm::vec3 by) {
    v.position += by;
    v.hittable += by;
    v.leftHand += by;
    return v;
}

}  // namespace

TEST(TroopGridScan, AnIndexedListGivesTheSameTargetsAndRaysAsAPlainWalk) {
    BoxWorld w;
    FillVariedLayout(w);
    // Has to run before the indexes below exist, so that these scans walk the plain lists.
    const ScanResults plain = RunEveryScan(w);
    int found = 0;
    for (const FakeTroop* t : plain.targets) found += t != nullptr;
    ASSERT_GT(found, 40);  // the layout gives the scans something to choose from
    // Some scans have to come back empty as well, so that agreement on null is tested too.
    ASSERT_LT(found, static_cast<int>(plain.targets.size()));

    // The scans are not handed these objects: Find looks an index up by its list. Both have to
    // stay alive through the second run.
    TroopIndex<FakeTroop> defenders(w.defenders), attackers(w.attackers);
    ASSERT_NE(TroopIndex<FakeTroop>::Find(w.defenders), nullptr);
    const ScanResults indexed = RunEveryScan(w);
    ASSERT_EQ(indexed.targets.size(), plain.targets.size());
    for (size_t i = 0; i < plain.targets.size(); ++i) {
        // Entry 31, for example, is case 31 / 9 = 3, under the roof, and scan 31 % 9 = 4, the
        // defender's melee scan without boats.
        SCOPED_TRACE(std::string(kScanCases[i / 9].name) + ", scan " + std::to_string(i % 9));
        EXPECT_EQ(indexed.targets[i], plain.targets[i]);
        // Equal ray counts show that candidates were tried in the same order, which equal targets
        // alone would not prove.
        EXPECT_EQ(indexed.rays[i], plain.rays[i]);
    }
}

TEST(TroopGridScan, TroopsThatMovedWithinTheSlackSinceTheBuildAreStillFound) {
    BoxWorld w;
    FillVariedLayout(w);
    // Held in optionals so that the indexes can be removed halfway through while the world and its
    // moved troops stay.
    std::optional<TroopIndex<FakeTroop>> defenders(std::in_place, w.defenders);
    std::optional<TroopIndex<FakeTroop>> attackers(std::in_place, w.attackers);
    const TroopGrid<FakeTroop>* grid = TroopIndex<FakeTroop>::Find(w.defenders);
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->slack(), TroopIndex<FakeTroop>::kSlackBase);
    // The result is not needed; the lookup comes before the move so that the attackers' grid too
    // is asked for while the troops stand at their old places.
    TroopIndex<FakeTroop>::Find(w.attackers);
    // Within the same frame every troop takes a step of just under the slack, each its
    // own way; the grids are not rebuilt, and the scans must not notice.
    const float step = grid->slack() * 0.99f;
    int k = 0;
    for (FakeTroop& t : w.troops) {
        const float a = 0.7f * static_cast<float>(k++);
        // The cosine and sine form a unit vector, so each troop moves exactly one step on the
        // ground, in a direction 0.7 radians on from the previous troop's.
        t.pos += step * glm::vec3(std::cos(a), 0, std::sin(a));
    }
    const ScanResults indexed = RunEveryScan(w);
    // The plain run has to come after the move, because both runs must see the same positions. The
    // grid pointer is not used past this point; the step was worked out earlier.
    defenders.reset();
    attackers.reset();
    ASSERT_EQ(TroopIndex<FakeTroop>::Find(w.defenders), nullptr);
    const ScanResults plain = RunEveryScan(w);
    EXPECT_EQ(indexed.targets, plain.targets);
    EXPECT_EQ(indexed.rays, plain.rays);
}

TEST(TroopGridScan, TheGridFollowsChangesOfTheListAndNewFrames) {
    BoxWorld w;
    FakeTroop* east = w.Add({3, 0, 0});
    FakeTroop* west = w.Add({-3, 0, 0});
    TroopIndex<FakeTroop> index(w.defenders);
    AttackerTargetScan<FakeTroop, BoxWorld> a{w};
    AttackerScanView<FakeTroop> v;
    v.opponents = w.defenders;
    v.enemyMask = kDefenderMask;
    v.enemyMapMask = kDefenderMask | kMapMask;
    v.mapMask = kMapMask;
    v.hittable = {0, 2, 0};
    v.leftHand = {0, 1.5f, 0};
    EXPECT_EQ(a.MeleeScanTarget(v, 5), east);
    // Reordered: the tie now goes to the other one.
    std::swap(w.defenders[0], w.defenders[1]);
    // A swap leaves the length of the list unchanged, so the index has to be told about it;
    // growth, as tested next, it notices by itself.
    index.MarkChanged();
    EXPECT_EQ(a.MeleeScanTarget(v, 5), west);
    // A troop added: the list grew, the grid is rebuilt without being told.
    FakeTroop* added = w.Add({0, 0, 1});
    // Taken again because push_back may have moved the vector's storage, and the view has to cover
    // the new entry.
    v.opponents = w.defenders;
    EXPECT_EQ(a.MeleeScanTarget(v, 5), added);
    // Gone a long way: the next frame's grid has them there.
    added->pos = {60, 0, 0};
    east->pos = {60, 0, 1};
    // No new frame has begun, yet neither moved troop may be chosen: the scan checks real
    // positions, and only the one at -3 is still in range.
    EXPECT_EQ(a.MeleeScanTarget(v, 5), west);
    // Starts a new frame, after which the lookup has to place troops where they stand now. Without
    // it the grid could still have them around the origin.
    tw::Time::BeginFrame(1.f / 60.f);
    EXPECT_EQ(a.MeleeScanTarget(Offset(v, {60, 0, 0}), 5), added);
}

TEST(TroopGrid, ReportsEachTroopNearTheSquareOnceAndTheUnplacedOnesAlways) {
    BoxWorld w;
    // A row along x from -70 to 77 in steps of 3, long enough to cross many cells, with z running
    // from 0 to 4.
    for (int i = 0; i < 50; ++i) w.Add({static_cast<float>(i * 3 - 70), 0, static_cast<float>(i % 5)});
    FakeTroop* lost = w.Add({std::nanf(""), 0, 0});
    // Goes straight onto the list as entry 51, after the NaN troop at 50; the world itself holds
    // no such troop.
    w.defenders.push_back(nullptr);
    TroopGrid<FakeTroop> grid;
    grid.Build(w.defenders, 1.f);
    for (float range : {0.f, 2.f, 7.5f, 40.f}) {
        for (float x = -80.f; x <= 90.f; x += 6.5f) {
            SCOPED_TRACE(testing::Message() << "range " << range << " at " << x);
            std::vector<int> seen;
            // Collects list indices, which is what the grid reports. The query's height of 5
            // differs from the troops' 0 on purpose, as the search covers a square on the ground.
            ASSERT_TRUE(grid.ForEachNear({x, 5, 2}, range, [&](int i) { seen.push_back(i); }));
            std::vector<int> sorted = seen;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
            // A troop whose position cannot be compared belongs to no cell, so it is reported for
            // every query instead of being lost.
            EXPECT_NE(std::find(seen.begin(), seen.end(), 50), seen.end()) << "the NaN one";
            EXPECT_EQ(std::find(seen.begin(), seen.end(), 51), seen.end()) << "the null one";
            for (int i = 0; i < 50; ++i) {
                const glm::vec3 p = w.defenders[i]->pos;
                // The promise covers the square widened by the slack of 1 given to Build. More may
                // be reported, as whole cells are visited, so only missing troops count as
                // failures.
                const bool inside = std::abs(p.x - x) <= range + 1.f && std::abs(p.z - 2) <= range + 1.f;
                if (inside) {
                    EXPECT_NE(std::find(seen.begin(), seen.end(), i), seen.end()) << i;
                }
            }
            // Not the whole list: the grid really filters.
            if (range < 10.f) {
                // At range 7.5 the widened square is 17 units across and holds at most 6 of the
                // row, so 20 leaves room for neighbouring cells and the NaN troop.
                EXPECT_LT(seen.size(), 20u);
            }
        }
    }
    // A range or centre that is not finite cannot be turned into cells; the false result lets the
    // caller tell this from a search that found nobody.
    EXPECT_FALSE(grid.ForEachNear({0, 0, 0}, std::nanf(""), [](int) {}));
    EXPECT_FALSE(grid.ForEachNear({0, 0, 0}, std::numeric_limits<float>::infinity(), [](int) {}));
    EXPECT_FALSE(grid.ForEachNear({std::nanf(""), 0, 0}, 3.f, [](int) {}));
    (void)lost;
}
