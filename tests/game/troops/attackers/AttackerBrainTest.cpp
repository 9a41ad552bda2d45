/*
 * Puts one raider's brain through its fights, walks, knock-backs, skills and death against a fake
 * raider that records what the brain asks for. A test first calls Board() or Land(), then sets the
 * world through fields such as houseAlive, scanResults and enemies. It drives the brain with
 * commands, with engine events such as OnReachDestination and OnRigidbodyStop, and with the fake's
 * animation events, while Update() and Advance() let time pass. The outcome is read from the state
 * and sub-state and from the recorded moves, animations and counters, where back() is the latest
 * request.
 */
#include "tests/game/troops/attackers/RaiderFixture.h"

#include "config/AttackConfig.h"
#include "flow/BattleTrace.h"

#include <nlohmann/json.hpp>

using namespace raidertest;

namespace {

constexpr const char* kArcher = R"({"_extraAI": {"_scanType": 2}})";

// Only the kind and the stun length vary between tests; the other two numbers are fixed because no
// test here depends on them. The stun length matters for PushBackStun, while a plain PushBack ends
// without a stun whatever is passed.
AttackEffectUnit Effect(AttackEffectType type, float stun = 2.f) {
    AttackEffectUnit e;
    e.Set(type, 8.f, stun, 40.f);
    return e;
}

}  // namespace

TEST_F(RaiderTest, BoardingSeatsTheRaiderIdleOnTheBoatWithoutTheAgent) {
    Board();
    EXPECT_TRUE(brain->onBoat());
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));
    ASSERT_EQ(raider.boardedAt.size(), 1u);
    // The enemy is put in the list but in no scan result, so it can be noticed without becoming a
    // target to attack. That keeps the raider in ReadyFight.
    raider.enemies.push_back({{0, 0, 5}});
    Update();
    EXPECT_TRUE(In(EState::Idle, Idle::ReadyFight));
    // Every sub-state whose land column is the agent takes the boat column aboard.
    const struct {
        // Sub-states are plain integers here because each state has its own sub enum and one table
        // has to hold them all. A renumbered enum therefore changes what these rows test without a
        // compile error.
        EState state;
        int sub;
    } agentOnLand[] = {{EState::Idle, 1}, {EState::Idle, 2}, {EState::Run, 1}, {EState::Run, 2},
                       {EState::Run, 4}, {EState::Attack, 1}, {EState::Attack, 2},
                       {EState::Passive, 1}, {EState::Passive, 3}};
    for (const auto& e : agentOnLand) {
        brain->TransitionTo(e.state, e.sub, true);
        EXPECT_EQ(raider.methods.back(), MoveMethod::Manual);
    }
}

TEST_F(RaiderTest, OffTheBoatAlongThePathThenIdleAshoreAndTheTeamIsToldOnce) {
    // The depart speed is configured as a range, so the test can only bound the speed handed to
    // the walk, 6 to 8, and not name it.
    Board(R"({"departSpeed": [6, 8]})");
    brain->OffBoat({{0, 0, 1}, {0, 0, 4}});
    EXPECT_EQ(raider.wentAshore, 1);
    EXPECT_TRUE(In(EState::Run, Run::Depart));
    EXPECT_EQ(raider.methods.back(), MoveMethod::Manual);
    ASSERT_EQ(raider.manualPaths.size(), 1u);
    EXPECT_EQ(raider.manualPaths[0].size(), 2u);
    EXPECT_GE(raider.manualSpeeds[0], 6.f);
    EXPECT_LE(raider.manualSpeeds[0], 8.f);
    // Leaving the boat starts a walk but does not end the boarding: the raider counts as aboard
    // until the walk's completion callback runs. Code that asks onBoat() during Depart must expect
    // true.
    EXPECT_TRUE(brain->onBoat());
    EXPECT_EQ(raider.departDone, 0);

    // Calling the stored callback plays the end of the manual walk. That one call clears the boat
    // flag, goes to Idle and reports the departure, so all three are checked right after it.
    raider.manualDone();
    EXPECT_FALSE(brain->onBoat());
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));
    EXPECT_EQ(raider.departDone, 1);
    // Idle on land waits for orders while houses stand.
    raider.houseAlive[raider.HouseId(0)] = true;
    // The scan would find this enemy 5 units up the axis, so staying idle shows that a standing
    // house holds the raider back and not a lack of targets.
    raider.scanResults["melee"] = raider.AddEnemy({0, 0, 5});
    Update();
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));
}

