/*
 * Runs the engine's physics in whole game frames on a small test island and checks casts,
 * contacts, body motion, layers and components read from JSON. World, time and layer settings are
 * global, so the fixture resets them and rebuilds the island before its tests and resets them
 * again afterwards. Most motion tests place objects, run a counted number of frames and compare
 * positions with hand-worked mechanics, while several query tests cast at once, without a frame in
 * between. Contacts are observed through a component that records the names it is told. The JSON
 * test at the end stands outside the fixture and does its own clearing.
 */
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/TestIsland.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tw;
namespace ti = tw::testisland;

namespace {

// Frame counts below are read against this length: 60 frames are one second of real time and 6 are
// a tenth.
constexpr float kFrame = 1.f / 60.f;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The world is emptied before the island is built, since clearing afterwards would take
        // the island away again.
        World::Get().Clear();
        Time::Reset();
        Physics::ResetLayers();
        ti::Build();
    }
    // Tests here change the time scale and the collision matrix, so the same resets run again on
    // the way out; otherwise a later test without this fixture would inherit them.
    void TearDown() override {
        World::Get().Clear();
        Time::Reset();
        Physics::ResetLayers();
    }
    // Goes through the world's own frame rather than stepping physics directly, so the time scale
    // applies and transforms and trigger reports are handled as in a running game. The fixed frame
    // length keeps runs repeatable.
    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Frame(kFrame);
    }
    // Searches by way of the colliders, so an object without one is not found. The first match
    // wins, and the result is null when the name is missing; callers use it unchecked, so they
    // must name an object that the island has.
    static GameObject* Named(const char* name) {
        std::vector<Collider*> all;
        World::Get().FindObjectsOfType<Collider>(all);
        for (Collider* c : all)
            if (c->gameObject().name() == name) return &c->gameObject();
        return nullptr;
    }
    template <typename Shape>
    static Rigidbody* AddBody(const char* name, glm::vec3 pos, int layer = ti::kAttacker) {
        // Layer and position are set before the components are added, so shape and body start out
        // in the right place and on the right layer. The shape keeps its default size: for a
        // sphere or box that puts the resting centre 0.5 m above the ground, which later tests
        // count on.
        GameObject* go = World::Get().CreateObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(pos);
        go->AddComponent<Shape>();
        return go->AddComponent<Rigidbody>();
    }
};

// Must sit on the object whose contacts are to be heard. Each report adds one name in order of
// arrival, so a contact reported twice shows up as a repeated name and the size of the list is the
// number of contacts.
struct Recorder : Component, ITriggerListener {
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name()); }
};

TEST_F(PhysicsTest, LayerNamesAndMasks) {
    EXPECT_EQ(Physics::NameToLayer("Defender"), ti::kDefender);
    // Unknown and empty names both give -1, which is no valid layer.
    EXPECT_EQ(Physics::NameToLayer("Nope"), -1);
    EXPECT_EQ(Physics::NameToLayer(""), -1);
    EXPECT_EQ(Physics::LayerToName(ti::kMap), "Map");
    // An unnamed layer and a number beyond the 32 layers both read as an empty name.
    EXPECT_EQ(Physics::LayerToName(3), "");
    EXPECT_EQ(Physics::LayerToName(40), "");
    // The layer number wraps at 32: 33 becomes 1, and 1 << 1 is 2.
    EXPECT_EQ(Physics::LayerToMask(33), 2u);
    // The top layer takes the sign bit, so masks have to be unsigned.
    EXPECT_EQ(Physics::LayerToMask(31), 0x80000000u);
    {
        // A missing name costs a warning and adds no bit, while the names around it still count.
        // The block limits the capture to this one call.
        LogCapture log;
        EXPECT_EQ(Physics::GetMask({"Map", "Default", "Missing"}),
                  (1u << ti::kMap) | (1u << ti::kDefault));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missing"));
    }
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(ti::kMap, ti::kAttacker));
    Physics::IgnoreLayerCollision(ti::kMap, ti::kAttacker);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(ti::kAttacker, ti::kMap));  // symmetric
    Physics::IgnoreLayerCollision(ti::kMap, ti::kAttacker, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(ti::kMap, ti::kAttacker));
}

