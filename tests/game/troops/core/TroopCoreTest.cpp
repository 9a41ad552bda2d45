// The troop core on a real island: damage intake, key guards, the hand-overs between
// agent, body and scripted path, knock-back, animation events, death and the pool.
#include "CoreFixture.h"

#include "config/Key.h"
#include "engine/core/Archive.h"
#include "engine/anim/AnimationClip.h"
#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Sequence.h"
#include "flow/BattleTrace.h"
#include "util/Poolable.h"

#include <algorithm>
#include <limits>

// Drives troops through whole episodes and compares health, brain state, move method and trace
// lines with values worked out by hand. The registration here lets the pooled template create
// CoreTestTroop, which Spawn then looks up. Most checks come straight after a call, because hits,
// requests and deaths act within it; pushes, paths and clips need frames to run. A push goes from
// the hit to the Passive state and the body, and from there either back to the brain or into
// death, depending on where the body rests and on the health left.
TW_COMPONENT(coretest::CoreTestTroop)

using namespace coretest;

namespace {

// Both texts must occur in the same line, and the quotes keep an event name from matching inside a
// longer one. The search covers every line captured so far, so repeated cases need differing parts
// to tell them apart.
bool TraceHas(const std::string& event, const std::string& part) {
    const auto& lines = BattleTrace::Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find("\"" + event + "\"") != std::string::npos && l.find(part) != std::string::npos;
    });
}

// The stun is in seconds and alpha is the launch angle in degrees. The defaults serve tests that
// look at neither.
AttackEffectUnit Effect(AttackEffectType type, float force, float stun = 2.f, float alpha = 30.f) {
    AttackEffectUnit e;
    e.Set(type, force, stun, alpha);
    return e;
}

// The first time an event of this function is raised in the clip, in seconds.
float EventTime(const char* clipRef, const char* function) {
    // Returns -1 for a clip that does not load as well as for a missing event, which is why
    // callers assert a positive time before they wait on it.
    auto clip = tw::AnimationClip::Load(tw::AssetRef(clipRef));
    if (!clip) return -1.f;
    for (const tw::AnimationEvent& e : clip->events())
        if (e.function == function) return e.time;
    return -1.f;
}

}  // namespace

TEST_F(TroopCoreTest, TakenDamageIsDamageLessDefenceWithAMinimumOfOneOrZeroForCommanders) {
    struct Case {
        const char* name;
        bool commander;
        float damage;
        float lost;
    };
    // With a defence of 3, a hit of 10 costs 7 for anyone. A hit of 3 leaves 0, which is raised to
    // 1 for a militia and stays 0 for a commander; a hit of 0 gives -3 and ends at the same two
    // minimums.
    const Case cases[] = {
        {"above defence", false, 10.f, 7.f},
        {"equal to defence", false, 3.f, 1.f},
        {"zero damage", false, 0.f, 1.f},
        {"commander above defence", true, 10.f, 7.f},
        {"commander equal to defence", true, 3.f, 0.f},
        {"commander zero damage", true, 0.f, 0.f},
    };
    // Same core numbers as the militia, so a differing result can come only from the
    // classification.
    TroopStatConfig commander;
    commander.SetClassify(Classify(SideID::Defense, DefenderID::Commander,
                                   CommanderID::CommanderBasic0, EnumNone<AttackerID>()));
    commander.SetCore(50.f, 1.f, 3.f, 0.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new troop for each case starts from the full 50 health; the null config selects the
        // fixture's militia.
        Troop* troop = Spawn({-25.f, 1.f, 10.f}, c.commander ? &commander : nullptr);
        ASSERT_NE(troop, nullptr);
        EXPECT_EQ(troop->IsCommander(), c.commander);
        troop->TakeDamageFrom(glm::vec3(0.f), nullptr, nullptr, c.damage);
        EXPECT_FLOAT_EQ(troop->remainHealth(), 50.f - c.lost);
        EXPECT_TRUE(troop->IsAlive());
    }
}