TEST_F(RaiderTest, TargetHouseThenWaitThenThrowOneTorch) {
    Land();
    House* house = raider.HouseId(0);
    raider.houseAlive[house] = true;
    brain->CommandTargetHouse(house, {3, 0, 8});
    ASSERT_TRUE(In(EState::Run, Run::House));
    EXPECT_EQ(raider.methods.back(), MoveMethod::Agent);
    // The exact stand point can't be predicted because of the sideways shift, so it is read back
    // from the recorded move and checked by its height and its distance to the ordered point.
    ASSERT_EQ(raider.agentMoves.size(), 1u);
    // Without a mesh the stand point is the given one moved by under a unit sideways.
    const glm::vec3 stand = raider.agentMoves[0].first;
    EXPECT_FLOAT_EQ(stand.y, 0.f);
    EXPECT_LT(glm::distance(stand, glm::vec3(3, 0, 8)), 1.f);
    EXPECT_EQ(raider.agentMoves[0].second, 0.f);  // the template's stop range
    EXPECT_EQ(brain->houseStand(), stand);

    // Arrival does not start the throw. The raider reports that it is waiting, turns towards the
    // house centre, and stays there until CommandThrowHouse.
    brain->OnReachDestination();
    ASSERT_TRUE(In(EState::Idle, Idle::WaitAttackHouse));
    EXPECT_EQ(raider.startedWaiting, 1);
    EXPECT_EQ(raider.rotations.back(), raider.houseCenter - raider.position);

    brain->CommandThrowHouse();
    ASSERT_TRUE(In(EState::Attack, Attack::House));
    EXPECT_EQ(raider.stoppedWaiting, 1);
    EXPECT_EQ(raider.anims.back(), AnimGroup::Throw);
    // The torch leaves at the middle event and the state changes at the end event. After the end
    // it waits again, which raises startedWaiting to 2, so a further torch needs a further order.
    raider.attackMid.Invoke();
    ASSERT_EQ(raider.torches.size(), 1u);
    EXPECT_EQ(raider.torches[0], house);
    raider.attackEnd.Invoke();
    EXPECT_TRUE(In(EState::Idle, Idle::WaitAttackHouse));
    EXPECT_EQ(raider.startedWaiting, 2);

    // A throw at a house that dies meanwhile ends idle.
    brain->CommandThrowHouse();
    // The house falls between the order and the end of the animation, and the middle event is
    // never fired for this throw. The end event has to look at the house again, or the raider
    // would go back to waiting at a ruin.
    raider.houseAlive[house] = false;
    raider.attackEnd.Invoke();
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));
    // Attack events of a state that was left change nothing.
    raider.attackMid.Invoke();
    EXPECT_EQ(raider.torches.size(), 1u);
}

TEST_F(RaiderTest, OnABoatOnlyShootersAttack) {
    struct Case {
        const char* stat;
        bool attacks;
    };
    for (const Case& c : {Case{"{}", false}, Case{kArcher, true}}) {
        SCOPED_TRACE(c.stat);
        // Each case begins with a new fake, so enemies, scan results and recorded calls of the
        // case before can't leak into the counts. Board() has to come after it, since the
        // configuration under test is applied there.
        raider = FakeRaider();
        Board(c.stat);
        raider.houseAlive[raider.HouseId(0)] = true;
        Troop* enemy = raider.AddEnemy({0, 0, 2});
        raider.scanResults["melee"] = enemy;
        raider.scanResults["range"] = enemy;
        // Two updates are needed: the first goes from Idle to ReadyFight, the second decides
        // whether to attack. Both scan kinds return the same enemy, so the outcome depends on the
        // configuration alone.
        Update();
        ASSERT_TRUE(In(EState::Idle, Idle::ReadyFight));
        Update();
        EXPECT_EQ(brain->InState(EState::Attack, static_cast<int>(Attack::Enemy)), c.attacks);
        if (!c.attacks) continue;
        EXPECT_EQ(raider.methods.back(), MoveMethod::Manual);
        raider.attackMid.Invoke();
        EXPECT_EQ(raider.performedAttacks.size(), 1u);
        raider.attackEnd.Invoke();  // on a boat: never steps back
        ASSERT_TRUE(In(EState::Attack, Attack::EnemyIdle));
        // No enemy left: back to idle on the boat once the delay has run.
        raider.enemies[0].alive = false;
        raider.scanResults.clear();
        Advance(1.1f);
        EXPECT_TRUE(In(EState::Idle, Idle::Idle));
    }
}

TEST_F(RaiderTest, ReadyFightGoesBackToIdleWhenNoEnemyIsInSight) {
    Board();
    raider.enemies.push_back({{0, 0, 5}});
    Update();
    ASSERT_TRUE(In(EState::Idle, Idle::ReadyFight));
    // The same enemy is moved from 5 to exactly 20. Since the sight check is distance < 20, the
    // boundary itself is already out of sight; a <= here would keep the raider in ReadyFight.
    raider.enemies[0].position = {0, 0, 20};  // sight 20 is strict
    Update();
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));
}