TEST_F(PhysicsTest, RayCastHonoursLayerMaskAndMaximumDistance) {
    const uint32_t map = Physics::LayerToMask(ti::kMap);
    const uint32_t water = Physics::LayerToMask(ti::kWater);
    const uint32_t defender = Physics::LayerToMask(ti::kDefender);
    struct Case {
        const char* what;
        glm::vec3 origin;
        uint32_t mask;
        float maxDistance;
        const char* hitName;  // null: no hit
        float distance;
    };
    // The rays start at y = 10 and go straight down, so each expected distance is 10 less the
    // height of the surface: 1 for the low terrace, 5 for the high one, 0 for the sea, -10 for its
    // bed and -1 for the beach at this spot.
    const Case cases[] = {
        {"low terrace from 9 m above", {-20, 10, 10}, map, 100.f, "TerraceLow", 9.f},
        {"just long enough", {-20, 10, 10}, map, 9.05f, "TerraceLow", 9.f},
        {"just too short", {-20, 10, 10}, map, 8.95f, nullptr, 0.f},
        {"mask without the ground", {-20, 10, 10}, defender, 100.f, nullptr, 0.f},
        {"high terrace", {20, 10, 10}, map, 100.f, "TerraceHigh", 5.f},
        {"the sea beyond the cliff", {40, 10, 0}, water | map, 100.f, "Sea", 10.f},
        {"sea left out: the sea bed", {40, 10, 0}, map, 100.f, "SeaBed", 20.f},
        {"beach mesh halfway down", {-40, 10, 0}, map, 100.f, "Beach", 11.f},
        {"obstacle top", {-15, 10, 0}, Physics::kAllLayers, 100.f, "Obstacle", 6.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, {0, -1, 0}, c.maxDistance, c.mask, hit);
        // A mismatch has to end the test here, because the lines below read the collider of a hit
        // that may not exist.
        ASSERT_EQ(got, c.hitName != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name(), c.hitName);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.y, c.origin.y - c.distance, 1e-3f);
        // The normal must face back up the ray. The 0.9 allows a tilt of about 25 degrees, which
        // leaves room for sloping ground.
        EXPECT_GT(hit.normal.y, 0.9f);
    }
}

TEST_F(PhysicsTest, RayCastSkipsTriggersWhenAskedAndRejectsBadInput) {
    RaycastHit hit;
    // The same column of water gave the sea in the table above; with triggers ignored the ray goes
    // on to the bed beneath it.
    ASSERT_TRUE(PhysicsWorld::Get().Raycast({40, 10, 0}, {0, -1, 0}, 100.f, Physics::kAllLayers,
                                            hit, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "SeaBed");
    // A direction of zero length cannot be normalised and a negative distance covers nothing, so
    // both count as a miss.
    EXPECT_FALSE(Physics::Raycast({-20, 10, 10}, {0, 0, 0}, 100.f, Physics::kAllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({-20, 10, 10}, {0, -1, 0}, -1.f, Physics::kAllLayers, hit));
    // A long, unnormalised direction is the same ray.
    ASSERT_TRUE(Physics::Raycast({-20, 10, 10}, {0, -7, 0}, 1e30f, Physics::kAllLayers, hit));
    // Distance is measured in metres, not in multiples of the direction given: 9, and not 9 / 7.
    EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
}

// The sweep meets the capsule after about 8.73 m, which is why a cast of 8.5 m further down falls
// just short.
TEST_F(PhysicsTest, SphereCastOfRadiusOneHitsCapsuleThatRayPassesBeside) {
    GameObject* troop = World::Get().CreateObject("Troop");
    troop->SetLayer(ti::kDefender);
    troop->transform().SetPosition({-20.f, ti::kLowY, 8.f});
    auto* capsule = troop->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0.f, 1.f, 0.f});  // radius 0.5, height 2: from the feet to 2 m up
    const uint32_t mask = Physics::LayerToMask(ti::kDefender);

    // The ray runs 0.8 m from the capsule's axis, 0.3 m outside its surface.
    const glm::vec3 origin{-30.f, ti::kLowY + 1.f, 8.8f};
    // No frame has run since the troop was made, so the casts must see the collider's layer, place
    // and centre as they now stand.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(origin, {1, 0, 0}, 100.f, mask, hit));
    ASSERT_TRUE(Physics::SphereCast(origin, 1.f, {1, 0, 0}, 100.f, mask, hit));
    EXPECT_EQ(hit.collider, capsule);
    // The sphere touches where the two surfaces meet: 1.5 m between the centre lines
    // and 0.8 m sideways leave sqrt(1.5^2 - 0.8^2) = 1.269 m along the ray.
    EXPECT_NEAR(hit.distance, 10.f - 1.2689f, 0.02f);
    // The hit point lies on the capsule's surface, not at the centre of the sphere, so seen from
    // above it is one capsule radius from the axis at x = -20, z = 8.
    EXPECT_NEAR(glm::length(glm::vec2(hit.point.x + 20.f, hit.point.z - 8.f)), 0.5f, 0.02f);
    // Too short to reach it, and the wrong layer.
    EXPECT_FALSE(Physics::SphereCast(origin, 1.f, {1, 0, 0}, 8.5f, mask, hit));
    EXPECT_FALSE(Physics::SphereCast(origin, 1.f, {1, 0, 0}, 100.f,
                                     Physics::LayerToMask(ti::kAttacker), hit));
    // A disabled collider is out of every query.
    capsule->SetEnabled(false);
    // This is the cast that hit before; only the enabled flag has changed, and it must take effect
    // without a frame.
    EXPECT_FALSE(Physics::SphereCast(origin, 1.f, {1, 0, 0}, 100.f, mask, hit));
}