TEST_F(TroopCoreTest, AKillingHitWithoutEffectStartsDeathAtOnceAndLaterHitsAreIgnored) {
    BattleTrace::Capture();
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    // The largest float is far beyond health plus defence, and the health must still stop at
    // exactly 0 rather than go below it.
    troop->OnAttacked(glm::vec3(0.f), std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(troop->remainHealth(), 0.f);
    EXPECT_FALSE(troop->IsAlive());
    EXPECT_FALSE(troop->IsDamageable());
    // No frame has run: without an effect there is no push to wait for, so the brain enters Die
    // inside the call.
    EXPECT_TRUE(Brain(troop)->InState(EState::Die));
    EXPECT_FALSE(troop->collider()->enabled());
    EXPECT_EQ(Brain(troop)->startDies, 1);
    // A hit and a direct kill are both tried, since each is a separate way in; neither may start a
    // second death.
    troop->OnAttacked(glm::vec3(0.f), 10.f);
    troop->Kill(Troop::DeathCause::Hit);
    EXPECT_EQ(Brain(troop)->startDies, 1);
    EXPECT_TRUE(TraceHas("troop_died", "\"cause\":\"hit\""));
    BattleTrace::Close();
}

TEST_F(TroopCoreTest, RequestsWithAnotherKeyChangeNothing) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    // Off by one from the real code, so any comparison looser than equality would let it through.
    const Key foreign{troop->selfKey().code() + 1};
    const glm::vec3 start = troop->Position();
    // The animation is drawn at random within its group, so the pair in use is recorded rather
    // than assumed.
    const auto anim = troop->Animator()->hashAnimTuple();

    troop->RequestChangeAnim(AnimGroup::Attack, foreign);
    troop->RequestChangeMoveMethod(foreign, MoveMethod::Rigidbody);
    troop->RequestMoveAgent(foreign, glm::vec3(-20.f, 1.f, 10.f), 0.f);
    troop->RequestSetPosition({0.f, 9.f, 0.f}, foreign, false);
    troop->RequestSetBackwardMode(foreign, true, 1.f);
    // The troop is its own target, so a hit that slipped through would show in its own health.
    troop->RequestPerformAttack(foreign, troop);
    troop->OnDieAnimEnd(foreign);

    EXPECT_EQ(troop->Animator()->hashAnimTuple(), anim);
    EXPECT_EQ(troop->moveMethod(), MoveMethod::Agent);
    EXPECT_FALSE(troop->agentHandler()->isMoving());
    EXPECT_FALSE(troop->agentHandler()->isBackwarding());
    // Exact equality is fair here because no frame runs between the requests and the check.
    EXPECT_EQ(troop->Position(), start);
    EXPECT_FLOAT_EQ(troop->remainHealth(), 50.f);

    // The same requests with the troop's own key do act.
    troop->RequestMoveAgent(troop->selfKey(), glm::vec3(-20.f, 1.f, 10.f), 0.f);
    EXPECT_TRUE(troop->agentHandler()->isMoving());
    // Shows that the silence above was the key's doing: the same self-inflicted hit now costs 10 -
    // 3 = 7 and leaves 43.
    troop->RequestPerformAttack(troop->selfKey(), troop);
    EXPECT_FLOAT_EQ(troop->remainHealth(), 50.f - (10.f - 3.f));
}

TEST_F(TroopCoreTest, AgentRequestsActOnlyWhileTheMoveMethodIsAgent) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f}, nullptr, /*enterIdle=*/false);
    // Without the Idle state nothing has asked for the agent, so the test can choose each move
    // method itself.
    const Key& key = troop->selfKey();
    // Set-up leaves the troop in Manual: agent off, body kinematic.
    EXPECT_EQ(troop->moveMethod(), MoveMethod::Manual);
    EXPECT_FALSE(troop->navMeshAgent()->enabled());
    EXPECT_TRUE(troop->rigidbody()->isKinematic());
    // The key is right this time; the request is dropped because of the move method alone.
    troop->RequestMoveAgent(key, glm::vec3(-20.f, 1.f, 10.f), 0.f);
    EXPECT_FALSE(troop->agentHandler()->isMoving());

    troop->RequestChangeMoveMethod(key, MoveMethod::Agent);
    EXPECT_TRUE(troop->navMeshAgent()->enabled());
    troop->RequestMoveAgent(key, glm::vec3(-20.f, 1.f, 10.f), 0.f);
    EXPECT_TRUE(troop->agentHandler()->isMoving());

    // Switching away stops the walk without an error about the mesh.
    tw::LogCapture log;
    // The switch happens in mid-walk. The agent has to be stopped while it is still enabled, as
    // stopping it afterwards could log the error this capture looks for.
    troop->RequestChangeMoveMethod(key, MoveMethod::Rigidbody);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_FALSE(troop->agentHandler()->isMoving());
    EXPECT_FALSE(troop->navMeshAgent()->enabled());
    EXPECT_FALSE(troop->rigidbody()->isKinematic());

    // A value outside the enum must throw before anything is changed, so the previous method is
    // still in force afterwards.
    EXPECT_THROW(troop->RequestChangeMoveMethod(key, static_cast<MoveMethod>(7)),
                 std::logic_error);
    EXPECT_EQ(troop->moveMethod(), MoveMethod::Rigidbody);
}

