/*
 * Drives GameObject, Transform, Component, World and Time through their public calls, and checks
 * lifecycle order from the strings that Recorder hooks append to the shared Journal. World, Time
 * and Journal are global state, so the fixture resets them before a test builds its scene. Hooks
 * run either straight from calls such as AddComponent and SetActive or from Frame, which advances
 * the world by one fixed step. Many checks depend on that split: what has happened before the
 * first Frame, and what waits for the end of one. The registry test at the end works without the
 * fixture and clears the world itself.
 */
#include "TestComponents.h"

#include "engine/base/Time.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

using namespace tw;
using coretest::Journal;
using coretest::Recorder;

namespace {

// The journal is emptied last in SetUp, so anything written by hooks while the world is cleared
// cannot leak into a test's expected list.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Clear();
        Time::Reset();
        Journal().clear();
    }
    void TearDown() override { World::Get().Clear(); }
    // A fixed step keeps the time checks independent of the real clock: 60 calls make one second
    // of unscaled time.
    static void Frame() { World::Get().Frame(1.f / 60.f); }
};

// Compares each axis on its own with an absolute tolerance of 1e-4, since rotated and scaled poses
// rarely come out exact in floats.
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

TEST_F(ObjectTest, ReparentKeepsOrDropsTheWorldPose) {
    World& w = World::Get();
    GameObject* parent = w.CreateObject("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = w.CreateObject("child");
    child->transform().SetPosition({10, 0, 5});

    // Passing true keeps the world pose and recomputes the local one: the offset (0, 0, 5) from
    // the parent turns back to (-5, 0, 0), and dividing by the scale of 2 gives -2.5.
    child->transform().SetParent(&parent->transform(), true);
    EXPECT_TRUE(Near(child->transform().position(), {10, 0, 5}));
    // 90 degrees about y turns +z into +x; the local offset is expressed in parent space.
    EXPECT_TRUE(Near(child->transform().localPosition(), {-2.5f, 0, 0}));

    GameObject* other = w.CreateObject("other");
    other->transform().SetLocalPosition({1, 0, 0});
    // Passing false keeps the local pose and lets the world one change: (1, 0, 0) doubles to (2,
    // 0, 0), turns into (0, 0, -2) and is added to the parent's (10, 0, 0).
    other->transform().SetParent(&parent->transform(), false);
    EXPECT_TRUE(Near(other->transform().localPosition(), {1, 0, 0}));
    EXPECT_TRUE(Near(other->transform().position(), {10, 0, -2}));

    ASSERT_EQ(parent->transform().childCount(), 2u);
    EXPECT_EQ(parent->transform().GetChild(0), &child->transform());
    // Moving to index 0 pushes the first child back one place; Find goes by name, so the new order
    // doesn't affect it.
    other->transform().SetSiblingIndex(0);
    EXPECT_EQ(parent->transform().GetChild(0), &other->transform());
    EXPECT_EQ(parent->transform().Find("child"), &child->transform());
}

TEST_F(ObjectTest, WorldPosesAndVersionsFollowEveryChangeAboveAndBelow) {
    World& w = World::Get();
    GameObject* root = w.CreateObject("root");
    GameObject* bone = w.CreateObject("bone", &root->transform());
    GameObject* tip = w.CreateObject("tip", &bone->transform());
    bone->transform().SetLocalPosition({0, 1, 0});
    tip->transform().SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(Near(tip->transform().position(), {0, 2, 0}));

    // Several changes above, with nothing read in between: the tip sees all of them.
    uint64_t seen = tip->transform().version();
    root->transform().SetPosition({5, 0, 0});
    EXPECT_GT(tip->transform().version(), seen);
    seen = tip->transform().version();
    bone->transform().SetLocalPosition({0, 3, 0});
    EXPECT_GT(tip->transform().version(), seen);
    root->transform().SetPosition({7, 0, 0});
    // x is the root's second move, and y is the bone's 3 plus the tip's own 1.
    EXPECT_TRUE(Near(tip->transform().position(), {7, 4, 0}));
    // A change below leaves what is above alone.
    const uint64_t rootSeen = root->transform().version();
    tip->transform().SetLocalPosition({0, 2, 0});
    EXPECT_EQ(root->transform().version(), rootSeen);
    EXPECT_TRUE(Near(tip->transform().position(), {7, 5, 0}));

    // Moved under a parent that is dirty and has changed less often: the pose comes from
    // the new parent and the version still moves forward.
    GameObject* fresh = w.CreateObject("fresh");
    fresh->transform().SetLocalPosition({0, 0, 9});
    seen = tip->transform().version();
    tip->transform().SetParent(&fresh->transform(), false);
    // Whoever caches a pose by version would miss this move if the tip simply took over the lower
    // count of its new parent.
    EXPECT_GT(tip->transform().version(), seen);
    EXPECT_TRUE(Near(tip->transform().position(), {0, 2, 9}));
    fresh->transform().SetLocalPosition({0, 0, 1});
    EXPECT_TRUE(Near(tip->transform().position(), {0, 2, 1}));
}

TEST_F(ObjectTest, LookAtPointsForwardAtTheTarget) {
    GameObject* go = World::Get().CreateObject("looker");
    go->transform().SetPosition({1, 0, 1});
    go->transform().LookAt({1, 0, 11});
    EXPECT_TRUE(Near(go->transform().forward(), {0, 0, 1}));
    // The target is 10 units along -x at the same height, so the turn is pure yaw and up stays +y.
    go->transform().LookAt({-9, 0, 1});
    EXPECT_TRUE(Near(go->transform().forward(), {-1, 0, 0}));
    EXPECT_TRUE(Near(go->transform().up(), {0, 1, 0}));
}

TEST_F(ObjectTest, ReparentingUnderOwnChildIsRefused) {
    GameObject* a = World::Get().CreateObject("a");
    GameObject* b = World::Get().CreateObject("b", &a->transform());
    // The refusal must leave both links as they were; accepting it would close a loop that no walk
    // up the parents could leave.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
}

TEST_F(ObjectTest, LifecycleOrderAcrossFrames) {
    GameObject* go = World::Get().CreateObject("go");
    go->AddComponent<Recorder>();
    // Awake and OnEnable have already run inside AddComponent, while Start waits for the first
    // frame and runs once, ahead of the first Update.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frame();
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update",
                                                   "r.LateUpdate", "r.Update", "r.LateUpdate"}));
    Journal().clear();
    GameObject::Destroy(go);  // outside a frame it happens at once
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(World::Get().objectCount(), 0u);
}