TEST_F(PhysicsTest, ImpulsePushesBodyOffTheCliffBelowSeaLevel) {
    Rigidbody* body = AddBody<CapsuleCollider>("Pushed", {28.f, ti::kHighY + 1.f, 0.f});
    body->gameObject().GetComponent<CapsuleCollider>()->SetHeight(2.f);
    body->SetMass(2.f);
    // The threshold is set in proportion to the mass, here 2 * 0.125 = 0.25.
    body->SetSleepThreshold(body->mass() * 0.125f);
    auto* sea = Named("Sea")->AddComponent<Recorder>();
    RunFrames(30);  // settle on the high terrace
    EXPECT_NEAR(body->transform().position().y, ti::kHighY + 1.f, 0.1f);

    // The impulse is (12, 6, 0); divided by the mass of 2 it changes the velocity by 6 m/s
    // outwards and 3 m/s upwards, enough to clear the 2 m to the cliff edge at x = 30.
    body->AddForce(glm::vec3(1.f, 0.5f, 0.f) * 12.f, ForceMode::Impulse);
    // The body may have dozed off while settling, so the impulse has to wake it at once, before
    // the next frame.
    EXPECT_FALSE(body->IsSleeping());
    float lowest = 1e9f;
    bool sankBelow = false;
    // Ends as soon as the body is 2 m under the surface, and gives up after 600 frames, or 10 s.
    for (int i = 0; i < 600 && !sankBelow; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, body->transform().position().y);
        sankBelow = lowest < ti::kSeaLevel - 2.f;
    }
    EXPECT_TRUE(sankBelow) << "lowest " << lowest;
    EXPECT_GT(body->transform().position().x, 30.f);  // beyond the cliff
    // The body crosses the surface and then stays inside the sea's trigger for many frames, yet
    // that is one entry.
    ASSERT_EQ(sea->entered.size(), 1u);
    EXPECT_EQ(sea->entered[0], "Pushed");

    // It comes to rest on the sea bed and sleeps.
    bool slept = false;
    // Up to 20 s for sinking, toppling and settling; the loop ends at the first frame in which the
    // body sleeps.
    for (int i = 0; i < 1200 && !slept; ++i) {
        RunFrames(1);
        slept = body->IsSleeping();
    }
    EXPECT_TRUE(slept);
    // Standing (centre 1 m up) or toppled over (0.5 m up) on the sea bed at -10.
    EXPECT_GT(body->transform().position().y, -10.f + 0.45f);
    EXPECT_LT(body->transform().position().y, -10.f + 1.05f);
    EXPECT_EQ(sea->entered.size(), 1u);  // still the one contact
}

