/*
 * Drives AgentHandler and RigidbodyHandler through a world with a built nav mesh and physics, and
 * checks how a troop walks, turns, is pushed and comes to rest. The mesh is built once for the
 * suite, while objects, time, random seed and layers are renewed for each test. A troop test
 * creates an owner, hands it to the handlers' Setup with a key, sends keyed requests and then
 * steps frames. Push tests switch the agent off and the body on before applying the force, then
 * step until the body reports its stop to the owner.
 */
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "tests/engine/physics/TestIsland.h"
#include "troops/AgentHandler.h"
#include "troops/RigidbodyHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace tw;
namespace ti = tw::testisland;

namespace {

// One simulated frame. The loops below count in these, so 60 * 20 frames means twenty seconds at
// time scale 1.
constexpr float kFrame = 1.f / 60.f;

// The smallest owner the handlers accept: an object with an agent, a capsule and a body.
class TestOwner : public MoveOwner {
public:
    // The name is kept because the handlers put it in their log messages, which two tests match
    // word for word.
    TestOwner(const char* name, glm::vec3 position) : name_(name) {
        go = World::Get().CreateObject(name);
        go->SetLayer(ti::kAttacker);
        go->transform().SetPosition(position);
        agent = go->AddComponent<NavMeshAgent>();
        // Must be set before AgentHandler::Setup, which takes it over as the default stop range. A
        // move requested with range 0 then stops at 0.75.
        agent->SetStoppingDistance(0.75f);
        go->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
        body = go->AddComponent<Rigidbody>();
        // The expected sleep threshold depends on this mass: 2 * 0.125 = 0.25.
        body->SetMass(2.f);
        // The body starts out kinematic so that the agent alone moves the object.
        // SetRigidbodyActive lifts this when a push begins.
        body->SetKinematic(true);
        body->SetFreezeRotation(true);
    }
    const std::string& MoverName() const override { return name_; }
    Transform& MoverTransform() override { return go->transform(); }
    MoveTuning MoverTuning() const override { return tuning; }
    float MoverSeaLevel() const override { return seaLevel; }
    bool MoverOnBoat() const override { return onBoat; }
    // Takes a snapshot at the moment of the callback, because position, velocity and sleep state
    // can change as soon as the test steps on or hands the object back to the agent. Counting the
    // calls lets tests show that one push gives one stop.
    void OnRigidbodyStop() override {
        ++stops;
        stopPositions.push_back(go->transform().position());
        sleepingAtStop = body->IsSleeping();
        velocityAtStop = body->velocity();
        // Health is passed as 1, so only the resting place can cause death here. On a boat the
        // mesh test is switched off and only the depth below sea level counts.
        diedAtStop =
            RigidbodyHandler::DiesAtRest(go->transform().position(), seaLevel, 1.f, !onBoat);
    }
    void PlaySeaSplash(glm::vec3 position) override { splashes.push_back(position); }

    GameObject* go = nullptr;
    NavMeshAgent* agent = nullptr;
    Rigidbody* body = nullptr;
    MoveTuning tuning;
    float seaLevel = ti::kSeaLevel;
    // Read through MoverOnBoat, and also by OnRigidbodyStop to decide whether the mesh test
    // applies.
    bool onBoat = false;
    int stops = 0;
    bool sleepingAtStop = false;
    glm::vec3 velocityAtStop{0.f};
    bool diedAtStop = false;
    std::vector<glm::vec3> stopPositions;
    std::vector<glm::vec3> splashes;

private:
    std::string name_;
};

class MoveHandlerTest : public ::testing::Test {
protected:
    // The island has to stand in the world while its geometry is collected. Once the mesh is built
    // it no longer needs those objects, so the world is emptied again and SetUp starts from
    // nothing.
    static void SetUpTestSuite() {
        World::Get().Clear();
        Physics::ResetLayers();
        ti::Build();
        auto geometry = NavMeshGeometry::FromScene();
        std::string error;
        // The settings a battle builds its mesh with: the mesh floats about 0.16 above
        // the ground, and a body at rest on the ground must still count as on it.
        auto mesh = NavMeshData::Build(geometry, NavMeshBuildSettings{}, &error);
        // A failed build leaves this function here, so no null mesh is made current. The builder's
        // message is printed with the failure.
        ASSERT_TRUE(mesh) << error;
        NavMesh::SetCurrent(std::move(mesh));
        World::Get().Clear();
    }
    static void TearDownTestSuite() { NavMesh::ReleaseCurrent(); }
    // The island is built again for its colliders, since pushed bodies need ground to land on. It
    // comes from the same ti::Build as the suite's mesh, so the two fit together. The fixed seed
    // makes the speeds drawn in Setup repeat from run to run.
    void SetUp() override {
        World::Get().Clear();
        Time::Reset();
        Random::Seed(1234);
        Physics::ResetLayers();
        ti::Build();
    }
    // Tweens go before the objects, because a scripted path works on the transform of an object
    // that Clear is about to remove. Resetting the time also undoes a time scale left by the test.
    void TearDown() override {
        TweenManager::KillAll();
        World::Get().Clear();
        Time::Reset();
    }