TEST_F(ObjectTest, InactiveObjectsDeferAwakeAndSkipUpdates) {
    GameObject* parent = World::Get().CreateObject("p");
    GameObject* child = World::Get().CreateObject("c", &parent->transform());
    parent->SetActive(false);
    auto* r = child->AddComponent<Recorder>();
    EXPECT_TRUE(Journal().empty());
    // activeSelf is the child's own flag, whereas activeInHierarchy also needs every ancestor to
    // be active.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Frame();
    EXPECT_TRUE(Journal().empty());
    // Activating the parent runs the postponed Awake and OnEnable at once, without waiting for a
    // frame.
    parent->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Journal().clear();
    // Disabled before its first active frame, the component still owes its Start, which comes
    // after the next OnEnable. Awake is not repeated.
    r->SetEnabled(false);
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.OnDisable"}));
    Journal().clear();
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

// Destroys its object from Update; the object must live until the end of the frame.
class SelfDestroyer : public Component {
public:
    // Points at a bool owned by the test, which must set it before the first frame because
    // LateUpdate writes through it unchecked.
    bool* stillThere = nullptr;
    void Update() override { GameObject::Destroy(&gameObject()); }
    void LateUpdate() override { *stillThere = true; }
};

TEST_F(ObjectTest, DestroyDuringAFrameWaitsForItsEnd) {
    GameObject* go = World::Get().CreateObject("doomed");
    bool lateRan = false;
    auto* s = go->AddComponent<SelfDestroyer>();
    s->stillThere = &lateRan;
    GameObject* child = World::Get().CreateObject("kid", &go->transform());
    // The label changes only after AddComponent has run the first hooks, so Awake and OnEnable are
    // logged under "r" and later hooks under "kid".
    child->AddComponent<Recorder>()->label = "kid";
    Frame();  // Start
    // Zero covers the child too: destroying an object takes its children with it.
    EXPECT_EQ(World::Get().objectCount(), 0u);
    EXPECT_FALSE(lateRan);  // destroyed objects get no LateUpdate
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "kid.OnDestroy"), Journal().end());
}