TEST_F(RaiderTest, AttackThenIdleThenAttackTheSameTargetAgainOrGoBackToTheHouse) {
    Land(R"({"attackDelay": 1})");
    House* house = raider.HouseId(0);
    raider.houseAlive[house] = true;
    Troop* enemy = raider.AddEnemy({0, 0, 6});  // 2 away, attack range 3
    brain->CommandTargetHouse(house, {0, 0, 10});
    raider.scanResults["melee"] = enemy;
    // The raider is on its way to a house when the scan finds an enemy already within range, so it
    // attacks at once and skips the chase. The house order stays stored for later.
    Update();
    ASSERT_TRUE(In(EState::Attack, Attack::Enemy));
    EXPECT_EQ(raider.EnemyOf(enemy).hunters, 1);
    raider.attackMid.Invoke();
    EXPECT_EQ(raider.performedAttacks, std::vector<Troop*>{enemy});
    raider.attackEnd.Invoke();
    ASSERT_TRUE(In(EState::Attack, Attack::EnemyIdle));
    // The hunter count is held only while the raider is attacking: 1 during Attack::Enemy, back to
    // 0 in EnemyIdle. A path that leaves the attack without giving it back would leave the enemy
    // looking hunted.
    EXPECT_EQ(raider.EnemyOf(enemy).hunters, 0);
    // 0.9 is short of the 1 second delay and 0.9 + 0.2 = 1.1 is past it. The enemy is still alive
    // and still scanned, so the same target is taken again.
    Advance(0.9f);
    EXPECT_TRUE(In(EState::Attack, Attack::EnemyIdle));
    Advance(0.2f);
    ASSERT_TRUE(In(EState::Attack, Attack::Enemy));
    EXPECT_EQ(brain->attackState()->targetEnemy(), enemy);

    raider.attackEnd.Invoke();
    raider.enemies[0].alive = false;
    raider.scanResults.clear();
    Advance(1.1f);
    EXPECT_TRUE(In(EState::Run, Run::House));
}

TEST_F(RaiderTest, ChasedTargetThatDiesSendsTheRaiderBackToItsHouse) {
    Land();
    House* house = raider.HouseId(0);
    raider.houseAlive[house] = true;
    brain->CommandTargetHouse(house, {0, 0, 30});
    // The raider stands at z 4, so z 9 is 5 away. That is beyond the attack range of 3, and the
    // scan result leads to a chase instead of an attack.
    Troop* enemy = raider.AddEnemy({0, 0, 9});
    raider.scanResults["melee"] = enemy;
    Update();
    ASSERT_TRUE(In(EState::Run, Run::Enemy));
    ASSERT_EQ(raider.targetMoves.size(), 1u);
    EXPECT_EQ(raider.targetMoves[0].first, enemy);
    EXPECT_EQ(raider.targetMoves[0].second, 3.f);  // the attack range
    EXPECT_EQ(raider.EnemyOf(enemy).hunters, 1);
    raider.enemies[0].alive = false;
    raider.scanResults.clear();
    // The count is taken before the update to prove that a new move to the house is requested, and
    // not just that the state changed. It goes to the stored stand point, with no new sideways
    // shift.
    const size_t movesBefore = raider.agentMoves.size();
    Update(false);
    EXPECT_TRUE(In(EState::Run, Run::House));
    EXPECT_EQ(raider.EnemyOf(enemy).hunters, 0);
    EXPECT_EQ(raider.agentMoves.size(), movesBefore + 1);
    EXPECT_EQ(raider.agentMoves.back().first, brain->houseStand());
}

TEST_F(RaiderTest, ChaseArrivalAttacks) {
    Land();
    Troop* enemy = raider.AddEnemy({0, 0, 9});
    // An entry that is false differs from no entry at all: the first means the houses have fallen
    // and sends the raider hunting, while a raider that knows no house stays idle.
    raider.houseAlive[raider.HouseId(0)] = false;  // every house fell: hunt anything
    raider.scanResults["combative"] = enemy;
    Update();
    ASSERT_TRUE(In(EState::Run, Run::Enemy));
    EXPECT_EQ(raider.scans.back(), std::make_pair(std::string("combative"), 100.f));
    brain->OnReachDestination();
    EXPECT_TRUE(In(EState::Attack, Attack::Enemy));
}