// A capsule body dropped on a turned box (capsule against box contacts are worked out in
// closed form) lands on its top, stands there and falls asleep; one dropped over its edge
// slides off and falls past it.
TEST_F(PhysicsTest, ACapsuleDroppedOnABoxRestsOnItsTopAndOneOverItsEdgeFallsPast) {
    GameObject* block = World::Get().CreateObject("Block");
    block->SetLayer(ti::kMap);
    block->transform().SetPosition({-40.f, 20.f, -40.f});
    block->transform().SetRotation(glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0)));
    block->AddComponent<BoxCollider>()->SetSize({4.f, 2.f, 4.f});  // top at y = 21
    Rigidbody* onTop = AddBody<CapsuleCollider>("OnTop", {-40.f, 23.f, -40.f});
    onTop->gameObject().GetComponent<CapsuleCollider>()->SetHeight(2.f);
    // Upright is the pose the height check expects. Free to turn, the capsule could topple and
    // rest with its centre only 0.5 m above the top.
    onTop->SetFreezeRotation(true);
    onTop->SetSleepThreshold(0.125f);
    // Turned back by the block's 30 degrees, the offset (2.3, 1.3) is about (1.34, 2.28) in the
    // block's own axes. The half size is 2, so the capsule's axis is 0.28 m past one side while
    // its radius of 0.5 still catches the edge.
    Rigidbody* overEdge = AddBody<CapsuleCollider>("OverEdge", {-40.f + 2.3f, 23.f, -40.f + 1.3f});
    overEdge->gameObject().GetComponent<CapsuleCollider>()->SetHeight(2.f);
    bool slept = false;
    for (int i = 0; i < 600 && !slept; ++i) {
        RunFrames(1);
        slept = onTop->IsSleeping();
    }
    EXPECT_TRUE(slept);
    EXPECT_NEAR(onTop->transform().position().y, 22.f, 0.05f);  // centre a half height up
    EXPECT_NEAR(onTop->transform().position().x, -40.f, 0.05f);
    RunFrames(300);
    // The underside of the block is at 20 - 1 = 19, so a centre below that has passed the whole
    // block and is not hanging on its edge.
    EXPECT_LT(overEdge->transform().position().y, 19.f);
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodiesAndATenthSlowsThem) {
    Rigidbody* body = AddBody<SphereCollider>("Falling", {-20.f, 30.f, 10.f});
    Time::SetTimeScale(0.f);
    // The counter is a running total, so it is compared with its own earlier value.
    const int64_t steps = PhysicsWorld::Get().stepCount();
    RunFrames(60);
    EXPECT_EQ(PhysicsWorld::Get().stepCount(), steps);
    // Exact equality is intended: with no step run, nothing may have written to the transform.
    EXPECT_EQ(body->transform().position().y, 30.f);

    Time::SetTimeScale(0.1f);
    RunFrames(60);  // 0.1 s of game time
    const float slowDrop = 30.f - body->transform().position().y;
    // Half of 9.81 times 0.1 squared is 0.049 m. The tolerance leaves room for motion advancing in
    // steps instead of along the exact curve.
    EXPECT_NEAR(slowDrop, 0.5f * 9.81f * 0.01f, 0.03f);

    Time::SetTimeScale(1.f);
    const float before = body->transform().position().y;
    RunFrames(6);  // 0.1 s again, now from 0.98 m/s
    const float fastDrop = before - body->transform().position().y;
    // The speed gained in slow motion must carry over: 0.981 * 0.1 + 0.049 = 0.147 m. A body that
    // lost it when the scale changed would fall only about 0.049 m.
    EXPECT_NEAR(fastDrop, 0.981f * 0.1f + 0.5f * 9.81f * 0.01f, 0.03f);
}