TEST_F(TroopCoreTest, AnAttackerOnItsBoatIsRefusedTheAgent) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f}, nullptr, /*enterIdle=*/false);
    // Set before the request, since the brain is asked at that moment. A refusal logs an error and
    // leaves the troop in Manual instead of throwing.
    Brain(troop)->boat = true;
    tw::LogCapture log;
    troop->RequestChangeMoveMethod(troop->selfKey(), MoveMethod::Agent);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error,
                             "Cannot set move method to Agent when attacker is onboat"));
    EXPECT_EQ(troop->moveMethod(), MoveMethod::Manual);
    EXPECT_FALSE(troop->navMeshAgent()->enabled());
}

TEST_F(TroopCoreTest, APushHandsTheTroopToTheBodyAndBackToTheAgentOnTheMesh) {
    BattleTrace::Capture();
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    // Gives the agent a few frames to settle on the mesh, so that the start position is a resting
    // one.
    RunSeconds(0.2f);
    ASSERT_TRUE(troop->navMeshAgent()->isOnNavMesh());
    const glm::vec3 before = troop->Position();
    const AttackEffectUnit push = Effect(AttackEffectType::PushBack, 8.f);
    // The blow comes from 3 units behind along z, so the shove goes toward +z. It costs 7 health
    // and leaves the troop well alive.
    troop->TakeDamageFrom(before - glm::vec3(0.f, 0.f, 3.f), &push, nullptr, 10.f);

    EXPECT_TRUE(Brain(troop)->InState(EState::Passive, kPushBack));
    EXPECT_EQ(troop->moveMethod(), MoveMethod::Rigidbody);
    EXPECT_FALSE(troop->rigidbody()->isKinematic());
    EXPECT_FALSE(troop->navMeshAgent()->enabled());
    // Shoved, the troop is out of reach of further hits.
    EXPECT_FALSE(troop->IsDamageable());
    // The second hit changes nothing: health stays at 43, not 36.
    troop->TakeDamageFrom(before, &push, nullptr, 10.f);
    EXPECT_FLOAT_EQ(troop->remainHealth(), 50.f - 7.f);
    EXPECT_TRUE(TraceHas("troop_pushed", "\"effect\":\"PushBack\""));

    // The push has no fixed length. Waiting for the simulation to end covers flight and sliding,
    // and the brain has already chosen its next state by then.
    ASSERT_TRUE(RunUntil([&] { return !troop->rigidbodyHandler()->isSimulating(); }));
    EXPECT_EQ(Brain(troop)->rigidbodyStops, 1);
    EXPECT_TRUE(troop->IsAlive());
    EXPECT_TRUE(Brain(troop)->InState(EState::Idle));
    EXPECT_EQ(troop->moveMethod(), MoveMethod::Agent);
    EXPECT_TRUE(troop->rigidbody()->isKinematic());
    // More than half a unit of travel shows that the hand-over kept the landing point and did not
    // put the troop back where the agent left it.
    EXPECT_GT(troop->Position().z, before.z + 0.5f);
    ASSERT_TRUE(troop->navMeshAgent()->isOnNavMesh());
    // And it walks on from there.
    troop->RequestMoveAgent(troop->selfKey(), glm::vec3(-20.f, 1.f, 0.f), 0.f);
    EXPECT_TRUE(RunUntil([&] { return !troop->agentHandler()->isMoving(); }, 10.f));
    EXPECT_LT(glm::distance(troop->Position(), glm::vec3(-20.f, 1.f, 0.f)), 0.5f);
    BattleTrace::Close();
}