TEST_F(RaiderTest, SteppingBackAfterAnAttackLastsTheAttackDelay) {
    Land(R"({"attackDelay": 1, "_extraAI": {"_backwardDuringAttackDelay": true,
             "_backwardSpeed": 2.5, "_backwardHunterRange": 7}})");
    House* house = raider.HouseId(0);
    raider.houseAlive[house] = true;
    brain->CommandTargetHouse(house, {0, 0, 20});
    Troop* enemy = raider.AddEnemy({0, 0, 6});
    raider.scanResults["melee"] = enemy;
    Update();
    ASSERT_TRUE(In(EState::Attack, Attack::Enemy));
    raider.attackEnd.Invoke();
    ASSERT_TRUE(In(EState::Run, Run::Backward));
    // Away from the enemy by speed x delay; no mesh, so that very point.
    EXPECT_EQ(brain->runState()->backwardPoint(), glm::vec3(0, 0, 0));
    EXPECT_EQ(raider.agentMoves.back().first, glm::vec3(0, 0, 0));
    EXPECT_EQ(raider.rotations.back(), glm::vec3(0, 0, 4));  // still facing the enemy
    EXPECT_TRUE(raider.backwarding);
    EXPECT_EQ(raider.backwardSpeed, 2.5f);
    EXPECT_EQ(raider.anims.back(), AnimGroup::Backward);

    // With no target left to find, the end of the delay leads back to the house. The backward flag
    // must be cleared on the way out, or the raider would keep walking in reverse to its stand
    // point.
    raider.scanResults.clear();
    Advance(0.9f, true);
    EXPECT_TRUE(In(EState::Run, Run::Backward));
    Advance(0.2f, true);
    EXPECT_TRUE(In(EState::Run, Run::House));
    EXPECT_FALSE(raider.backwarding);
}

TEST_F(RaiderTest, GaitFollowsTheAgentSpeedEveryQuarterSecond) {
    Land(R"({"_move": {"_walkThreshold": 3, "_idleThreshold": 0.1}})");
    raider.houseAlive[raider.HouseId(0)] = true;
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
    raider.anims.clear();
    struct Step {
        glm::vec3 velocity;
        AnimGroup anim;
    };
    // Speeds are sorted by the two thresholds: 2 lies between 0.1 and 3 and gives Walk, 0.05 is
    // under 0.1 and gives Idle, 5 is over 3 and gives Run. Neighbouring cases expect different
    // gaits, so each one has to wait for a change.
    for (const Step& s : {Step{{0, 0, 2}, AnimGroup::Walk}, Step{{0, 0, 0.05f}, AnimGroup::Idle},
                          Step{{0, 0, 5}, AnimGroup::Run}}) {
        SCOPED_TRACE(tw::EnumName(s.anim));
        raider.velocity = s.velocity;
        int frames = 0;
        // The cap of 60 frames ends the loop when the gait never comes, so a failure shows in the
        // checks below instead of hanging the run.
        while (brain->inhouseAnim() != s.anim && frames < 60) {
            Update(false);
            ++frames;
        }
        EXPECT_EQ(brain->inhouseAnim(), s.anim);
        EXPECT_EQ(raider.anims.back(), s.anim);
        // Never later than a quarter second (and a frame), and not every frame either: the
        // next change waits for the next check.
        EXPECT_LE(frames, 16);
        // Standing still would call for Idle, yet one frame later the old gait must remain because
        // the next check is not due. This catches a gait that is recomputed each frame.
        raider.velocity = {0, 0, 0};
        Update(false);
        EXPECT_EQ(brain->inhouseAnim(), s.anim);
    }
}

TEST_F(RaiderTest, PikesAcrossThePathAheadAreTheOnlyOnesThatBlock) {
    Land();
    raider.path = std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 4}, {0, 0, 20}};
    struct Case {
        const char* name;
        std::optional<glm::vec3> centroid;
        bool blocks;
    };
    // Distances are measured along the path from its first corner, so z 6 is 6 ahead although it
    // lies on the second segment. The rows probe one edge each: too near, too far, too far aside,
    // and no team.
    const Case cases[] = {
        {"6 ahead, 1 aside", glm::vec3(1, 0, 6), true},
        {"4 ahead: before the stretch", glm::vec3(0, 0, 4), false},
        {"9 ahead: past it", glm::vec3(0, 0, 9), false},
        {"6 ahead but 4 aside", glm::vec3(4, 0, 6), false},
        {"no pike team in line", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raider.pikeCentroid = c.centroid;
        EXPECT_EQ(brain->runState()->ArePikesBlockingTheWay(), c.blocks);
    }
    // The blocking centroid of the first case is restored so that the missing path alone explains
    // the false result.
    raider.pikeCentroid = glm::vec3(1, 0, 6);
    raider.path.reset();  // a path still being planned blocks nothing
    EXPECT_FALSE(brain->runState()->ArePikesBlockingTheWay());
}