// A second copy of a single-instance component removes itself as it wakes.
class DestroysInAwake : public Component {
public:
    int value = 0;
    // Runs inside AddComponent, so an immediate destruction would hand the caller a dangling
    // pointer, even though no frame is in progress.
    void Awake() override { GameObject::Destroy(&gameObject()); }
};

TEST_F(ObjectTest, DestroyFromAHookWaitsUntilTheCallerIsDone) {
    GameObject* go = World::Get().CreateObject("dup");
    auto* c = go->AddComponent<DestroysInAwake>();
    c->value = 5;  // still alive: the destruction waits for the frame's end
    // Until the frame ends the object is marked as destroying but still counts as present.
    EXPECT_TRUE(go->isDestroying());
    EXPECT_EQ(World::Get().objectCount(), 1u);
    Frame();
    EXPECT_EQ(World::Get().objectCount(), 0u);
}

TEST_F(ObjectTest, FindComponentsIncludingInactive) {
    World& w = World::Get();
    GameObject* root = w.CreateObject("root");
    GameObject* mid = w.CreateObject("mid", &root->transform());
    GameObject* leaf = w.CreateObject("leaf", &mid->transform());
    auto* rec = leaf->AddComponent<Recorder>();
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rec);
    // The upward search starts at the object itself, so the leaf finds its own recorder before
    // looking at any parent.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(true), rec);
    auto* top = root->AddComponent<Recorder>();
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), top);  // inactive ones skipped

    std::vector<Recorder*> found;
    w.FindObjectsOfType(found);
    EXPECT_EQ(found, (std::vector<Recorder*>{top}));
    found.clear();
    w.FindObjectsOfType(found, true);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(ObjectTest, TimeScaleScalesGameTimeOnly) {
    Time::SetTimeScale(0.f);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_DOUBLE_EQ(Time::time(), 0.0);
    // 60 frames of 1/60 s add up to one second; the tolerance absorbs the rounding of 1/60 as a
    // float.
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
    EXPECT_EQ(Time::frameCount(), 60);
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(Time::time(), 0.5, 1e-5);
}

TEST_F(ObjectTest, FixedStepsFollowScaledTime) {
    int steps = 0;
    int id = World::Get().AddFrameCallback(FramePhase::FixedUpdate, [&] { ++steps; });
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(steps, 60);
    Time::SetTimeScale(0.1f);
    steps = 0;
    for (int i = 0; i < 100; ++i) Frame();
    // 100 frames at a tenth of the speed are 1/6 s of game time, which is ten steps at the 60 per
    // second counted above.
    EXPECT_EQ(steps, 10);
    Time::SetTimeScale(0.f);
    steps = 0;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(steps, 0);
    // The callback captures the local counter by reference, so it must be gone before the test
    // returns and another test runs a frame.
    World::Get().RemoveFrameCallback(id);
}

}  // namespace

namespace qualified {
class Marker : public tw::Component {};
}  // namespace qualified
// Registered from outside the namespace with the qualified type, yet the lookup name is only the
// last part, "Marker".
TW_COMPONENT(qualified::Marker)

namespace {
TEST(ComponentRegistryTest, NamespacedTypesRegisterUnderTheirPlainName) {
    tw::World::Get().Clear();
    tw::GameObject* go = tw::World::Get().CreateObject("go");
    EXPECT_NE(go->AddComponentByName("Marker"), nullptr);
    EXPECT_EQ(go->AddComponentByName("qualified::Marker"), nullptr);
    EXPECT_EQ(tw::ComponentRegistry::NameOf(*go->GetComponent<qualified::Marker>()), "Marker");
    tw::World::Get().Clear();
}
}  // namespace