TEST_F(TroopCoreTest, EveryRestingPlaceOnTheIslandCountsAsOnTheMesh) {
    // The default mesh floats above the ground by more than the 0.1 radius; standing on
    // the ground is still standing on the mesh.
    for (glm::vec3 p : {glm::vec3(-25.f, 1.f, 10.f), glm::vec3(5.f, 3.f, -12.f),
                        glm::vec3(22.f, 5.f, 15.f), glm::vec3(-5.f, 2.f, 0.f)}) {
        SCOPED_TRACE(p.x);
        // The check needs no troop, just a point and the current mesh.
        EXPECT_TRUE(RigidbodyHandler::IsOnWalkableGround(p));
    }
    EXPECT_FALSE(RigidbodyHandler::IsOnWalkableGround({-15.f, 4.f, 0.f}));  // on the box
    // Together with the accepted point 0.6 lower at the same spot, this bounds the height
    // tolerance from both sides.
    EXPECT_FALSE(RigidbodyHandler::IsOnWalkableGround({-25.f, 1.6f, 10.f}));  // in the air
    EXPECT_FALSE(RigidbodyHandler::IsOnWalkableGround({40.f, 0.f, 0.f}));  // on the water
}

TEST_F(TroopCoreTest, APushIntoTheSeaOrOffTheMeshKillsAtFullHealth) {
    BattleTrace::Capture();
    struct Case {
        const char* name;
        glm::vec3 at;
        glm::vec3 from;
        AttackEffectUnit effect;
        const char* cause;
    };
    // In the first case the attacker stands 8 units inland, so the flight goes toward +x and out
    // over the water. In the second the troop already stands on the box, and a push of 0.3 is too
    // weak to carry it off, so it comes to rest away from the mesh.
    const Case cases[] = {
        {"off the cliff", {28.f, 5.f, 10.f}, {20.f, 5.f, 10.f},
         Effect(AttackEffectType::FlyBack, 15.f, 2.f, 20.f), "sea"},
        {"onto the box", {-15.f, 4.f, 0.f}, {-15.f, 4.f, -3.f},
         Effect(AttackEffectType::PushBack, 0.3f), "offmesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Idle would ask for the agent, and the top of the box is not on the mesh, so the troop
        // starts in Manual.
        Troop* troop = Spawn(c.at, nullptr, /*enterIdle=*/false);
        // The damage is the defence: one health lost, far from dead.
        troop->TakeDamageFrom(c.from, &c.effect, nullptr, 3.f);
        EXPECT_EQ(troop->moveMethod(), MoveMethod::Rigidbody);
        ASSERT_TRUE(RunUntil([&] { return !troop->rigidbodyHandler()->isSimulating(); }));
        // A damage of 3 against a defence of 3 is raised to the minimum of 1. With 49 health left,
        // the death can only come from the resting place.
        EXPECT_FLOAT_EQ(troop->remainHealth(), 49.f);
        EXPECT_FALSE(troop->IsAlive());
        // Death takes the place of the stop notice, so the brain never gets to choose Idle for a
        // troop in the sea.
        EXPECT_EQ(Brain(troop)->rigidbodyStops, 0);
        EXPECT_TRUE(Brain(troop)->InState(EState::Die));
        // The two causes differ, so the line left by the first case cannot satisfy the second.
        EXPECT_TRUE(TraceHas("troop_died", std::string("\"cause\":\"") + c.cause + "\""));
    }
    BattleTrace::Close();
}

TEST_F(TroopCoreTest, AKillingHitWithADeadEffectDiesOnlyWhenThePushEnds) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    RunSeconds(0.1f);
    const AttackEffectUnit fly = Effect(AttackEffectType::FlyBack, 5.f, 2.f, 45.f);
    // The effect goes in the third argument, the one for killing hits, and the ordinary one is
    // null. The damage of 1000 makes sure that the killing one is used.
    troop->TakeDamageFrom(troop->Position() - glm::vec3(1.f, 0.f, 0.f), nullptr, &fly, 1000.f);
    EXPECT_FLOAT_EQ(troop->remainHealth(), 0.f);
    EXPECT_TRUE(Brain(troop)->InState(EState::Passive, kFlyBack));
    // Health is already 0, yet death waits: for now the troop flies under the Passive state.
    EXPECT_EQ(Brain(troop)->startDies, 0);
    // Launched at 45 degrees: as fast upward as forward.
    const glm::vec3 v = troop->rigidbody()->velocity();
    // Read before any frame, so gravity has not yet slowed the rise. A force of 5 at 45 degrees
    // gives about 3.54 along each axis.
    EXPECT_NEAR(v.y, v.x, 0.05f);
    ASSERT_TRUE(RunUntil([&] { return !troop->rigidbodyHandler()->isSimulating(); }));
    EXPECT_EQ(Brain(troop)->startDies, 1);
    EXPECT_EQ(Brain(troop)->rigidbodyStops, 0);
    EXPECT_GT(troop->Position().x, -25.f + 0.5f);
}