TEST_F(RaiderTest, BlockedByPikesTheRaiderStopsAndRedecidesEveryTwoSeconds) {
    // A rate of 1 makes the raider draw the pike check for certain, and a rate of 0, used in the
    // next test, rules it out. Values in between would make the outcome random.
    Land(R"({"_extraAI": {"_attacker": {"_stopWhenEnemyBlockRate": 1,
             "_stopWhenEnemyBlockRedecide": 2}}})");
    raider.houseAlive[raider.HouseId(0)] = true;
    raider.path = std::vector<glm::vec3>{{0, 0, 4}, {0, 0, 30}};
    // The path starts at z 4, so the pikes at z 10 are again 6 ahead, the distance that blocks in
    // the test above.
    raider.pikeCentroid = glm::vec3(0, 0, 10);
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 30});
    Update();
    ASSERT_TRUE(In(EState::Run, Run::HouseIdle));
    EXPECT_EQ(raider.anims.back(), AnimGroup::Idle);
    // The checks fall about 2 and 4 seconds after the stop. At 2.1 the way is still blocked and a
    // new wait begins; the pikes then leave, but at 3.7 the raider still stands, and only at 4.2
    // has it decided again and moved on.
    Advance(2.1f, true);
    EXPECT_TRUE(In(EState::Run, Run::HouseIdle));  // still blocked: waits again
    raider.pikeCentroid.reset();
    Advance(1.6f, true);
    EXPECT_TRUE(In(EState::Run, Run::HouseIdle));
    Advance(0.5f, true);
    EXPECT_TRUE(In(EState::Run, Run::House));
}

TEST_F(RaiderTest, ARaiderThatDrewNoPikeCheckNeverStops) {
    Land(R"({"_extraAI": {"_attacker": {"_stopWhenEnemyBlockRate": 0}}})");
    raider.houseAlive[raider.HouseId(0)] = true;
    raider.path = std::vector<glm::vec3>{{0, 0, 4}, {0, 0, 30}};
    raider.pikeCentroid = glm::vec3(0, 0, 10);
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 30});
    EXPECT_FALSE(brain->runState()->stopWhenPikeBlockWay());
    Advance(1.f, true);
    EXPECT_TRUE(In(EState::Run, Run::House));
}

// --- knock-back ---

TEST_F(RaiderTest, PushedOnTheBoatItComesBackIdleOnTheBoat) {
    Board();
    const AttackEffectUnit push = Effect(AttackEffectType::PushBack);
    brain->OnTakeAttackEffect(&push);
    ASSERT_TRUE(In(EState::Passive, Passive::PushBack));
    EXPECT_EQ(raider.methods.back(), MoveMethod::Rigidbody);
    EXPECT_EQ(raider.anims.back(), AnimGroup::PushBack);
    // The end of the slide is reported by the physics side, not by a timer. Since the raider was
    // pushed while aboard, it must return to the boat's idle with the flag intact.
    brain->OnRigidbodyStop();
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));
    EXPECT_TRUE(brain->onBoat());
}

TEST_F(RaiderTest, PushedOnLandItGoesBackToItsHouse) {
    Land();
    raider.houseAlive[raider.HouseId(0)] = true;
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
    const glm::vec3 stand = brain->houseStand();
    const AttackEffectUnit push = Effect(AttackEffectType::PushBack);
    brain->OnTakeAttackEffect(&push);
    ASSERT_TRUE(In(EState::Passive, Passive::PushBack));
    brain->OnRigidbodyStop();
    ASSERT_TRUE(In(EState::Run, Run::House));
    EXPECT_EQ(raider.agentMoves.back().first, stand);  // the stored stand point again
}

TEST_F(RaiderTest, AStunLastsItsDurationLessTheResistance) {
    // The stun lasts 2 x (1 - 0.25) = 1.5 seconds, counted from the end of the slide. The checks
    // at 1.4 and 1.6 sit on either side of it.
    Land(R"({"attackEffectResistant": 0.25})");
    const AttackEffectUnit stun = Effect(AttackEffectType::PushBackStun, 2.f);
    brain->OnTakeAttackEffect(&stun);
    ASSERT_TRUE(In(EState::Passive, Passive::PushBack));
    brain->OnRigidbodyStop();
    ASSERT_TRUE(In(EState::Passive, Passive::Stun));
    EXPECT_EQ(raider.methods.back(), MoveMethod::Agent);
    EXPECT_EQ(raider.anims.back(), AnimGroup::Stun);
    Advance(1.4f);
    EXPECT_TRUE(In(EState::Passive, Passive::Stun));
    Advance(0.2f);
    EXPECT_TRUE(In(EState::Idle, Idle::Idle));  // no house yet: idle
}