TEST_F(PhysicsTest, KinematicTriggerMovedByCodeReportsEachContactOnce) {
    GameObject* bullet = World::Get().CreateObject("Projectile");
    bullet->transform().SetPosition({-25.f, 2.5f, 0.f});
    auto* shape = bullet->AddComponent<SphereCollider>();
    shape->SetRadius(0.3f);
    shape->SetTrigger(true);
    bullet->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* own = bullet->AddComponent<Recorder>();
    // Contacts reach code in two ways, through listener components and through the collider's own
    // callback, and each way must report once.
    int callbackCount = 0;
    shape->onTriggerEnter = [&](Collider&) { ++callbackCount; };
    auto* obstacle = Named("Obstacle")->AddComponent<Recorder>();

    // Fly through the obstacle (x from -17 to -13) in 0.2 m steps, one per frame.
    for (int i = 0; i < 100; ++i) {
        // With a radius of 0.3 the sphere overlaps the obstacle from about x = -17.3 to -12.7,
        // some 23 frames in a row, so a report for each frame of overlap would show up at once in
        // the counts.
        bullet->transform().SetPosition({-25.f + 0.2f * i, 2.5f, 0.f});
        RunFrames(1);
    }
    ASSERT_EQ(own->entered.size(), 1u);
    EXPECT_EQ(own->entered[0], "Obstacle");
    ASSERT_EQ(obstacle->entered.size(), 1u);
    EXPECT_EQ(obstacle->entered[0], "Projectile");
    EXPECT_EQ(callbackCount, 1);

    // Back through it: a new contact after separating.
    for (int i = 0; i < 100; ++i) {
        // The return flight starts at x = -5, well clear of the obstacle, so the earlier contact
        // has ended and both lists must grow by one.
        bullet->transform().SetPosition({-5.f - 0.2f * i, 2.5f, 0.f});
        RunFrames(1);
    }
    EXPECT_EQ(own->entered.size(), 2u);
    EXPECT_EQ(obstacle->entered.size(), 2u);
}

TEST_F(PhysicsTest, TriggersMeetDynamicBodiesButStaticPairsStaySilent) {
    // A static trigger on the ground never reports the ground it sits in.
    auto* mine =
        ti::AddBox("Mine", {-20.f, ti::kLowY, -10.f}, {1.f, 0.5f, 1.f}, ti::kDefault, false, true);
    // The mine is 0.5 high and centred on the ground's surface, so it reaches 0.25 into the
    // terrace from the start. Neither of the two has a body, and such a pair must stay silent.
    auto* heard = mine->gameObject().AddComponent<Recorder>();
    RunFrames(10);
    EXPECT_TRUE(heard->entered.empty());
    // A body dropped on it is heard once.
    AddBody<SphereCollider>("Ball", {-20.f, 4.f, -10.f});
    // The ball's centre drops from 4 to 1.5 in about 0.7 s. For the rest of the 2 s it lies inside
    // the mine, which must not add further reports.
    RunFrames(120);
    ASSERT_EQ(heard->entered.size(), 1u);
    EXPECT_EQ(heard->entered[0], "Ball");
}