TEST_F(TroopCoreTest, ResistanceWeakensTheImpulse) {
    struct Case {
        float resistance;
        float speed;
    };
    // The speed is the force times what resistance leaves: 8 * (1 - 0.25) = 6, and full resistance
    // leaves nothing.
    for (const Case& c : {Case{0.f, 8.f}, Case{0.25f, 6.f}, Case{1.f, 0.f}}) {
        SCOPED_TRACE(c.resistance);
        // Works on a copy, so the fixture's own stats keep their resistance of 0.
        TroopStatConfig stat = stat_;
        stat.SetCore(50.f, 1.f, 3.f, c.resistance);
        Troop* troop = Spawn({-25.f, 1.f, 10.f}, &stat);
        RunSeconds(0.1f);
        const AttackEffectUnit stun = Effect(AttackEffectType::PushBackStun, 8.f, 2.f);
        troop->TakeDamageFrom(troop->Position() - glm::vec3(0.f, 0.f, 2.f), &stun, nullptr, 10.f);
        // A body of mass 1 takes the impulse as its speed.
        EXPECT_NEAR(troop->rigidbody()->velocity().z, c.speed, 1e-3f);
        // Even with no impulse the troop goes through the body and out again, so the stun follows
        // in all three cases.
        ASSERT_TRUE(RunUntil([&] { return !troop->rigidbodyHandler()->isSimulating(); }));
        EXPECT_TRUE(Brain(troop)->InState(EState::Passive, kStun));
        // The injected time shrinks by the same factor: 2 s, 1.5 s and 0 s.
        EXPECT_NEAR(Brain(troop)->passive->injectedStun, 2.f * (1.f - c.resistance), 1e-5f);
        // Stunned, it is open to hits again; shoved, it was not.
        EXPECT_TRUE(troop->IsDamageable());
        EXPECT_EQ(troop->moveMethod(), MoveMethod::Agent);
    }
}

TEST_F(TroopCoreTest, AScriptedPathTakesLengthOverSpeedAndTurnsAtEachWaypoint) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f}, nullptr, /*enterIdle=*/false);
    const Key& key = troop->selfKey();
    const std::vector<glm::vec3> path{{-25.f, 1.f, 14.f}, {-19.f, 1.f, 14.f}};
    int done = 0;
    troop->RequestMoveManual(key, path, [&] { ++done; }, 2.f);  // 4 + 6 = 10 units: 5 s
    ASSERT_TRUE(troop->isManualMoving());
    // One second at 2 units per second covers 2 of the 4 units of the first leg, from z = 10 to
    // 12.
    RunSeconds(1.f);
    EXPECT_NEAR(troop->Position().z, 12.f, 0.1f);
    // Facing the first waypoint: along +z.
    EXPECT_GT(troop->Forward().z, 0.99f);
    // Now 3.5 s and 7 units in: 4 took the first leg and 3 are spent on the second, so x is -22.
    RunSeconds(2.5f);
    // On the second leg, turned toward +x.
    EXPECT_NEAR(troop->Position().x, -25.f + 3.f, 0.1f);
    EXPECT_GT(troop->Forward().x, 0.99f);
    // At 4.9 s the path is still short of its 5 s; the 0.2 s after that carry it past the end. The
    // callback is thus pinned to the end and to a single call.
    RunSeconds(1.4f);
    EXPECT_EQ(done, 0);
    RunSeconds(0.2f);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(glm::distance(troop->Position(), path.back()), 0.f, 1e-3f);

    // At the agent's own speed when none is given, and only in Manual.
    const float speed = troop->agentHandler()->speed();
    // The path is as long as the agent's speed, so it must take one second whatever gait was
    // drawn. A speed of 0 asks for the agent's own, and the completion callback may be null.
    troop->RequestMoveManual(key, {troop->Position() + glm::vec3(speed, 0.f, 0.f)}, nullptr, 0.f);
    RunSeconds(1.05f);
    EXPECT_FALSE(troop->isManualMoving());
    troop->RequestChangeMoveMethod(key, MoveMethod::Agent);
    tw::LogCapture log;
    // Refused with a plain log message, not an error, and the path does not start.
    troop->RequestMoveManual(key, path, [&] { ++done; }, 2.f);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "RequestMoveManual fail!"));
    EXPECT_FALSE(troop->isManualMoving());
}