TEST_F(RaiderTest, AFlyBackEndsInAGetUpThatOnlyItsOwnEndEventFinishes) {
    Land();
    raider.houseAlive[raider.HouseId(0)] = true;
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
    const AttackEffectUnit fly = Effect(AttackEffectType::FlyBack);
    brain->OnTakeAttackEffect(&fly);
    ASSERT_TRUE(In(EState::Passive, Passive::FlyBack));
    EXPECT_EQ(raider.anims.back(), AnimGroup::Fly);
    // The end event of the get-up is fired once too early, while the raider is still flying. It
    // must be ignored there, and five seconds of waiting must not replace it later either.
    raider.getUpEnd.Invoke();  // not getting up yet
    EXPECT_TRUE(In(EState::Passive, Passive::FlyBack));
    brain->OnRigidbodyStop();
    ASSERT_TRUE(In(EState::Passive, Passive::GetUp));
    EXPECT_EQ(raider.anims.back(), AnimGroup::GetUp);
    Advance(5.f);
    EXPECT_TRUE(In(EState::Passive, Passive::GetUp));
    raider.getUpEnd.Invoke();
    EXPECT_TRUE(In(EState::Run, Run::House));
}

TEST_F(RaiderTest, AnOrderDuringAKnockBackWaitsForItsEnd) {
    Land();
    const AttackEffectUnit push = Effect(AttackEffectType::PushBack);
    brain->OnTakeAttackEffect(&push);
    raider.houseAlive[raider.HouseId(0)] = true;
    // The house is remembered although the state can't change yet, and the raider runs there once
    // the push ends. The throw order that follows doesn't interrupt the push, and the raider does
    // not end up throwing.
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
    EXPECT_TRUE(In(EState::Passive, Passive::PushBack));
    brain->CommandThrowHouse();
    EXPECT_TRUE(In(EState::Passive, Passive::PushBack));
    brain->OnRigidbodyStop();
    EXPECT_TRUE(In(EState::Run, Run::House));
}

TEST_F(RaiderTest, DeathStandsOrLiesByTheHeadHeight) {
    struct Case {
        float head;
        Die sub;
        AnimGroup anim;
    };
    // A head at 1.7 dies standing, while 1.0 and 0.3 die lying, so the limit lies somewhere
    // between 1.0 and 1.7.
    for (const Case& c : {Case{1.7f, Die::Standing, AnimGroup::DieStand},
                          Case{1.0f, Die::Lying, AnimGroup::DieLie},
                          Case{0.3f, Die::Lying, AnimGroup::DieLie}}) {
        SCOPED_TRACE(c.head);
        raider = FakeRaider();
        Land();
        raider.headHeight = c.head;
        brain->OnStartDie();
        ASSERT_TRUE(In(EState::Die, c.sub));
        EXPECT_EQ(raider.anims.back(), c.anim);
        EXPECT_EQ(raider.methods.back(), MoveMethod::Manual);
        raider.dieEnd.Invoke();
        // The end event is fired twice on purpose: the death may be reported once only, however
        // often the animation signals its end.
        raider.dieEnd.Invoke();
        EXPECT_EQ(raider.dieAnimEnds, 1);
        // Nothing leaves Die.
        raider.houseAlive[raider.HouseId(0)] = true;
        brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
        brain->OnRigidbodyStop();
        EXPECT_TRUE(In(EState::Die, c.sub));
    }
}

TEST_F(RaiderTest, AttackEnteredWithoutItsTargetLogsAndStillEnters) {
    Land();
    // The capture has to exist before the command, because the error is logged while the state is
    // being entered. The middle event afterwards must cope with the null house and throw nothing.
    tw::LogCapture log;
    brain->CommandThrowHouse();  // no house was ever named
    EXPECT_TRUE(In(EState::Attack, Attack::House));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error,
                             "AttackerAttack OnApplyInjectData _targetHouse == null"));
    raider.attackMid.Invoke();
    EXPECT_TRUE(raider.torches.empty());
}

// --- mended faults ---