    // The three speed ranges do not overlap: up is 2 to 2.5, level 4 to 4.5, down 6 to 6.5. A test
    // can therefore tell which speed is in use by comparing values. The handlers get a raw pointer
    // to the owner, so the caller must keep the returned object for as long as they run.
    std::unique_ptr<TestOwner> MakeOwner(const char* name, glm::vec3 position) {
        auto owner = std::make_unique<TestOwner>(name, position);
        owner->tuning.speedRange = {4.f, 4.5f};
        owner->tuning.upSpeedRange = {2.f, 2.5f};
        owner->tuning.downSpeedRange = {6.f, 6.5f};
        owner->tuning.angularSpeedRange = {180.f, 200.f};
        owner->tuning.acceleration = 30.f;
        return owner;
    }

    // One frame of the troop: engine first, then the handlers as the troop calls them.
    void Frame(AgentHandler& agent, RigidbodyHandler* body, bool allowHeavyTask) {
        World::Get().Frame(kFrame);
        agent.OnUpdate(allowHeavyTask);
        // A null body leaves out the push step for tests that only walk. The argument stays false
        // here whatever allowHeavyTask says, so the pushes below have to end without it.
        if (body) body->OnUpdate(false);
    }

    // The key given to Setup. Requests that carry it are carried out, and those with the other key
    // below are ignored.
    const Key key{4242};
    const Key foreign{777};
};

TEST_F(MoveHandlerTest, RequestsWithAnotherKeyChangeNothing) {
    auto owner = MakeOwner("Guarded", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    // Speed, facing and position are noted before the foreign requests, so that the checks compare
    // with the state right after Setup.
    const float speed = owner->agent->speed();
    const glm::quat facing = owner->go->transform().rotation();
    const glm::vec3 start = owner->go->transform().position();

    // Each of these calls would alter something checked below if it got through: the path, the
    // speed, the facing, the position, or which of agent and body is switched on.
    agent.MoveToPosition(foreign, {-5.f, 1.f, 10.f}, 0.f);
    agent.MoveToTarget(foreign, &owner->go->transform(), 1.f);
    agent.SetMoveBackward(foreign, true, 1.f);
    agent.SetForward({1.f, 0.f, 0.f}, foreign);
    agent.WarpToPosition(foreign, {-20.f, 1.f, -10.f});
    agent.WarpToRotation(foreign, {-1.f, 0.f, 0.f});
    agent.SetAgentActive(foreign, false);
    body.SetRigidbodyActive(foreign, true);
    body.TakeForce(foreign, {-30.f, 1.f, 10.f}, 20.f, 30.f);
    // Half a second with heavy work allowed gives a request that was stored by mistake the time to
    // show itself.
    for (int i = 0; i < 30; ++i) Frame(agent, &body, true);

    EXPECT_FALSE(agent.isMoving());
    EXPECT_FALSE(owner->agent->hasPath());
    EXPECT_FALSE(agent.isBackwarding());
    EXPECT_FALSE(agent.rotatingOnCommand());
    EXPECT_TRUE(owner->agent->updateRotation());
    EXPECT_EQ(owner->agent->speed(), speed);
    EXPECT_TRUE(owner->agent->enabled());
    EXPECT_TRUE(owner->body->isKinematic());
    EXPECT_FALSE(body.isSimulating());
    EXPECT_EQ(owner->stops, 0);
    EXPECT_NEAR(glm::distance(owner->go->transform().position(), start), 0.f, 0.01f);
    // A quaternion and its negative are the same rotation, hence the absolute value. A result of
    // 0.9999 allows a difference of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(owner->go->transform().rotation(), facing)), 0.9999f);

    // The same requests with the own key do take effect.
    agent.MoveToPosition(key, {-5.f, 1.f, 10.f}, 0.f);
    EXPECT_TRUE(agent.isMoving());
    EXPECT_TRUE(owner->agent->hasPath());
}

TEST_F(MoveHandlerTest, FirstSetupDrawsOnceAndReuseResetsTheRest) {
    auto owner = MakeOwner("Pooled", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    EXPECT_GE(agent.speed(), 4.f);
    EXPECT_LE(agent.speed(), 4.5f);
    EXPECT_GE(agent.upSpeed(), 2.f);
    EXPECT_LE(agent.upSpeed(), 2.5f);
    EXPECT_GE(agent.downSpeed(), 6.f);
    EXPECT_LE(agent.downSpeed(), 6.5f);
    // After Setup the agent starts with the speed for level ground, not with a slope speed.
    EXPECT_EQ(owner->agent->speed(), agent.speed());
    EXPECT_GE(owner->agent->angularSpeed(), 180.f);
    EXPECT_LE(owner->agent->angularSpeed(), 200.f);
    EXPECT_EQ(owner->agent->acceleration(), 30.f);
    EXPECT_EQ(agent.defaultStopRange(), 0.75f);
    // Setup derives the threshold from the mass: 2 * 0.125 = 0.25.
    EXPECT_FLOAT_EQ(owner->body->sleepThreshold(), 2.f * 0.125f);
    EXPECT_EQ(body.seaLevel(), ti::kSeaLevel);

    // A life in the fight: walking backwards, a pending turn, a push.
    agent.SetMoveBackward(key, true, 1.f);
    agent.SetForward({1.f, 0.f, 0.f}, key);
    agent.MoveToPosition(key, {-5.f, 1.f, 10.f}, 3.f);
    body.TakeForce(key, {-30.f, 1.f, 10.f}, 1.f, 0.f);
    const float speed = agent.speed(), up = agent.upSpeed(), down = agent.downSpeed();

    // Back from the pool with other statistics and another island: the drawn values stay.
    owner->tuning.speedRange = {20.f, 21.f};
    owner->seaLevel = 3.f;
    // Differs from the 0.25 of the first Setup, so it would be overwritten if the threshold were
    // worked out again on reuse.
    owner->body->SetSleepThreshold(0.01f);
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    EXPECT_EQ(agent.speed(), speed);
    EXPECT_EQ(agent.upSpeed(), up);
    EXPECT_EQ(agent.downSpeed(), down);
    EXPECT_EQ(agent.defaultStopRange(), 0.75f);  // not the 3 of the last request
    // The sea level also belongs to the first Setup: the owner now answers 3, yet the handler
    // keeps its earlier value.
    EXPECT_EQ(body.seaLevel(), ti::kSeaLevel);
    EXPECT_FLOAT_EQ(owner->body->sleepThreshold(), 0.01f);
    EXPECT_FALSE(agent.isMoving());
    EXPECT_FALSE(agent.isBackwarding());
    EXPECT_FALSE(agent.rotatingOnCommand());
    EXPECT_TRUE(owner->agent->updateRotation());
    EXPECT_FALSE(body.isSimulating());
}

TEST_F(MoveHandlerTest, ArrivesOnceAndAnAbandonedMoveNeverArrives) {
    auto owner = MakeOwner("Walker", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    int arrivals = 0;
    agent.onReachDestination.Add([&] { ++arrivals; });

    agent.MoveToPosition(key, {-5.f, 1.f, 10.f}, 0.f);
    EXPECT_EQ(owner->agent->stoppingDistance(), 0.75f);  // 0 means the template's range
    // Half a second at no more than 4.5 per second covers at most 2.25 of the 20 units, so the
    // troop is surely still on its way.
    for (int i = 0; i < 30; ++i) Frame(agent, nullptr, false);
    ASSERT_TRUE(agent.isMoving());
    // Replaced halfway: only the new movement may arrive.
    const glm::vec3 second{-25.f, 1.f, -10.f};
    agent.MoveToPosition(key, second, 0.5f);
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(owner->agent->stoppingDistance(), 0.5f);
    int frames = 0;
    // The frame limit turns a troop that does not arrive into a failed check instead of an endless
    // loop.
    while (agent.isMoving() && frames < 60 * 20) {
        Frame(agent, nullptr, false);
        ++frames;
    }
    EXPECT_FALSE(agent.isMoving());
    EXPECT_EQ(arrivals, 1);
    const glm::vec3 at = owner->go->transform().position();
    // Only x and z are compared, because the mesh floats above the ground and would add a height
    // difference. The bound is the stop range of 0.5 plus a margin of 0.1.
    EXPECT_LE(glm::distance(glm::vec2(at.x, at.z), glm::vec2(second.x, second.z)), 0.6f);
    EXPECT_FALSE(owner->agent->hasPath());
    // Further frames, now with heavy work allowed, must not raise the event a second time.
    for (int i = 0; i < 30; ++i) Frame(agent, nullptr, true);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(MoveHandlerTest, FollowingRePlansOnlyOnAllowedFrames) {
    auto owner = MakeOwner("Hunter", {-25.f, 1.f, 10.f});
    GameObject* prey = World::Get().CreateObject("Prey");
    prey->transform().SetPosition({-5.f, 1.f, 10.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    int arrivals = 0;
    agent.onReachDestination.Add([&] { ++arrivals; });

    agent.MoveToTarget(key, &prey->transform(), 1.5f);
    EXPECT_EQ(owner->agent->stoppingDistance(), 1.5f);
    Frame(agent, nullptr, false);
    // The planned goal is remembered so that the throttled frames can be shown to leave it alone
    // after the prey has jumped 20 units away.
    const glm::vec3 firstGoal = owner->agent->destination();
    EXPECT_NEAR(firstGoal.x, -5.f, 0.3f);

    prey->transform().SetPosition({-5.f, 1.f, -10.f});
    for (int i = 0; i < 15; ++i) Frame(agent, nullptr, false);
    EXPECT_NEAR(owner->agent->destination().z, firstGoal.z, 0.01f);  // throttled frames

    // A single allowed frame is enough for the handler to notice the new position and plan again.
    Frame(agent, nullptr, true);
    EXPECT_NEAR(owner->agent->destination().z, -10.f, 0.3f);

    // It catches the prey at the stop range, frame by frame, with re-plans every 16th.
    int frames = 0;
    // The count starts at 0, so the first frame of the chase is an allowed one, then every 16th
    // after it.
    while (agent.isMoving() && frames < 60 * 20) {
        Frame(agent, nullptr, frames % 16 == 0);
        ++frames;
    }
    EXPECT_EQ(arrivals, 1);
    EXPECT_LE(glm::distance(owner->go->transform().position(), prey->transform().position()),
              1.5f + 0.05f);
}

TEST_F(MoveHandlerTest, ContactRangeZeroArrivesOnlyOnContact) {
    auto owner = MakeOwner("Toucher", {-25.f, 1.f, 10.f});
    GameObject* prey = World::Get().CreateObject("Post");
    prey->transform().SetPosition({-22.f, 1.f, 10.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    int arrivals = 0;
    agent.onReachDestination.Add([&] { ++arrivals; });
    agent.MoveToTarget(key, &prey->transform(), 0.f);
    EXPECT_EQ(owner->agent->stoppingDistance(), 0.f);  // no template range for targets
    // The post is 3 units away and the troop makes at least 4 per second, so four seconds leave
    // ample time to close in and show that it does not count as arrived.
    for (int i = 0; i < 60 * 4; ++i) Frame(agent, nullptr, i % 16 == 0);
    // Right next to it but not on it: still chasing.
    EXPECT_LT(glm::distance(owner->go->transform().position(), prey->transform().position()), 0.3f);
    EXPECT_TRUE(agent.isMoving());
    EXPECT_EQ(arrivals, 0);
    // Standing exactly on the target is contact.
    prey->transform().SetPosition(owner->go->transform().position());
    Frame(agent, nullptr, false);
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(agent.isMoving());
}

// Every frame the speed follows the first two corners of the path: up, down or level.
TEST_F(MoveHandlerTest, SlopeSpeedFollowsThePathEveryFrame) {
    auto owner = MakeOwner("Climber", {8.f, 3.f, 15.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    agent.MoveToPosition(key, {-25.f, 1.f, 15.f}, 0.f);  // mid terrace down to the low one
    int down = 0, level = 0;
    int frames = 0;
    while (agent.isMoving() && frames < 60 * 30) {
        Frame(agent, nullptr, false);
        ++frames;
        // On the frame of arrival the move is over, so there is no walking speed left to compare.
        if (!agent.isMoving()) break;
        // The handler updates last in Frame and nothing moves before this read, so the corners
        // seen here are those it had at the end of its update.
        const NavMeshPath p = agent.path();
        if (p.corners.size() < 2) continue;
        // Negative means downhill. Corners at heights 3.0 and 2.4 give -0.6 and call for the down
        // speed, while 3.0 and 2.6 give -0.4 and count as level. Exactly half a unit either way is
        // still level.
        const float rise = p.corners[1].y - p.corners[0].y;
        const float expected = rise < -0.5f  ? agent.downSpeed()
                               : rise > 0.5f ? agent.upSpeed()
                                             : agent.speed();
        EXPECT_EQ(owner->agent->speed(), expected) << "frame " << frames << " rise " << rise;
        // Counting proves that the walk met both cases. Without it the comparison above could pass
        // on a path that was level throughout.
        if (expected == agent.downSpeed()) ++down;
        if (expected == agent.speed()) ++level;
    }
    EXPECT_FALSE(agent.isMoving());
    EXPECT_GT(down, 0);
    EXPECT_GT(level, 0);

    // And back up.
    agent.MoveToPosition(key, {8.f, 3.f, 15.f}, 0.f);
    int up = 0;
    frames = 0;
    while (agent.isMoving() && frames < 60 * 30) {
        Frame(agent, nullptr, false);
        ++frames;
        // The drawn speeds lie in separate ranges, so equality with the up speed can only mean
        // that climbing was chosen.
        if (agent.isMoving() && owner->agent->speed() == agent.upSpeed()) ++up;
    }
    EXPECT_GT(up, 0);
}

TEST_F(MoveHandlerTest, SlopeThresholdIsHalfAUnit) {
    // A path with corners 0.6 apart in height descends; 0.4 apart is level ground. The
    // first ramp rises 2 over 10, so a corner 3 m down the ramp is 0.6 lower.
    auto owner = MakeOwner("Stepper", {0.f, 3.f, 0.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    agent.MoveToPosition(key, {-3.f, 2.4f, 0.f}, 0.f);
    Frame(agent, nullptr, false);
    NavMeshPath p = agent.path();
    // The checks on the corners secure the premise first: a path split differently by the mesh
    // would fail here and not look like a wrong speed.
    ASSERT_GE(p.corners.size(), 2u);
    ASSERT_GT(p.corners[0].y - p.corners[1].y, 0.5f);
    EXPECT_EQ(owner->agent->speed(), agent.downSpeed());

    auto other = MakeOwner("Stroller", {0.f, 3.f, 1.f});
    AgentHandler flat;
    flat.Setup(other.get(), other->agent, key);
    flat.MoveToPosition(key, {-2.f, 2.6f, 1.f}, 0.f);
    Frame(flat, nullptr, false);
    p = flat.path();
    ASSERT_GE(p.corners.size(), 2u);
    ASSERT_LT(p.corners[0].y - p.corners[1].y, 0.5f);
    // The lower bound makes sure the path really slopes. On flat ground the level speed would be
    // right for another reason and the threshold would go untested.
    ASSERT_GT(p.corners[0].y - p.corners[1].y, 0.3f);
    EXPECT_EQ(other->agent->speed(), flat.speed());
}

TEST_F(MoveHandlerTest, WalkingBackwardsKeepsItsSpeedAndFacing) {
    auto owner = MakeOwner("Retreater", {8.f, 3.f, 0.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    const glm::quat facing = owner->go->transform().rotation();
    // 1.25 lies below all three tuned ranges, so a slope speed slipping in during the walk would
    // be caught at once.
    agent.SetMoveBackward(key, true, 1.25f);
    EXPECT_FALSE(owner->agent->updateRotation());
    agent.MoveToPosition(key, {-8.f, 1.4f, 0.f}, 0.f);  // down the ramp
    // Four seconds at 1.25 cover at most 5 units, from x = 8 down to about 3. The check for less
    // than 5 below leaves room for speeding up.
    for (int i = 0; i < 60 * 4; ++i) {
        Frame(agent, nullptr, i % 16 == 0);
        EXPECT_EQ(owner->agent->speed(), 1.25f);
    }
    EXPECT_LT(owner->go->transform().position().x, 5.f);  // it did walk
    EXPECT_GT(std::abs(glm::dot(owner->go->transform().rotation(), facing)), 0.9999f);
    // Leaving the backward walk restores both the turning and the level speed straight away,
    // without waiting for a frame.
    agent.SetMoveBackward(key, false, 1.25f);
    EXPECT_TRUE(owner->agent->updateRotation());
    EXPECT_EQ(owner->agent->speed(), agent.speed());
}

TEST_F(MoveHandlerTest, StuckIsReportedOnceOnAllowedFramesAndTheTroopKeepsTrying) {
    auto owner = MakeOwner("Snail", {-25.f, 1.f, 10.f});
    // Equal ends make the draw exact, and setting all three ranges keeps a slope from choosing a
    // faster speed. At 0.02 per second the troop covers less than a quarter of a unit in the
    // twelve seconds of this test.
    owner->tuning.speedRange = owner->tuning.upSpeedRange =
        owner->tuning.downSpeedRange = {0.02f, 0.02f};
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    LogCapture log;
    agent.MoveToPosition(key, {-5.f, 1.f, 10.f}, 0.f);
    // Without an allowed frame nothing is checked, however long it takes.
    for (int i = 0; i < 60 * 4; ++i) Frame(agent, nullptr, false);
    EXPECT_FALSE(agent.isStucking());
    EXPECT_FALSE(log.Contains(LogLevel::Log, "got stuck"));
    // Heavy work is allowed in 30 of these 480 frames, so a handler that reported on each check
    // would write many messages instead of one.
    for (int i = 0; i < 60 * 8; ++i) Frame(agent, nullptr, i % 16 == 0);
    EXPECT_TRUE(agent.isStucking());
    int messages = 0;
    for (const LogEntry& e : log.Entries())
        if (e.message == "Troop Snail got stuck") ++messages;
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(agent.isMoving());
    EXPECT_TRUE(owner->agent->hasPath());

    // A new movement clears the report.
    agent.MoveToPosition(key, {-5.f, 1.f, 12.f}, 0.f);
    // The request itself clears the flag; no frame has run since.
    EXPECT_FALSE(agent.isStucking());
}

TEST_F(MoveHandlerTest, AWalkingTroopIsNotStuck) {
    auto owner = MakeOwner("Runner", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    agent.MoveToPosition(key, {25.f, 5.f, 10.f}, 0.f);
    // The goal is 50 units off, and six seconds at no more than 6.5 per second make 39, so the
    // troop is walking the whole time. The checks come at the same pace as in the test above.
    for (int i = 0; i < 60 * 6 && agent.isMoving(); ++i) Frame(agent, nullptr, i % 16 == 0);
    EXPECT_FALSE(agent.isStucking());
}

TEST_F(MoveHandlerTest, CommandedTurnWaitsForStopAndIsLimitedByAngularSpeed) {
    auto owner = MakeOwner("Turner", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    // A known start facing +z makes the later turn to +x exactly 90 degrees.
    owner->go->transform().SetRotation(LookRotation({0, 0, 1}));
    agent.SetForward({0.f, 5.f, 0.f}, key);  // straight up: no horizontal part, no turn
    EXPECT_TRUE(agent.rotatingOnCommand());
    agent.SetForward({1e-6f, 0.f, 0.f}, key);
    // Setup clears the flag raised by the requests above, so the next check shows what the tiny
    // vector does by itself.
    agent.Setup(owner.get(), owner->agent, key);
    agent.SetForward({0.f, 0.f, 1e-6f}, key);  // too short to mean a direction
    EXPECT_FALSE(agent.rotatingOnCommand());

    agent.SetForward({1.f, 3.f, 0.f}, key);  // height is dropped: face +x
    // The angular speed was drawn between 180 and 200 degrees per second, which allows 3 to 3.33
    // degrees per frame.
    const float maxStep = owner->agent->angularSpeed() * kFrame;
    glm::quat last = owner->go->transform().rotation();
    int frames = 0;
    while (agent.rotatingOnCommand() && frames < 120) {
        Frame(agent, nullptr, false);
        ++frames;
        const glm::quat now = owner->go->transform().rotation();
        // The angle between two rotations is twice the arc cosine of their dot product. Rounding
        // can push that product slightly above 1, where acos gives NaN, so it is capped.
        const float turned =
            glm::degrees(2.f * std::acos(std::min(1.f, std::abs(glm::dot(now, last)))));
        EXPECT_LE(turned, maxStep + 0.01f);
        last = now;
    }
    EXPECT_FALSE(agent.rotatingOnCommand());
    // A quarter turn cannot be faster than the limit permits: 90 / 3 = 30 frames at 180 degrees
    // per second, 27 at 200.
    EXPECT_GE(frames, static_cast<int>(90.f / maxStep));
    const glm::vec3 f = owner->go->transform().forward();
    EXPECT_NEAR(f.x, 1.f, 1e-3f);
    EXPECT_NEAR(f.y, 0.f, 1e-3f);

    // WarpToRotation faces at once.
    agent.WarpToRotation(key, {0.f, 0.f, -1.f});
    EXPECT_NEAR(owner->go->transform().forward().z, -1.f, 1e-4f);
}

TEST_F(MoveHandlerTest, PushImpulseDirection) {
    // The horizontal offset from the source is (3, 4) with length 5, giving the direction (0.6,
    // 0.8). Times 10 that is 6 on x and 8 on z. The height difference of -4 plays no part.
    const glm::vec3 flat = RigidbodyHandler::PushImpulse({3, 1, 4}, {0, 5, 0}, 10.f, 0.f);
    EXPECT_NEAR(flat.x, 6.f, 1e-4f);
    EXPECT_NEAR(flat.y, 0.f, 1e-6f);
    EXPECT_NEAR(flat.z, 8.f, 1e-4f);
    // The angle tilts the push without making it stronger: at 45 degrees both the horizontal and
    // the upward part are about 7.07, and the length stays 10.
    const glm::vec3 fly = RigidbodyHandler::PushImpulse({3, 1, 4}, {0, 5, 0}, 10.f, 45.f);
    EXPECT_NEAR(glm::length(fly), 10.f, 1e-4f);
    EXPECT_NEAR(fly.y, glm::length(glm::vec2(fly.x, fly.z)), 1e-4f);  // 45 degrees up
    // Straight above the source there is no horizontal direction to push in. The result is zero
    // even with an angle given, not a NaN from dividing by a zero length.
    EXPECT_EQ(RigidbodyHandler::PushImpulse({3, 1, 4}, {3, -7, 4}, 10.f, 45.f), glm::vec3(0.f));
}

TEST_F(MoveHandlerTest, PushOnLandHandsOverToTheBodyAndBackToTheAgent) {
    auto owner = MakeOwner("Pushed", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    int events = 0;
    body.onRigidbodyStop.Add([&] {
        EXPECT_EQ(owner->stops, 1);  // the owner hears it first
        ++events;
    });
    agent.MoveToPosition(key, {-5.f, 1.f, 10.f}, 0.f);
    // Half a second of walking first, so that the push interrupts a move that is under way.
    for (int i = 0; i < 30; ++i) Frame(agent, &body, false);

    // Pushed: the agent lets go, the body takes over.
    LogCapture log;
    agent.Stop(key);  // while the agent is still on the mesh
    agent.SetAgentActive(key, false);
    body.SetRigidbodyActive(key, true);
    // Stopping before the agent is switched off keeps the log free of errors. In the reverse order
    // Stop finds the agent off the mesh and logs one.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(owner->body->isKinematic());
    EXPECT_FALSE(owner->agent->enabled());
    const glm::vec3 before = owner->go->transform().position();
    // The source lies 3 units away on the -z side, so the troop must fly toward +z, which the
    // resting place confirms.
    body.TakeForce(key, before + glm::vec3(0.f, 0.f, -3.f), 8.f, 30.f);
    EXPECT_TRUE(body.isSimulating());
    int frames = 0;
    while (body.isSimulating() && frames < 60 * 15) {
        Frame(agent, &body, false);
        ++frames;
    }
    ASSERT_FALSE(body.isSimulating());
    EXPECT_EQ(owner->stops, 1);
    EXPECT_EQ(events, 1);
    // Asleep by its own measure: slower than its threshold allows (the engine's island
    // may still call it awake).
    EXPECT_LT(glm::dot(owner->velocityAtStop, owner->velocityAtStop),
              2.f * owner->body->sleepThreshold());
    EXPECT_TRUE(owner->splashes.empty());
    EXPECT_FALSE(owner->diedAtStop);
    const glm::vec3 rest = owner->stopPositions.at(0);
    EXPECT_GT(rest.z, before.z + 1.f);  // away from the source

    // Stopped on the mesh: back to the agent, which walks on from where the body lay.
    body.SetRigidbodyActive(key, false);
    agent.SetAgentActive(key, true);
    EXPECT_TRUE(owner->body->isKinematic());
    ASSERT_TRUE(owner->agent->isOnNavMesh());
    // Joining the mesh again may shift the troop a little, but must not carry it back to where the
    // push began.
    EXPECT_NEAR(owner->go->transform().position().z, rest.z, 0.1f);
    int arrivals = 0;
    // Added only now, so it counts just the walk after the push and not the move that was broken
    // off.
    agent.onReachDestination.Add([&] { ++arrivals; });
    agent.MoveToPosition(key, {-20.f, 1.f, 0.f}, 0.f);
    for (int i = 0; i < 60 * 10 && agent.isMoving(); ++i) Frame(agent, &body, i % 16 == 0);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(owner->stops, 1);
}

TEST_F(MoveHandlerTest, PushedOffTheCliffEndsInTheSeaBeforeSleeping) {
    auto owner = MakeOwner("Unlucky", {28.f, 5.f, 10.f});
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    agent.SetAgentActive(key, false);
    body.SetRigidbodyActive(key, true);
    // The source stands 8 units inland at the same z, so the push goes along +x and over the edge.
    body.TakeForce(key, {20.f, 5.f, 10.f}, 15.f, 20.f);
    int frames = 0;
    float lowest = 100.f;
    while (body.isSimulating() && frames < 60 * 15) {
        Frame(agent, &body, false);
        ++frames;
        lowest = std::min(lowest, owner->body->position().y);
    }
    ASSERT_FALSE(body.isSimulating());
    EXPECT_EQ(owner->stops, 1);
    // The push was ended by the depth reached, not by the body coming to rest.
    EXPECT_FALSE(owner->sleepingAtStop);
    ASSERT_EQ(owner->splashes.size(), 1u);
    // The splash belongs on the water surface, straight above or below the troop, so its height is
    // the sea level and not the body's own.
    EXPECT_EQ(owner->splashes[0].y, ti::kSeaLevel);
    EXPECT_NEAR(owner->splashes[0].x, owner->stopPositions[0].x, 0.01f);
    EXPECT_NEAR(owner->splashes[0].z, owner->stopPositions[0].z, 0.01f);
    EXPECT_LT(owner->stopPositions[0].y, ti::kSeaLevel - 2.f);
    // The 0.6 of slack covers one frame of falling at up to 36 units per second, since the depth
    // is only looked at once per frame.
    EXPECT_GT(owner->stopPositions[0].y, ti::kSeaLevel - 2.6f);  // ended as soon as it got there
    EXPECT_GT(owner->stopPositions[0].x, 30.f);
    EXPECT_TRUE(owner->diedAtStop);
    // One more second in the water must not bring a second stop or splash.
    for (int i = 0; i < 60; ++i) Frame(agent, &body, false);
    EXPECT_EQ(owner->stops, 1);
    EXPECT_EQ(owner->splashes.size(), 1u);
}

TEST_F(MoveHandlerTest, RestingPlaceDecidesDeath) {
    // On the terrace: lives. On top of the obstacle (not walkable): off the mesh. Just 2
    // below sea level, or without health: dies wherever it lies.
    EXPECT_FALSE(RigidbodyHandler::DiesAtRest({-25.f, 1.f, 10.f}, 0.f, 5.f, true));
    EXPECT_TRUE(RigidbodyHandler::DiesAtRest({-15.f, 4.f, 0.f}, 0.f, 5.f, true));
    // The same spot as the line before, with only the last argument changed: without the mesh
    // test, lying on the obstacle is no reason to die.
    EXPECT_FALSE(RigidbodyHandler::DiesAtRest({-15.f, 4.f, 0.f}, 0.f, 5.f, false));
    EXPECT_TRUE(RigidbodyHandler::DiesAtRest({-45.f, -2.f, 0.f}, 0.f, 5.f, false));
    // Exactly 2 below sea level is already deadly and 1.9 is not. The mesh test is off in both
    // calls, so depth alone decides.
    EXPECT_FALSE(RigidbodyHandler::DiesAtRest({-45.f, -1.9f, 0.f}, 0.f, 5.f, false));
    EXPECT_TRUE(RigidbodyHandler::DiesAtRest({-25.f, 1.f, 10.f}, 0.f, 0.f, true));
}

TEST_F(MoveHandlerTest, PushedOnABoatStopsWhenItSlowsDownNotWhenItSleeps) {
    auto owner = MakeOwner("Sailor", {-25.f, 1.f, 10.f});
    owner->onBoat = true;
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    agent.SetAgentActive(key, false);
    body.SetRigidbodyActive(key, true);
    body.TakeForce(key, {-30.f, 1.f, 10.f}, 8.f, 0.f);
    EXPECT_TRUE(body.onBoat());
    int frames = 0;
    float fastest = 0.f;
    while (body.isSimulating() && frames < 60 * 15) {
        Frame(agent, &body, false);
        ++frames;
        const glm::vec3 v = owner->body->velocity();
        // Holds the highest squared speed. Without it, a body that was not moved by the push at
        // all would pass as one that had slowed down.
        fastest = std::max(fastest, glm::dot(v, v));
    }
    ASSERT_FALSE(body.isSimulating());
    EXPECT_GT(fastest, 0.1f);
    EXPECT_EQ(owner->stops, 1);
    EXPECT_FALSE(owner->sleepingAtStop);
    const glm::vec3 v = owner->body->velocity();
    // The boat limit is a squared speed of 0.25, that is 0.5 units per second, with a little room
    // for rounding.
    EXPECT_LT(glm::dot(v, v), 0.25f + 1e-4f);
    EXPECT_FALSE(owner->diedAtStop);  // no mesh test on a boat
}

TEST_F(MoveHandlerTest, PushesRunOnScaledGameTime) {
    auto owner = MakeOwner("Frozen", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    agent.SetAgentActive(key, false);
    body.SetRigidbodyActive(key, true);
    // Time stands still before the force arrives, so the push has to wait until the scale is
    // raised again.
    Time::SetTimeScale(0.f);
    body.TakeForce(key, {-30.f, 1.f, 10.f}, 8.f, 20.f);
    const glm::vec3 start = owner->body->position();
    for (int i = 0; i < 120; ++i) Frame(agent, &body, false);
    // A body held still by the time scale must not be taken for one that has come to rest, even
    // after two seconds of frames.
    EXPECT_TRUE(body.isSimulating());
    EXPECT_LT(glm::distance(owner->body->position(), start), 0.01f);
    Time::SetTimeScale(1.f);
    for (int i = 0; i < 60 * 15 && body.isSimulating(); ++i) Frame(agent, &body, false);
    EXPECT_FALSE(body.isSimulating());
    EXPECT_GT(owner->body->position().x, start.x + 1.f);
}

TEST_F(MoveHandlerTest, ScriptedPathTakesLengthOverSpeedInGameTime) {
    GameObject* runner = World::Get().CreateObject("Runner");
    runner->transform().SetPosition({-40.f, 0.f, 0.f});
    const std::vector<glm::vec3> path{{-37.f, 0.f, 4.f}, {-37.f, 1.f, 4.f}, {-30.f, 1.f, 4.f}};
    // The leg from the current position to the first point counts too: 5 along the ground, 1
    // straight up and 7 along x.
    const float length = AgentHandler::PathLength(runner->transform().position(), path);
    EXPECT_FLOAT_EQ(length, 5.f + 1.f + 7.f);
    Time::SetTimeScale(0.5f);
    std::vector<size_t> waypoints;
    bool done = false;
    // The callbacks write to local variables, so the path has to finish or be killed while those
    // still exist.
    Tween run = AgentHandler::StartManualPath(
        runner->transform(), path, 2.f, [&](size_t i) { waypoints.push_back(i); },
        [&] { done = true; });
    EXPECT_FLOAT_EQ(run.duration(), 13.f / 2.f);
    int frames = 0;
    glm::vec3 midway{0.f};
    while (!done && frames < 60 * 30) {
        World::Get().Frame(kFrame);
        ++frames;
        // 240 frames are 4 s of real time and 2 s at half scale. At speed 2 that is 4 units, still
        // on the first leg of 5.
        if (frames == 240) midway = runner->transform().position();  // 2 s game: 4 m along
    }
    ASSERT_TRUE(done);
    // 6.5 s of game time at half speed: 13 s of frames.
    EXPECT_NEAR(frames, 13.f * 60.f, 2.f);
    EXPECT_NEAR(glm::distance(runner->transform().position(), path.back()), 0.f, 1e-3f);
    // Four fifths of the first leg, from (-40, 0) toward (-37, 4) on x and z: x = -40 + 2.4 =
    // -37.6 and z = 3.2.
    EXPECT_NEAR(midway.x, -40.f + 3.f * 4.f / 5.f, 0.05f);
    EXPECT_NEAR(midway.z, 4.f * 4.f / 5.f, 0.05f);
    // Each point reports its index once and in order, the last one included.
    EXPECT_EQ(waypoints, (std::vector<size_t>{0, 1, 2}));
}

TEST_F(MoveHandlerTest, KilledScriptedPathNeverCompletes) {
    GameObject* runner = World::Get().CreateObject("Runner");
    bool done = false;
    // The waypoint callback may be null. The object was given no position, and the check at the
    // end relies on it starting at x = 0.
    Tween run = AgentHandler::StartManualPath(runner->transform(), {{5.f, 0.f, 0.f}}, 1.f, nullptr,
                                              [&] { done = true; });
    for (int i = 0; i < 60; ++i) World::Get().Frame(kFrame);
    // Passing false ends the tween without jumping to the goal and without calling the completion
    // callback.
    run.Kill(false);
    const glm::vec3 at = runner->transform().position();
    // Six more seconds exceed the 5 s the whole path takes, so a tween still running would have
    // finished by now.
    for (int i = 0; i < 60 * 6; ++i) World::Get().Frame(kFrame);
    EXPECT_FALSE(done);
    EXPECT_EQ(runner->transform().position(), at);
    EXPECT_NEAR(at.x, 1.f, 0.05f);
}

}  // namespace

namespace {

TEST_F(MoveHandlerTest, StoppingOffTheMeshLogsAndStillGoesIdle) {
    auto owner = MakeOwner("Adrift", {-25.f, 1.f, 10.f});
    AgentHandler agent;
    agent.Setup(owner.get(), owner->agent, key);
    int arrivals = 0;
    agent.onReachDestination.Add([&] { ++arrivals; });
    agent.MoveToPosition(key, {-5.f, 1.f, 10.f}, 0.f);
    Frame(agent, nullptr, false);
    // This order is deliberate: with the agent out of the crowd, Stop cannot pass its request on
    // and has to take the error path.
    agent.SetAgentActive(key, false);  // out of the crowd: off the mesh
    LogCapture log;
    agent.Stop(key);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "StopMove error. Agent Adrift not on NavMesh"));
    // The handler drops its own move even though the agent could not be stopped. Otherwise the
    // troop would count as walking with nothing to end it.
    EXPECT_FALSE(agent.isMoving());
    EXPECT_FALSE(owner->agent->isStopped());  // left untouched
    EXPECT_EQ(arrivals, 0);
}

}  // namespace

TEST_F(MoveHandlerTest, APushEndsWhenTheBodyRestsAgainstATroopThatWalksByItsAgent) {
    // In a melee the pushed troop comes to rest touching a neighbour whose body is
    // kinematic (it walks by its agent); the physics engine keeps such a body awake for
    // ever, yet the push is over once the body itself has stopped.
    auto neighbour = MakeOwner("Neighbour", {-25.f, 1.f, 10.f});
    // Placed 1.1 units from the neighbour along x, near enough for a gentle push to bring the two
    // together.
    auto owner = MakeOwner("Pushed", {-23.9f, 1.f, 10.f});
    AgentHandler neighbourAgent;
    neighbourAgent.Setup(neighbour.get(), neighbour->agent, key);
    AgentHandler agent;
    RigidbodyHandler body;
    agent.Setup(owner.get(), owner->agent, key);
    body.Setup(owner.get(), owner->body, key);
    // A few frames for the troop to settle before the switch to physics.
    for (int i = 0; i < 10; ++i) Frame(agent, &body, false);
    agent.SetAgentActive(key, false);
    body.SetRigidbodyActive(key, true);
    // Toward the neighbour, gently: it leans on it and stays there.
    body.TakeForce(key, owner->go->transform().position() + glm::vec3(1.f, 0.f, 0.f), 1.f, 0.f);
    int frames = 0;
    while (body.isSimulating() && frames < 60 * 15) {
        Frame(agent, &body, false);
        neighbourAgent.OnUpdate(false);
        ++frames;
    }
    ASSERT_FALSE(body.isSimulating());
    EXPECT_EQ(owner->stops, 1);
    const glm::vec3 v = owner->body->velocity();
    // A squared speed below 0.01 means slower than 0.1 units per second, so the body had really
    // stopped and the push was not cut short.
    EXPECT_LT(glm::dot(v, v), 0.01f);
    EXPECT_FALSE(owner->diedAtStop);
    // The troop must come to rest beside the neighbour. A body that bounced away or slid past
    // would end up outside this distance.
    EXPECT_LT(glm::distance(owner->stopPositions.at(0), neighbour->go->transform().position()),
              1.5f);
}