TEST_F(TroopCoreTest, ChangingTheMoveMethodKillsTheScriptedPathWithoutCompletingIt) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f}, nullptr, /*enterIdle=*/false);
    int done = 0;
    troop->RequestMoveManual(troop->selfKey(), {{-25.f, 1.f, 14.f}}, [&] { ++done; }, 2.f);
    // A quarter of the way: the 4 units would take 2 s.
    RunSeconds(0.5f);
    troop->RequestChangeMoveMethod(troop->selfKey(), MoveMethod::Manual);  // the same method
    EXPECT_FALSE(troop->isManualMoving());
    // The remaining 1.5 s would be long over, so a path that had survived would have called back
    // by now.
    RunSeconds(3.f);
    EXPECT_EQ(done, 0);
}

TEST_F(TroopCoreTest, AnimationEventsReachOnlyTheCurrentState) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    CoreBrain* brain = Brain(troop);
    // Raises the event by hand instead of waiting for a clip. Both states have a handler on it,
    // and the counters show which one was let through.
    troop->Animator()->AttackMid();
    EXPECT_EQ(brain->idle->attackMids, 1);
    EXPECT_EQ(brain->attack->attackMids, 0);
    brain->TransitionTo(EState::Attack);
    troop->Animator()->AttackMid();
    EXPECT_EQ(brain->idle->attackMids, 1);
    EXPECT_EQ(brain->attack->attackMids, 1);
}

TEST_F(TroopCoreTest, AnAttackDamagesItsTargetAtTheClipsAttackMiddle) {
    Troop* attacker = Spawn({-25.f, 1.f, 10.f});
    Troop* target = Spawn({-25.f, 1.f, 11.f});
    // Set before the transition, because the state passes it on when the event arrives.
    Brain(attacker)->attack->target = target;
    Brain(attacker)->TransitionTo(EState::Attack);
    // The attack drawn (one of two) decides the controller's clip and so the authored time.
    const AnimType drawn = attacker->Animator()->hashAnimTuple().second;
    const float mid = EventTime(drawn == AnimType::Attack_1 ? "anim/troop/attack-1.clip.json"
                                                            : "anim/troop/attack-2.clip.json",
                                "AttackMid");
    // Rejects the -1 of a missing event and keeps the first wait below longer than zero.
    ASSERT_GT(mid, 0.1f);
    // The cross-fade starts the clip at once; the speed of the militia's attack is 1.
    RunSeconds(mid - 0.05f);
    EXPECT_FLOAT_EQ(target->remainHealth(), 50.f);
    // The two waits straddle the event: 0.05 s before it the target is untouched, 0.05 s after it
    // the hit has landed.
    RunSeconds(0.1f);
    EXPECT_FLOAT_EQ(target->remainHealth(), 50.f - 7.f);
    EXPECT_EQ(Brain(attacker)->attack->attackMids, 1);
}

TEST_F(TroopCoreTest, ADeadTroopGoesBackToThePoolOneSecondAfterItsDeathAnimation) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    const float dieEnd = EventTime("anim/troop/die-stand.clip.json", "DieEnd");
    ASSERT_GT(dieEnd, 0.f);
    troop->Kill(Troop::DeathCause::Hit);
    // The pooling is bracketed in the same way: at 0.9 s after the event the troop is still
    // active, at 1.15 s it is gone.
    RunSeconds(dieEnd + 0.9f);
    EXPECT_TRUE(troop->gameObject().activeSelf());
    RunSeconds(0.25f);
    EXPECT_FALSE(troop->gameObject().activeSelf());
    // The brain is dropped on the way back, so each life gets its own from Setup, and the object
    // hangs under the pool manager again.
    EXPECT_EQ(troop->brain(), nullptr);
    EXPECT_EQ(&troop->transform().parent()->gameObject(), &pools_->gameObject());
}