TEST_F(RaiderTest, KnockedBackOnTheWayAshoreItFinishesTheWalkAndLands) {
    Board();
    brain->OffBoat({{0, 0, 1}, {0, 0, 4}});
    const AttackEffectUnit push = Effect(AttackEffectType::PushBackStun, 1.f);
    brain->OnTakeAttackEffect(&push);
    ASSERT_TRUE(In(EState::Passive, Passive::PushBack));
    // The report comes at the knock-back and not at the real landing, so the team doesn't wait for
    // a raider that is down. The boat flag stays set, because the walk still has to be finished.
    EXPECT_EQ(raider.departDone, 1);  // the team hears the walk is over
    EXPECT_TRUE(brain->onBoat());
    // Its team names a house while it is down.
    raider.houseAlive[raider.HouseId(0)] = true;
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
    brain->OnRigidbodyStop();
    ASSERT_TRUE(In(EState::Passive, Passive::Stun));
    EXPECT_EQ(raider.methods.back(), MoveMethod::Manual);  // still counted aboard
    // The 1 second stun is over. The raider is still counted aboard, so the rest of the walk comes
    // before the stored house order, and it goes straight to the last point.
    Advance(1.1f);
    ASSERT_TRUE(In(EState::Run, Run::Depart));
    ASSERT_EQ(raider.manualPaths.size(), 2u);
    EXPECT_EQ(raider.manualPaths[1], std::vector<glm::vec3>{glm::vec3(0, 0, 4)});
    raider.manualDone();
    EXPECT_FALSE(brain->onBoat());
    EXPECT_EQ(raider.departDone, 1);  // told once only
    EXPECT_TRUE(In(EState::Run, Run::House));
    EXPECT_EQ(raider.methods.back(), MoveMethod::Agent);
}

TEST_F(RaiderTest, AStaleWalkCompletionAfterAKnockBackChangesNothing) {
    Board();
    brain->OffBoat({{0, 0, 1}, {0, 0, 4}});
    // The callback is copied because a later walk would replace the one stored in the fake. Run
    // after the push, it must not land the raider or pull it out of PushBack.
    auto firstWalkDone = raider.manualDone;
    const AttackEffectUnit push = Effect(AttackEffectType::PushBack);
    brain->OnTakeAttackEffect(&push);
    firstWalkDone();
    EXPECT_TRUE(In(EState::Passive, Passive::PushBack));
    EXPECT_TRUE(brain->onBoat());
}

TEST_F(RaiderTest, ASkillScanWithoutATargetLeavesTheNormalChoiceToTheCaller) {
    Land(R"({"_skillExtra": null})");
    auto skill = std::make_shared<AttackerHuscarlSEC>();
    {
        const tw::Json node = tw::Json::parse(
            R"({"_maxCastTime": 3, "_cooldown": 0, "_scanXZDistance": [0, 12]})");
        tw::Archive ar = tw::Archive::Reader(node, "skill.json");
        ar.Value(*skill);
    }
    raider.stat->SetSkillExtra(ConfigRef<SkillExtraConfig>(skill));
    raider.houseAlive[raider.HouseId(0)] = true;
    brain->CommandTargetHouse(raider.HouseId(0), {0, 0, 20});
    Troop* near = raider.AddEnemy({0, 0, 6});
    raider.scanResults["melee"] = near;

    // No skill target: the normal target is fought.
    auto choice = brain->ScanSkillOrNormal(3);
    EXPECT_FALSE(choice.skill);
    EXPECT_EQ(choice.target, near);
    EXPECT_EQ(brain->skillBudget().castSkillCount(), 0);
    Update();
    EXPECT_TRUE(In(EState::Attack, Attack::Enemy));

    // A skill target, but the kind could not start its skill: still a normal choice, and
    // the cast is not counted.
    Troop* far = raider.AddEnemy({0, 0, 14});
    raider.scanResults["skill"] = far;
    raider.castsSkill = false;
    choice = brain->ScanSkillOrNormal(3);
    EXPECT_FALSE(choice.skill);
    EXPECT_EQ(choice.target, near);
    EXPECT_EQ(brain->skillBudget().castSkillCount(), 0);

    // A skill that starts owns the decision.
    BattleTrace::Capture();
    raider.castsSkill = true;
    choice = brain->ScanSkillOrNormal(3);
    EXPECT_TRUE(choice.skill);
    EXPECT_EQ(choice.target, far);
    EXPECT_TRUE(brain->InState(EState::Skill, 0));
    EXPECT_EQ(brain->skillBudget().castSkillCount(), 1);
    EXPECT_EQ(raider.EnemyOf(far).hunters, 1);
    bool traced = false;
    for (const std::string& line : BattleTrace::Lines()) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("ev", "") == "skill_cast") {
            traced = true;
            EXPECT_EQ(j["troop"], "Militia#1");
            EXPECT_EQ(j["skill"], "AttackerHuscarlSEC");
        }
    }
    BattleTrace::Close();
    EXPECT_TRUE(traced);
    brain->OnSkillStop();
    EXPECT_TRUE(In(EState::Run, Run::House));
    EXPECT_EQ(raider.EnemyOf(far).hunters, 0);
}