TEST_F(PhysicsTest, AShapeSitsAtItsCentreTurnedAndScaledWithItsParents) {
    // A box 2 m ahead of a child (local z), under a parent turned 90 degrees about y and
    // scaled 2: the box lies 4 m along the parent's world +x, and moves when the parent does.
    GameObject* parent = World::Get().CreateObject("Parent");
    parent->transform().SetPosition({-20.f, 6.f, 0.f});
    parent->transform().SetEulerAngles({0.f, 90.f, 0.f});
    parent->transform().SetLocalScale(glm::vec3(2.f));
    GameObject* child = World::Get().CreateObject("Child");
    // With false the child keeps its local pose and so takes on the parent's place, turn and
    // scale. Keeping its world pose instead would leave the box away from the spot expected below.
    child->transform().SetParent(&parent->transform(), false);
    auto* box = child->AddComponent<BoxCollider>();
    box->SetSize({1.f, 1.f, 1.f});
    box->SetCenter({0.f, 0.f, 2.f});
    RunFrames(1);
    glm::vec3 middle = (box->bounds().min + box->bounds().max) * 0.5f;
    // Traced through: (0, 0, 2) scaled by 2 is (0, 0, 4), turned 90 degrees about y is (4, 0, 0),
    // and added to the parent's position gives (-16, 6, 0).
    EXPECT_NEAR(middle.x, -16.f, 1e-3f);
    EXPECT_NEAR(middle.y, 6.f, 1e-3f);
    EXPECT_NEAR(middle.z, 0.f, 1e-3f);
    EXPECT_NEAR(box->bounds().max.y - box->bounds().min.y, 2.f, 0.1f);  // scaled with it
    // Only the parent is touched; the collider two levels down has to notice by itself.
    parent->transform().SetPosition({-20.f, 6.f, 5.f});
    RunFrames(1);
    middle = (box->bounds().min + box->bounds().max) * 0.5f;
    EXPECT_NEAR(middle.x, -16.f, 1e-3f);
    EXPECT_NEAR(middle.z, 5.f, 1e-3f);
    RaycastHit hit;
    // Bounds alone could be right while the shape used for queries stayed behind, so a ray is sent
    // down at the new place too.
    ASSERT_TRUE(Physics::Raycast({-16.f, 12.f, 5.f}, {0, -1, 0}, 100.f, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.collider, box);
}

TEST_F(PhysicsTest, AQueryOnlyColliderIsFoundByCastsButTouchesNothing) {
    // A tap target (clear of the ground here): triggers and bodies pass it unheard, casts
    // find it.
    const float y = ti::kLowY + 1.f;
    // At y = 2 and 0.2 high the target spans 1.9 to 2.1, clear of the terrace at 1.
    auto* tap = ti::AddBox("Tap", {-20.f, y, -10.f}, {4.f, 0.2f, 4.f}, ti::kDefault, false, true);
    tap->SetQueryOnly(true);
    auto* tapHeard = tap->gameObject().AddComponent<Recorder>();
    // A kinematic trigger swept through it, and a dynamic body dropped on it.
    GameObject* probe = World::Get().CreateObject("Probe");
    probe->transform().SetPosition({-25.f, y, -10.f});
    auto* probeShape = probe->AddComponent<SphereCollider>();
    probeShape->SetRadius(0.3f);
    probeShape->SetTrigger(true);
    probe->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* probeHeard = probe->AddComponent<Recorder>();
    AddBody<SphereCollider>("Ball", {-20.f, y + 3.f, -10.f});
    for (int i = 0; i < 60; ++i) {
        // The probe passes under the ball at about frame 25, when the ball has dropped only some
        // 0.85 m from y = 5. Changing the speed or the drop height could make the two meet, and
        // the probe's list would no longer be a test of the target alone.
        probe->transform().SetPosition({-25.f + 0.2f * i, y, -10.f});
        RunFrames(1);
    }
    // The ball needs about 0.85 s to reach the ground, so a further second also catches reports
    // that come late.
    RunFrames(60);
    EXPECT_TRUE(tapHeard->entered.empty());
    EXPECT_TRUE(probeHeard->entered.empty());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-20.f, 10.f, -12.f}, {0, -1, 0}, 100.f,
                                 Physics::LayerToMask(ti::kDefault), hit));
    EXPECT_EQ(&hit.collider->gameObject(), &tap->gameObject());

    // The same box without the flag is heard by the trigger passing through it.
    tap->SetQueryOnly(false);
    for (int i = 0; i < 60; ++i) {
        probe->transform().SetPosition({-25.f + 0.2f * i, y, -10.f});
        RunFrames(1);
    }
    ASSERT_EQ(tapHeard->entered.size(), 1u);
    EXPECT_EQ(tapHeard->entered[0], "Probe");
}

TEST_F(PhysicsTest, CollisionMatrixLetsIgnoredLayersPassThrough) {
    Physics::IgnoreLayerCollision(ti::kAttacker, ti::kMap);
    // Both spheres start 2 m up over the same terrace and differ only in layer, so the matrix
    // alone decides which one lands.
    Rigidbody* ghost = AddBody<SphereCollider>("Ghost", {-20.f, 2.f, 10.f}, ti::kAttacker);
    Rigidbody* solid = AddBody<SphereCollider>("Solid", {-20.f, 2.f, -10.f}, ti::kDefender);
    RunFrames(120);
    EXPECT_NEAR(solid->transform().position().y, ti::kLowY + 0.5f, 0.05f);
    // Two seconds of free fall cover about 19.6 m, so the bound is passed with plenty to spare
    // unless something stopped the sphere.
    EXPECT_LT(ghost->transform().position().y, -5.f);  // through the terrace
    // Casts are not filtered by the matrix, only by their mask.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({-20, 10, 10}, {0, -1, 0}, 100.f, Physics::kAllLayers, hit));
}