TEST_F(TroopCoreTest, DeathKillsTheSequencesOfTheTroopsLife) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f}, nullptr, /*enterIdle=*/false);
    int fired = 0;
    int pathDone = 0;
    // Two kinds of running work are set up, a tracked sequence of 1 s and a scripted path of 2 s,
    // with a stop callback beside them. Death must end the first two without completing them and
    // run the third.
    troop->TrackSequence(tw::Sequence::Create().AppendInterval(1.f).AppendCallback([&] { ++fired; }));
    int stopped = 0;
    troop->TrackStop([&] { ++stopped; });
    troop->RequestMoveManual(troop->selfKey(), {{-25.f, 1.f, 14.f}}, [&] { ++pathDone; }, 2.f);
    RunSeconds(0.5f);
    troop->Kill(Troop::DeathCause::Hit);
    // The stop callback runs within Kill, before any further frame.
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(Brain(troop)->InState(EState::Die));
    // Long enough for both to have finished if either were still alive.
    RunSeconds(3.f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(pathDone, 0);
    // One started by a late callback is killed at once.
    troop->TrackSequence(tw::Sequence::Create().AppendInterval(0.1f).AppendCallback([&] { ++fired; }));
    RunSeconds(0.5f);
    EXPECT_EQ(fired, 0);
}

TEST_F(TroopCoreTest, APooledTroopReusedBehavesAsNew) {
    BattleTrace::Capture();
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    const std::string firstName = troop->gameObject().name();
    const float speed = troop->agentHandler()->speed();
    Troop* hunter = Spawn({-25.f, 1.f, 12.f});
    // Leaves a registration behind on purpose: the next life must start with a hunter count of 0.
    troop->SetAsTargetNotify(hunter);
    int late = 0;
    // Runs longer than this life will, so it would go off in the next one if death did not kill
    // it.
    troop->TrackSequence(tw::Sequence::Create().AppendInterval(5.f).AppendCallback([&] { ++late; }));
    // A weak reference does not keep the brain's life token alive, so its expiry shows that the
    // old brain let go of it.
    std::weak_ptr<const BrainLife> oldLife = troop->brain()->Life();
    troop->TakeDamageFrom(glm::vec3(0.f), nullptr, nullptr, 20.f);
    troop->Kill(Troop::DeathCause::Hit);
    ASSERT_TRUE(RunUntil([&] { return !troop->gameObject().activeSelf(); }, 5.f));
    EXPECT_TRUE(oldLife.expired());

    // The pool hands the same object out again.
    Troop* again = Spawn({-20.f, 1.f, 5.f});
    // The hunter is still in play, so the returned object is the one the pool has to give.
    ASSERT_EQ(again, troop);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_TRUE(again->IsDamageable());
    EXPECT_FLOAT_EQ(again->remainHealth(), 50.f);
    EXPECT_TRUE(again->collider()->enabled());
    EXPECT_EQ(again->HunterCount(), 0);
    EXPECT_EQ(again->moveMethod(), MoveMethod::Agent);
    EXPECT_EQ(again->deathCause(), Troop::DeathCause::Hit);
    // Drawn once per object: the same gait.
    EXPECT_FLOAT_EQ(again->agentHandler()->speed(), speed);
    // A new number on the first name, not on the last one.
    EXPECT_EQ(again->gameObject().name().rfind("Militia-", 0), 0u);
    EXPECT_NE(again->gameObject().name(), firstName);
    // A single dash rules out a number added to the last name, such as Militia-3-7.
    EXPECT_EQ(std::count(again->gameObject().name().begin(), again->gameObject().name().end(), '-'), 1);
    // The old life's animation handlers are gone; the new brain's hear the events.
    again->Animator()->AttackMid();
    EXPECT_EQ(Brain(again)->idle->attackMids, 1);
    // And it dies, and is pooled, like a new one.
    RunSeconds(6.f);
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(again->gameObject().activeSelf());
    again->Kill(Troop::DeathCause::Hit);
    // The counter belongs to the new brain, so it reads 1 and not 2.
    EXPECT_EQ(Brain(again)->startDies, 1);
    EXPECT_TRUE(RunUntil([&] { return !again->gameObject().activeSelf(); }, 5.f));
    BattleTrace::Close();
}