TEST_F(RaiderTest, ASkillEndArrivingAfterTheRaiderLeftSkillIsIgnored) {
    Land();
    Troop* enemy = raider.AddEnemy({0, 0, 8});
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        EState expected;
        int sub;
    };
    const AttackEffectUnit fly = Effect(AttackEffectType::FlyBack);
    // The killed case must stay last, since nothing leaves Die and no further skill could start
    // after it.
    const Case cases[] = {
        {"knocked back", [&] { brain->OnTakeAttackEffect(&fly); }, EState::Passive,
         static_cast<int>(Passive::FlyBack)},
        {"killed", [&] { brain->OnStartDie(); }, EState::Die, static_cast<int>(Die::Standing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brain->OnSkillStart(enemy);
        ASSERT_TRUE(brain->InState(EState::Skill, 0));
        c.interrupt();
        brain->OnSkillStop();
        EXPECT_TRUE(brain->InState(c.expected, c.sub));
        if (c.expected == EState::Passive) {
            // Brings the raider through the landing and the get-up, so that the next case can
            // start its skill from an ordinary state.
            brain->OnRigidbodyStop();
            raider.getUpEnd.Invoke();
        }
    }
}

TEST_F(RaiderTest, ASkillStartedByAnIdleScanIsTheOnlyTransitionOfThatUpdate) {
    Land();
    auto skill = std::make_shared<AttackerDualWielderSEC>();
    raider.stat->SetSkillExtra(ConfigRef<SkillExtraConfig>(skill));
    {
        const tw::Json node = tw::Json::parse(R"({"_maxCastTime": 1, "_cooldown": 0})");
        tw::Archive ar = tw::Archive::Reader(node, "skill.json");
        ar.Value(*skill);
    }
    raider.houseAlive[raider.HouseId(0)] = false;  // every house fell: idle raiders hunt
    Troop* far = raider.AddEnemy({0, 0, 12});
    raider.scanResults["skill"] = far;
    // This enemy is close enough to attack at once. If the idle update went on after starting the
    // skill, it would move on to Attack, and lastState would no longer be the idle state.
    raider.scanResults["combative"] = raider.AddEnemy({0, 0, 5});
    Update();
    EXPECT_TRUE(brain->InState(EState::Skill, 0));
    EXPECT_EQ(brain->skillState()->target(), far);
    EXPECT_EQ(brain->lastState(), brain->idleState());
    // The budget is spent: the next decision is a normal one.
    brain->OnSkillStop();
    ASSERT_TRUE(In(EState::Idle, Idle::Idle));
    Update();
    EXPECT_TRUE(In(EState::Attack, Attack::Enemy));  // the hunted one stands 1 away
    EXPECT_EQ(brain->skillBudget().castSkillCount(), 1);
}

TEST_F(RaiderTest, ARaiderHeldOffItsStandPointByTheCrowdStillArrivesAtTheHouse) {
    Land();
    House* house = raider.HouseId(0);
    raider.houseAlive[house] = true;
    brain->CommandTargetHouse(house, {3, 0, 8});
    ASSERT_TRUE(In(EState::Run, Run::House));
    const glm::vec3 stand = brain->houseStand();

    // Still walking closer: no arrival, however long it takes.
    for (int i = 0; i < 40; ++i) {
        raider.position = stand + glm::vec3(0.f, 0.f, 6.f - 0.12f * i);
        Advance(0.1f);
        Update();
        ASSERT_TRUE(In(EState::Run, Run::House)) << i;
    }
    // Held 0.6 away by the others (the agent's arrival never comes): after a while it
    // counts as there and waits to throw.
    raider.position = stand + glm::vec3(0.f, 0.f, 0.6f);
    // This update sees the jump to 0.6 as progress, so the wait is counted from here: 0.5 seconds
    // is too short, 1.1 is enough.
    Update();
    Advance(0.5f);
    Update();
    EXPECT_TRUE(In(EState::Run, Run::House));
    Advance(0.6f);
    Update();
    EXPECT_TRUE(In(EState::Idle, Idle::WaitAttackHouse));
    EXPECT_EQ(raider.startedWaiting, 1);
}

TEST_F(RaiderTest, ARaiderStuckFarFromItsStandPointKeepsTrying) {
    Land();
    House* house = raider.HouseId(0);
    raider.houseAlive[house] = true;
    brain->CommandTargetHouse(house, {3, 0, 8});
    // Ten seconds without progress at 3 units must not count as arrival, whereas 0.6 does in the
    // test above. Being stuck is not enough; the raider has to be near its stand point too.
    raider.position = brain->houseStand() + glm::vec3(0.f, 0.f, 3.f);
    for (int i = 0; i < 20; ++i) {
        Advance(0.5f);
        Update();
    }
    EXPECT_TRUE(In(EState::Run, Run::House));
    EXPECT_EQ(raider.startedWaiting, 0);
}