TEST_F(PhysicsTest, DynamicBodyWritesTransformAndFollowsTeleports) {
    Rigidbody* body = AddBody<BoxCollider>("Crate", {-20.f, 3.f, 10.f});
    RunFrames(90);
    EXPECT_NEAR(body->transform().position().y, ti::kLowY + 0.5f, 0.05f);
    // The body and the transform are read separately, since physics has to write its result to
    // both.
    EXPECT_NEAR(body->position().y, ti::kLowY + 0.5f, 0.05f);
    // Moving the object by code moves the body.
    body->transform().SetPosition({10.f, 6.f, 10.f});  // the mid terrace, beside the ramp
    RunFrames(90);
    EXPECT_NEAR(body->transform().position().x, 10.f, 0.05f);
    EXPECT_NEAR(body->transform().position().y, ti::kMidY + 0.5f, 0.05f);
    // Kinematic: code moves it, gravity does not.
    body->SetKinematic(true);
    body->transform().SetPosition({10.f, 8.f, 10.f});
    RunFrames(30);
    // Compared exactly, so even a slight sag under gravity would fail.
    EXPECT_EQ(body->transform().position().y, 8.f);
    EXPECT_EQ(body->velocity(), glm::vec3(0.f));
    body->AddForce({0, 100, 0}, ForceMode::Impulse);  // ignored while kinematic
    RunFrames(10);
    EXPECT_EQ(body->transform().position().y, 8.f);
    // Dynamic again: it falls back down.
    body->SetKinematic(false);
    RunFrames(120);
    // This also shows that the impulse was dropped and not saved up: released now, it would throw
    // the crate upwards.
    EXPECT_NEAR(body->transform().position().y, ti::kMidY + 0.5f, 0.05f);
}

TEST_F(PhysicsTest, DragSlowsASlidingBody) {
    Physics::IgnoreLayerCollision(ti::kAttacker, ti::kMap);  // no ground friction
    // The two start 5 m apart in z and without gravity, so they neither touch nor fall, and drag
    // is the only difference between them.
    Rigidbody* plain = AddBody<SphereCollider>("Plain", {0.f, 20.f, 0.f});
    Rigidbody* draggy = AddBody<SphereCollider>("Draggy", {0.f, 20.f, 5.f});
    plain->SetUseGravity(false);
    draggy->SetUseGravity(false);
    draggy->SetDrag(1.f);
    plain->SetVelocity({5, 0, 0});
    draggy->SetVelocity({5, 0, 0});
    RunFrames(60);
    EXPECT_NEAR(plain->velocity().x, 5.f, 0.01f);
    // Drag of 1 shrinks the speed by a factor of e for each second: 5 * 0.368 = 1.84. The wider
    // tolerance allows for drag being applied in steps.
    EXPECT_NEAR(draggy->velocity().x, 5.f * std::exp(-1.f), 0.1f);
}

TEST_F(PhysicsTest, BoundsFollowTheObject) {
    auto* door = ti::AddBox("Door", {1.f, 2.f, 3.f}, {2.f, 4.f, 6.f}, ti::kDefault, false, true);
    // The size is the full extent, so the box is (1, 2, 3) plus and minus (1, 2, 3), from the
    // origin to (2, 4, 6). It can be read before a frame has run.
    Bounds b = door->bounds();
    EXPECT_NEAR(b.min.x, 0.f, 1e-4f);
    EXPECT_NEAR(b.max.y, 4.f, 1e-4f);
    EXPECT_NEAR(b.max.z, 6.f, 1e-4f);
    EXPECT_TRUE(b.Contains({1.5f, 3.f, 5.f}));
    EXPECT_FALSE(b.Contains({1.5f, 4.5f, 5.f}));
    door->transform().SetPosition({11.f, 2.f, 3.f});
    RunFrames(1);
    EXPECT_NEAR(door->bounds().center().x, 11.f, 1e-4f);
}