TEST_F(TroopCoreTest, NamesCountFromTheFirstNameWithoutClone) {
    // The counter runs on across the program, so the expected names are built from its value just
    // before the spawn.
    const int before = Troop::Counter();
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    EXPECT_EQ(troop->gameObject().name(), fmt::format("Militia-{0}", before + 1));
    EXPECT_EQ(troop->traceName(), fmt::format("Test#{0}", before + 1));
}

TEST_F(TroopCoreTest, HuntersAreCountedPerRegistration) {
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    Troop* hunter = Spawn({-25.f, 1.f, 12.f});
    troop->SetAsTargetNotify(hunter);
    // Registered twice on purpose: each call counts, and each removal below takes away one
    // registration, not all of the hunter's.
    troop->SetAsTargetNotify(hunter);
    EXPECT_EQ(troop->HunterCount(), 2);
    troop->RemoveAsTargetNotify(hunter);
    EXPECT_EQ(troop->HunterCount(), 1);
    troop->RemoveAsTargetNotify(troop);  // never registered
    EXPECT_EQ(troop->HunterCount(), 1);
    troop->RemoveAsTargetNotify(hunter);
    EXPECT_EQ(troop->HunterCount(), 0);
    // The point to aim at lies 2 units above the troop's position.
    EXPECT_EQ(troop->ColliderHittable(), troop->Position() + glm::vec3(0.f, 2.f, 0.f));
}

TEST_F(TroopCoreTest, ArchersReachFurtherTheHigherTheyStand) {
    TroopStatConfig archer = stat_;
    archer.SetClassify(Classify(SideID::Defense, DefenderID::Archer, EnumNone<CommanderID>(),
                                EnumNone<AttackerID>()));
    archer.range().Set(10.f, 20.f, 30.f);
    // Extra range is 0.1 of the base for each metre of height.
    const tw::Json json = tw::Json::parse(R"({"hitTargetRate": 0.5, "rangeIncreasePerMeter": 0.1})");
    tw::Archive ar = tw::Archive::Reader(json, "archer");
    ar.Value(archer.ArcherExtraStat());
    ASSERT_TRUE(ar.errors().empty());
    // Copied with the archer's ranges and extra stats and then given the militia's class, so the
    // class alone decides whether height counts.
    TroopStatConfig militia = archer;
    militia.SetClassify(stat_.Classify());
    Troop* a = Spawn({22.f, 5.f, 10.f}, &archer);
    Troop* m = Spawn({22.f, 5.f, 12.f}, &militia);
    RunSeconds(0.1f);
    ASSERT_NEAR(a->Position().y, 5.f, 0.2f);
    // Uses the height the troop has really settled at. At exactly 5 the factor is 1.5, which turns
    // 10, 20 and 30 into 15, 30 and 45.
    const float factor = 1.f + a->Position().y * 0.1f;
    EXPECT_NEAR(a->RealtimeStat().rangeAttack(), 10.f * factor, 1e-4f);
    EXPECT_NEAR(a->RealtimeStat().rangeChase(), 20.f * factor, 1e-4f);
    EXPECT_NEAR(a->RealtimeStat().rangeSight(), 30.f * factor, 1e-4f);
    EXPECT_FLOAT_EQ(m->RealtimeStat().rangeAttack(), 10.f);
}

TEST_F(TroopCoreTest, StatesAreTracedOnlyWithStateTracing) {
    // Opened before the spawn, which already changes state to Idle, so there is a transition that
    // must stay out of the trace.
    BattleTrace::Capture(/*withStates=*/false);
    Troop* troop = Spawn({-25.f, 1.f, 10.f});
    EXPECT_FALSE(TraceHas("troop_state", troop->traceName()));
    BattleTrace::Close();
    BattleTrace::Capture(/*withStates=*/true);
    Brain(troop)->TransitionTo(EState::Attack);
    EXPECT_TRUE(TraceHas("troop_state", "\"state\":\"Attack\""));
    EXPECT_TRUE(TraceHas("troop_state", "\"troop\":\"" + troop->traceName() + "\""));
    BattleTrace::Close();
}
