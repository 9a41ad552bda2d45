/*
 * Checks the animation engine at three levels: state-name hashes, the parsing and sampling of
 * skeleton and clip files, and an Animator driven frame by frame inside the World. The Animator
 * tests share a fixture that builds one object with an event recorder and a loaded controller.
 * They give orders such as Play or CrossFade, advance the World in steps of 1/60 s, then read the
 * recorded events, state hashes and bone transforms. The World and Time are global state, so they
 * are cleared around these tests, and timing margins are counted in whole frames.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tw;

namespace {

constexpr float kFrame = 1.f / 60.f;
const AssetRef kController("test/rig/test_rig.controller.json");

// Stands in for game code that listens to clip events. It sits on the animated object as a
// component and keeps the calls in arrival order, so tests can check order as well as number.
struct EventLog : Component, IAnimationEventReceiver {
    std::vector<std::string> calls;
    // The name is copied into an owned string, so the log does not depend on how long the
    // characters behind the view live.
    void OnAnimationEvent(std::string_view f) override { calls.emplace_back(f); }
    int Count(const std::string& f) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), f));
    }
};

class AnimTest : public ::testing::Test {
protected:
    // The World is emptied and Time reset first, so objects or a time scale from an earlier test
    // cannot reach this one. If the controller fails to load, the fatal assertion makes gtest skip
    // the test body, so no test runs on an animator without bones.
    void SetUp() override {
        World::Get().Clear();
        Time::Reset();
        World::Get().SetActiveScene(World::Get().CreateScene("Anim"));
        troop_ = World::Get().CreateObject("Troop");
        events_ = troop_->AddComponent<EventLog>();
        animator_ = troop_->AddComponent<Animator>();
        ASSERT_TRUE(animator_->LoadController(kController));
    }
    void TearDown() override {
        World::Get().Clear();
        Time::Reset();
    }
    // Time passes only in whole frames, rounded to the nearest: 0.35 s is 21 frames and 0.02 s
    // (1.2 frames) is 1. Truncating instead could lose a frame whenever the float quotient falls
    // just under a whole number.
    static void RunSeconds(float s) {
        const int n = static_cast<int>(std::lround(s / kFrame));
        for (int i = 0; i < n; ++i) World::Get().Frame(kFrame);
    }
    static const int kIdle, kRun, kAttack, kDie, kGetUp;
    // Set by SetUp for one test, and not to be used once TearDown has cleared the World.
    GameObject* troop_ = nullptr;
    EventLog* events_ = nullptr;
    Animator* animator_ = nullptr;
};
const int AnimTest::kIdle = Animator::StringToHash("Idle");
const int AnimTest::kRun = Animator::StringToHash("Run");
const int AnimTest::kAttack = Animator::StringToHash("Attack");
const int AnimTest::kDie = Animator::StringToHash("Die");
const int AnimTest::kGetUp = Animator::StringToHash("GetUp");

TEST(AnimHash, StableAndDistinct) {
    // FNV-1a, 32 bits.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("")), 2166136261u);
    // One FNV-1a round: the offset basis is xored with 0x61, then multiplied by 16777619 modulo
    // 2^32. The hash comes back as a signed int and this value has its top bit set, hence the cast
    // before comparing.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("a")), 0xe40c292cu);
    // A name put together at run time must give the same hash as the literal, since states are
    // looked up by hash alone.
    EXPECT_EQ(Animator::StringToHash("Attack_1"),
              Animator::StringToHash(std::string("Attack_") + "1"));
    EXPECT_NE(Animator::StringToHash("Attack_1"), Animator::StringToHash("Attack_2"));
}

TEST(SkeletonFile, TheTestRigIsHumanoid) {
    std::vector<SerialError> errors;
    auto sk = Skeleton::Load(AssetRef("test/rig/humanoid.skeleton.json"), &errors);
    ASSERT_TRUE(sk) << (errors.empty() ? "" : errors[0].ToString());
    EXPECT_TRUE(sk->isHumanoid());
    EXPECT_EQ(sk->boneCount(), 19u);
    // LastBone has no bone of its own: it resolves to the hips, here and in
    // Animator::GetBoneTransform.
    EXPECT_EQ(sk->HumanBoneIndex(HumanBone::LastBone), sk->HumanBoneIndex(HumanBone::Hips));
    EXPECT_EQ(sk->boneName(sk->HumanBoneIndex(HumanBone::LeftHand)), "LeftHand");
    EXPECT_EQ(sk->parent(sk->FindBone("LeftHand")), sk->FindBone("LeftLowerArm"));
    // A skeleton deals in indices, so an unknown name gives -1, where Animator::FindBone gives a
    // null pointer.
    EXPECT_EQ(sk->FindBone("Tail"), -1);
}

TEST(SkeletonFile, FaultsNameTheBone) {
    struct Case {
        const char* what;
        std::vector<Bone> bones;
        const char* path;
        const char* message;
    };
    // The first two fields of a bone are its name and its parent's name. Parents must come earlier
    // in the list: in the first case Hand, at index 1, names Arm, which only follows at index 2,
    // so the error points at bones[1]. An empty list has no entry to blame and is reported on
    // "bones" itself.
    const Case cases[] = {
        {"parent after child",
         {{"Hips", "", {}, {}}, {"Hand", "Arm", {}, {}}, {"Arm", "Hips", {}, {}}},
         "bones[1]",
         "must be listed before"},
        {"twice the same name",
         {{"Hips", "", {}, {}}, {"Hips", "Hips", {}, {}}},
         "bones[1]",
         "used twice"},
        {"a second root",
         {{"Hips", "", {}, {}}, {"Other", "", {}, {}}},
         "bones[1]",
         "without a parent"},
        {"no bones", {}, "bones", "at least one bone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SerialError> errors;
        EXPECT_FALSE(Skeleton::FromBones(c.bones, "rig.json", &errors));
        // Fatal, because the lines below index errors[0]; a loader that fails without an error
        // would otherwise be read out of bounds.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, "rig.json");
        EXPECT_EQ(errors[0].path, c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

TEST(ClipFile, FaultsAreReportedWithTheirPath) {
    struct Case {
        const char* what;
        const char* json;
        const char* path;
    };
    // The path names the exact faulty element, counted from zero: with rotation keys at 0.5 and
    // then 0.2, it is the second key, rotation[1], that is wrong. Misspelt fields are rejected
    // rather than ignored, so a typo in a clip cannot pass unnoticed.
    const Case cases[] = {
        {"keys out of order",
         R"({"length": 1, "tracks": [{"bone": "Hips", "rotation": [{"time": 0.5}, {"time": 0.2}]}]})",
         "tracks[0].rotation[1].time"},
        {"key past the end",
         R"({"length": 1, "tracks": [{"bone": "Hips", "position": [{"time": 2}]}]})",
         "tracks[0].position[0].time"},
        {"event without a handler", R"({"length": 1, "events": [{"time": 0.5}]})",
         "events[0].function"},
        {"event past the end", R"({"length": 1, "events": [{"time": 3, "function": "X"}]})",
         "events[0].time"},
        {"zero length", R"({"length": 0})", "length"},
        {"unknown field", R"({"length": 1, "lenght": 2})", "lenght"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SerialError> errors;
        EXPECT_FALSE(AnimationClip::FromJson(Json::parse(c.json), "clip.json", &errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, "clip.json");
        EXPECT_EQ(errors[0].path, c.path) << errors[0].message;
    }
    // A missing file is one error that carries the asset path, not a chain of follow-up parse
    // errors.
    std::vector<SerialError> errors;
    EXPECT_FALSE(AnimationClip::Load(AssetRef("test/rig/missing.clip.json"), &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "test/rig/missing.clip.json");
}

TEST(ClipFile, SamplesInterpolateBetweenKeys) {
    auto clip = AnimationClip::FromJson(Json::parse(R"({"length": 1, "tracks": [{"bone": "Hips",
        "rotation": [{"time": 0, "euler": [0, 0, 0]}, {"time": 1, "euler": [0, 90, 0]}],
        "position": [{"time": 0.5, "value": [0, 1, 0]}, {"time": 1, "value": [0, 2, 4]}]}]})"),
                                        "clip");
    ASSERT_TRUE(clip);
    glm::quat q;
    // Track 0 is the clip's only track. Half way between the keys at 0 and 90 degrees the turn is
    // 45 degrees.
    ASSERT_TRUE(clip->SampleRotation(0, 0.5f, q));
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.f, 0.01f);
    glm::vec3 p;
    ASSERT_TRUE(clip->SamplePosition(0, 0.2f, p));  // before the first key: held
    EXPECT_EQ(p, glm::vec3(0, 1, 0));
    // Time 0.75 is half way between the position keys at 0.5 and 1, so y goes from 1 to 1.5 and z
    // from 0 to 2.
    ASSERT_TRUE(clip->SamplePosition(0, 0.75f, p));
    EXPECT_NEAR(p.y, 1.5f, 1e-5f);
    EXPECT_NEAR(p.z, 2.f, 1e-5f);
}

TEST_F(AnimTest, BonesAreChildObjectsInTheBindPose) {
    ASSERT_EQ(animator_->boneCount(), 19u);
    Transform* hips = animator_->GetBoneTransform(HumanBone::Hips);
    ASSERT_TRUE(hips);
    EXPECT_EQ(hips->parent(), &troop_->transform());
    EXPECT_EQ(animator_->GetBoneTransform(HumanBone::LastBone), hips);
    Transform* head = animator_->GetBoneTransform(HumanBone::Head);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->gameObject().name(), "Head");
    EXPECT_EQ(troop_->transform().Find("Hips/Spine/Chest/Neck/Head"), head);
    EXPECT_NEAR(head->position().y, 1.65f, 1e-4f);
    // Bones move with the object.
    troop_->transform().SetPosition({3.f, 0.f, 4.f});
    EXPECT_NEAR(head->position().x, 3.f, 1e-4f);
    // Loading the controller is enough to enter Idle; no Play was called.
    EXPECT_EQ(animator_->currentStateHash(), kIdle);
    EXPECT_EQ(animator_->FindBone("Nope"), nullptr);
}

TEST_F(AnimTest, RunEventsFireAtTheirClipTimesAndScaleWithSpeed) {
    animator_->Play(kRun);
    RunSeconds(2.f);  // events at 0.2, 0.6, 1.0, 1.4, 1.8
    EXPECT_EQ(events_->Count("RunMid"), 5);
    events_->calls.clear();
    // Speed scales clip time: 120 frames now cover 4 clip seconds, five 0.8 s cycles with two
    // events each, hence 10. The run stops 0.2 clip seconds away from the nearest event, so
    // rounding cannot change the count.
    animator_->SetSpeed(2.f);
    RunSeconds(2.f);  // 4 clip seconds
    EXPECT_EQ(events_->Count("RunMid"), 10);
    EXPECT_EQ(events_->calls.size(), 10u);
}

TEST_F(AnimTest, AttackEventsFireOnceAndAgainAfterANewFade) {
    // The attack clip's time runs from the moment of the order, not from the end of the fade.
    // AttackMid must therefore fall after frame 21 (0.35 s) and by frame 27 (0.45 s).
    animator_->CrossFade(kAttack, 0.15f);
    EXPECT_TRUE(animator_->isInTransition());
    RunSeconds(0.35f);
    EXPECT_EQ(events_->Count("AttackMid"), 0);
    RunSeconds(0.1f);
    EXPECT_EQ(events_->Count("AttackMid"), 1);
    RunSeconds(2.f);  // the clip holds its last frame
    EXPECT_EQ(events_->calls, (std::vector<std::string>{"AttackMid", "AttackEnd"}));
    EXPECT_EQ(animator_->currentStateHash(), kAttack);
    EXPECT_FLOAT_EQ(animator_->normalizedTime(), 1.f);
    // Fading into the same state plays it again from the start.
    animator_->CrossFade(kAttack, 0.15f);
    RunSeconds(1.f);
    EXPECT_EQ(events_->Count("AttackMid"), 2);
    EXPECT_EQ(events_->Count("AttackEnd"), 2);
}

TEST_F(AnimTest, CrossFadeLastsFixedGameSecondsWhateverTheSpeed) {
    animator_->SetSpeed(3.f);
    Transform* arm = animator_->GetBoneTransform(HumanBone::RightUpperArm);
    RunSeconds(0.1f);
    const glm::quat idlePose = arm->localRotation();
    animator_->CrossFade(kAttack, 0.3f);
    // Nine frames are half of the 0.3 s fade. Were the fade scaled by the speed of 3, 0.45 s would
    // have passed and it would already be over. Until the fade ends, the current state stays Idle
    // and Attack is only the next one.
    RunSeconds(0.15f);
    EXPECT_TRUE(animator_->isInTransition());
    EXPECT_EQ(animator_->nextStateHash(), kAttack);
    EXPECT_EQ(animator_->currentStateHash(), kIdle);
    // Halfway: the arm is between the idle pose and the attack's.
    const float halfway = glm::degrees(glm::angle(glm::inverse(idlePose) * arm->localRotation()));
    EXPECT_GT(halfway, 5.f);
    // Ten more frames make 19, or about 0.317 s. One frame beyond the exact 18 keeps float
    // rounding from deciding whether the fade has ended.
    RunSeconds(0.1667f);
    EXPECT_FALSE(animator_->isInTransition());
    EXPECT_EQ(animator_->currentStateHash(), kAttack);
}

TEST_F(AnimTest, RootMotionMovesTheObjectOnlyWhenOn) {
    troop_->transform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    animator_->Play(kRun);
    RunSeconds(0.8f);  // one cycle: the hips travel 2.8 m forward
    // With root motion off, the clip's forward travel is dropped altogether: neither the object
    // nor the hips bone moves along it.
    EXPECT_NEAR(glm::length(troop_->transform().position()), 0.f, 1e-4f);
    Transform* hips = animator_->GetBoneTransform(HumanBone::Hips);
    EXPECT_NEAR(hips->localPosition().z, 0.f, 1e-5f);

    // The travel now goes to the object, turned by its rotation: 2 x 2.8 m along local z becomes
    // 5.6 m along world x. Crossing the loop point must not subtract a cycle when clip time jumps
    // back to the start.
    animator_->SetApplyRootMotion(true);
    RunSeconds(1.6f);  // two cycles, across the loop point
    const glm::vec3 p = troop_->transform().position();
    EXPECT_NEAR(p.x, 5.6f, 0.02f);  // forward is +x after the turn
    EXPECT_NEAR(p.z, 0.f, 1e-3f);
    EXPECT_NEAR(hips->localPosition().z, 0.f, 1e-5f);
}

TEST_F(AnimTest, OverrideClipReplacesAStatesClip) {
    std::vector<SerialError> errors;
    auto die = AnimationClip::Load(AssetRef("test/rig/die.clip.json"), &errors);
    ASSERT_TRUE(die);
    // The override swaps only the clip; the state keeps its hash. The events come from the new
    // clip too, so playing Attack fires DieEnd alone.
    animator_->SetOverrideClip(kAttack, die);
    EXPECT_EQ(animator_->ClipOf(kAttack), die.get());
    animator_->Play(kAttack);
    RunSeconds(1.5f);
    EXPECT_EQ(events_->calls, (std::vector<std::string>{"DieEnd"}));
    // A null clip removes the override, and the state plays the controller's own clip again.
    animator_->SetOverrideClip(kAttack, nullptr);
    animator_->Play(kAttack);
    RunSeconds(1.5f);
    EXPECT_EQ(events_->Count("AttackMid"), 1);
}

TEST_F(AnimTest, TimeScaleZeroFreezesThePoseAndEvents) {
    animator_->Play(kRun);
    RunSeconds(0.1f);
    Time::SetTimeScale(0.f);
    // One frame passes before the reference pose is taken, so both compared poses come from frames
    // run at scale zero.
    RunSeconds(0.02f);
    Transform* leg = animator_->GetBoneTransform(HumanBone::LeftUpperLeg);
    const glm::quat frozen = leg->localRotation();
    RunSeconds(2.f);
    EXPECT_EQ(leg->localRotation(), frozen);
    EXPECT_TRUE(events_->calls.empty());
    Time::SetTimeScale(1.f);
    // Clip time goes on from about 0.1 s to 0.3 s and passes the event at 0.2 once. The two frozen
    // seconds leave no backlog of events.
    RunSeconds(0.2f);
    EXPECT_EQ(events_->Count("RunMid"), 1);
}

TEST_F(AnimTest, DisabledReceiversAndUnknownStates) {
    events_->SetEnabled(false);
    // A second receiver on the same object: events skip the disabled one and still reach this one.
    auto* other = troop_->AddComponent<EventLog>();
    animator_->Play(kDie);
    RunSeconds(1.5f);
    EXPECT_TRUE(events_->calls.empty());
    EXPECT_EQ(other->calls, (std::vector<std::string>{"DieEnd"}));
    // The head ends low: the rig lies on the ground.
    EXPECT_LT(animator_->GetBoneTransform(HumanBone::Head)->position().y, 0.6f);

    LogCapture log;
    // An order for an unknown state is logged and dropped, leaving the current state as it was and
    // starting no fade.
    animator_->CrossFade(Animator::StringToHash("Dance"), 0.15f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no state"));
    EXPECT_EQ(animator_->currentStateHash(), kDie);
    EXPECT_FALSE(animator_->isInTransition());
}

TEST_F(AnimTest, GetUpEndsStanding) {
    animator_->Play(kGetUp);
    RunSeconds(1.2f);
    EXPECT_EQ(events_->Count("GetUpEnd"), 1);
    EXPECT_NEAR(animator_->GetBoneTransform(HumanBone::Head)->position().y, 1.65f, 0.01f);
}

TEST(AnimatorData, ControllerFromASceneFieldAndBadControllers) {
    World::Get().Clear();
    World::Get().SetActiveScene(World::Get().CreateScene("Anim"));
    GameObject* go = World::Get().CreateObject("FromData");
    // The object is inactive while its fields are read, so Awake runs only on activation and finds
    // the controller, speed and overrides already filled in.
    go->SetActive(false);
    ASSERT_TRUE(ComponentRegistry::Find("Animator"));
    auto* a = static_cast<Animator*>(go->AddComponentByName("Animator"));
    Json j = Json::parse(R"({"controller": "test/rig/test_rig.controller.json", "speed": 1.5,
                             "overrides": {"Attack": "test/rig/die.clip.json"}})");
    Archive ar = Archive::Reader(j, "troop.json");
    ar.ReadRecord(j, *a);
    ASSERT_TRUE(ar.ok());
    go->SetActive(true);  // Awake loads it
    EXPECT_EQ(a->boneCount(), 19u);
    EXPECT_EQ(a->speed(), 1.5f);
    // A clip loaded from an asset takes the asset path as its name, which shows here that the
    // override from the data was applied.
    EXPECT_EQ(a->ClipOf(Animator::StringToHash("Attack"))->name(), "test/rig/die.clip.json");

    LogCapture log;
    EXPECT_FALSE(a->LoadController(AssetRef("test/rig/no_such.controller.json")));
    EXPECT_FALSE(a->LoadController(AssetRef("test/rig/idle.clip.json")));  // not a controller
    EXPECT_GE(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(a->boneCount(), 19u);  // the old controller stays
    World::Get().Clear();
}

}  // namespace

// Bones are posed when first looked at. Two animators playing the same orders must show
// the same pose whether their bones were looked at every frame or only now.
TEST_F(AnimTest, PoseLookedAtLateEqualsPoseLookedAtEveryFrame) {
    GameObject* twin = World::Get().CreateObject("Twin");
    auto* other = twin->AddComponent<Animator>();
    ASSERT_TRUE(other->LoadController(kController));
    // Compares exactly, without a tolerance: posing late must do the same arithmetic as posing
    // every frame. The check itself looks at the twin's bones, so it also settles any pose the
    // twin still owes.
    auto bonesEqual = [&] {
        for (size_t i = 0; i < animator_->boneCount(); ++i) {
            if (animator_->GetBone(static_cast<int>(i))->localPosition() !=
                    other->GetBone(static_cast<int>(i))->localPosition() ||
                animator_->GetBone(static_cast<int>(i))->localRotation() !=
                    other->GetBone(static_cast<int>(i))->localRotation())
                return false;
        }
        return true;
    };
    // Reading this one bone each frame makes the first animator pose its rig every time, while the
    // twin's bones stay untouched until bonesEqual.
    Transform* watched = animator_->GetBoneTransform(HumanBone::RightHand);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            World::Get().Frame(kFrame);
            (void)watched->position();
        }
    };
    // Orders given while a pose is owed: the pose at the time of the order counts.
    for (Animator* a : {animator_, other}) a->Play(kRun);
    frames(7);
    // The twin has not been looked at for seven frames. The fade must still start from the run
    // pose of this moment, not from an older one.
    for (Animator* a : {animator_, other}) a->CrossFade(kAttack, 0.3f);
    frames(9);  // mid-fade
    EXPECT_TRUE(bonesEqual());
    // This order interrupts a fade that is half done (9 of 18 frames), so the new fade starts from
    // a blended pose.
    for (Animator* a : {animator_, other}) a->CrossFade(kIdle, 0.1f);
    frames(30);  // past the fade's end
    EXPECT_TRUE(bonesEqual());
    for (Animator* a : {animator_, other}) a->Play(kDie);
    frames(20);
    // The twin still owes its pose when it is disabled. Looked at later, it must show the pose of
    // frame 20, not that of the last check.
    for (Animator* a : {animator_, other}) a->SetEnabled(false);
    frames(5);  // a stopped animator keeps the pose it had reached
    EXPECT_TRUE(bonesEqual());
}

TEST_F(AnimTest, ObjectsBelowABoneAndWritesToABoneSeeTheFramesPose) {
    animator_->Play(kRun);
    RunSeconds(0.1f);
    Transform* hand = animator_->GetBoneTransform(HumanBone::RightHand);
    GameObject* sword = World::Get().CreateObject("Sword", hand);
    const uint64_t before = sword->transform().version();
    const glm::vec3 was = sword->transform().position();
    RunSeconds(0.1f);
    // The version is read before any position, so a cached reader below a bone learns of the
    // change even if nobody has looked at the pose yet.
    EXPECT_NE(sword->transform().version(), before);
    EXPECT_NE(sword->transform().position(), was);
    EXPECT_EQ(sword->transform().position(), hand->position());

    // A bone turned by code after the animator ran keeps the turn until the next frame.
    Transform* chest = animator_->GetBoneTransform(HumanBone::Chest);
    const glm::quat aim = glm::angleAxis(glm::radians(40.f), glm::vec3(0, 1, 0));
    World::Get().Frame(kFrame);
    // The write comes while this frame's pose may still be owed. Reading the hand afterwards must
    // not lay that pose over the turned chest.
    chest->SetLocalRotation(aim);
    (void)hand->position();
    EXPECT_EQ(chest->localRotation(), glm::normalize(aim));
    // The next frame's animation takes the bone back, so code that aims a bone has to set it again
    // every frame.
    World::Get().Frame(kFrame);
    EXPECT_NE(chest->localRotation(), glm::normalize(aim));
}