TEST_F(PhysicsTest, MeshColliderRejectsBrokenIndices) {
    GameObject* go = World::Get().CreateObject("BadMesh");
    auto* mesh = go->AddComponent<MeshCollider>();
    // Starts after the component is added, so that the count below covers only the calls to
    // SetMesh.
    LogCapture log;
    // Three vertices allow the indices 0 to 2, so 3 is out of range; the next call has two
    // indices, which make no whole triangle.
    EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}));
    EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // A refused mesh leaves nothing behind, not even its valid vertices.
    EXPECT_TRUE(mesh->vertices().empty());
    EXPECT_TRUE(mesh->SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}));
}

TEST_F(PhysicsTest, OverlapSphereFindsCollidersOnTheMask) {
    std::vector<Collider*> found;
    // The sphere reaches from y = 0.5 to 2.5, so it dips into the terrace at 1 while also touching
    // the obstacle.
    PhysicsWorld::Get().OverlapSphere({-15.f, 1.5f, 2.5f}, 1.f, Physics::kAllLayers, found,
                                      QueryTriggers::Ignore);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->gameObject().name());
    // Sorted so that the check does not depend on the order in which the colliders are found.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Obstacle", "TerraceLow"}));
    // Emptied so that the count below can hold only what the second query finds.
    found.clear();
    PhysicsWorld::Get().OverlapSphere({-15.f, 1.5f, 2.5f}, 1.f, Physics::LayerToMask(ti::kMap),
                                      found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name(), "TerraceLow");
}

}  // namespace

namespace {

// Without the fixture there is no island here, so the test makes a scene of its own to hold the
// object.
TEST(PhysicsData, CollidersAndBodiesReadFromSceneJson) {
    World::Get().Clear();
    Physics::ResetLayers();
    World::Get().SetActiveScene(World::Get().CreateScene("Data"));
    for (const char* name :
         {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody"})
        EXPECT_TRUE(ComponentRegistry::Find(name)) << name;

    GameObject* go = World::Get().CreateObject("Authored");
    // Kept inactive while its components are added and filled, so that they come to life with the
    // values from the JSON and not with defaults first.
    go->SetActive(false);
    auto* box = static_cast<BoxCollider*>(go->AddComponentByName("BoxCollider"));
    auto* body = static_cast<Rigidbody*>(go->AddComponentByName("Rigidbody"));
    // The casts above are unchecked and pass null through, so a component that could not be
    // created is caught here before it is used.
    ASSERT_TRUE(box && body);
    Json jb = Json::parse(
        R"({"size": [2, 1, 3], "isTrigger": true, "walkable": true, "queryOnly": true,
            "center": [0, 0.5, 0]})");
    Json jr = Json::parse(R"({"mass": 4, "isKinematic": true, "sleepThreshold": 0.5})");
    Archive ab = Archive::Reader(jb, "scene.json");
    ab.ReadRecord(jb, *box);
    Archive ar = Archive::Reader(jr, "scene.json");
    ar.ReadRecord(jr, *body);
    EXPECT_TRUE(ab.ok());
    EXPECT_TRUE(ar.ok());
    go->SetActive(true);
    EXPECT_EQ(box->size(), glm::vec3(2, 1, 3));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_TRUE(box->queryOnly());
    EXPECT_TRUE(box->inWorld());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->mass(), 4.f);
    // The centre is 0.5 up and half the height of 1 adds another 0.5, which puts the top at 1.
    EXPECT_NEAR(box->bounds().max.y, 1.f, 1e-4f);

    // A mesh whose indices point past its vertices is refused with the path of the field.
    auto* mesh = static_cast<MeshCollider*>(go->AddComponentByName("MeshCollider"));
    Json jm = Json::parse(R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 5]})");
    Archive am = Archive::Reader(jm, "scene.json");
    am.ReadRecord(jm, *mesh);
    // Has to stop the test on failure, because the first error is read right after.
    ASSERT_FALSE(am.ok());
    EXPECT_EQ(am.errors()[0].file, "scene.json");
    EXPECT_NE(am.errors()[0].message.find("indices"), std::string::npos);
    EXPECT_TRUE(mesh->indices().empty());
    // There is no TearDown for this test, so it empties the world itself.
    World::Get().Clear();
}

}  // namespace
