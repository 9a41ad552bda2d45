// The troop animator on the shipped troop and commander models and controllers.
#include "troops/AnimHashHolder.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ModelRenderer.h"
#include "flow/GameManager.h"
#include "troops/Troop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A fixed step makes frame counts, and so the times at which events fire, the same on each run.
constexpr float kFrame = 1.f / 60.f;

void RunFrames(int n) {
    for (int i = 0; i < n; ++i) tw::World::Get().Frame(kFrame);
}
// Rounds to whole frames: 0.1 s gives 6 and 0.62 s gives 37. Rounding matters because the float
// quotient can land just under a whole number, where plain truncation would lose a frame.
void RunSeconds(float s) {
    RunFrames(static_cast<int>(std::lround(s / kFrame)));
}

// The two handlers add different amounts so that one total tells which of them ran: 101 means each
// ran once, 2 would mean OnEvent ran twice.
struct Listener {
    int calls = 0;
    void OnEvent() { ++calls; }
    void Other() { calls += 100; }
};

// A troop reduced to what the animator reads from it: its name and statistics.
class TestTroop : public Troop {
public:
    std::string KindName() const override { return "Test"; }
    // Stores the bare pointer, so the configuration that owns the statistics has to stay alive
    // while the troop reads them.
    void UseStat(const TroopStatConfig* stat) { _stat = stat; }
};

// A model and the controller written for its skeleton; the two are passed around together so that
// they cannot be mixed up.
struct Rig {
    const char* model;
    const char* controller;
};
const Rig kTroopRig{"models/troop.model.json", "anim/troop/troop.controller.json"};
const Rig kCommanderRig{"models/commander.model.json", "anim/troop/commander.controller.json"};

class TroopAnimTest : public ::testing::Test {
protected:
    // World and time are global state, so they are cleared before the test as well as after it.
    // The test data and generated roots are added so that test-only assets can be named in the
    // same way as shipped ones.
    void SetUp() override {
        tw::World::Get().Clear();
        tw::Time::Reset();
        savedRoots_ = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR, TW_CONTENT_DIR, TW_GENERATED_DIR});
        tw::World::Get().SetActiveScene(tw::World::Get().CreateScene("Anim"));
    }
    // Between the cases of one test.
    static void Reset() {
        // Destroys the built objects, which leaves object_, model_, animator_ and the pointer
        // returned by Build dangling until the next Build. The asset roots and the clock are left
        // as they are.
        tw::World::Get().Clear();
        tw::World::Get().SetActiveScene(tw::World::Get().CreateScene("Anim"));
    }
    // Objects go first, while the roots they were loaded from are still set; the saved roots and
    // the clock follow.
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Assets::SetRoots(savedRoots_);
        TroopAnimConfig::ReleaseAll();
        tw::Time::Reset();
    }

    // The troop template's animated part: the model, the animator over it and ours.
    TroopAnimator* Build(const std::string& animConfig, const Rig& rig = kTroopRig,
                         bool rootMotion = false) {
        // Points the fixture's members at the newest object, so after a second Build the helpers
        // speak of that one. The name Militia shows up in the log messages some tests expect.
        object_ = tw::World::Get().CreateObject("Militia");
        // Component order matters: the model must have its bones before the animator takes them
        // over, and TroopAnimator comes last because its Setup works with the animator.
        model_ = object_->AddComponent<tw::ModelRenderer>();
        EXPECT_TRUE(model_->SetModel(tw::AssetRef(rig.model)));
        animator_ = object_->AddComponent<tw::Animator>();
        EXPECT_TRUE(animator_->LoadController(tw::AssetRef(rig.controller)));
        // Has to come before Setup, which is where an enabled root motion is reported and switched
        // off.
        animator_->SetApplyRootMotion(rootMotion);
        auto* anim = object_->AddComponent<TroopAnimator>();
        auto config = TroopAnimConfig::Load(tw::AssetRef(animConfig));
        EXPECT_TRUE(config) << animConfig;
        // Without a troop there is no run sound to look up; the footstep test calls Setup again
        // once it has one.
        anim->Setup(nullptr, config, nullptr);
        return anim;
    }
    // Measured from the object's own position, so the result tells standing from lying wherever
    // the object is placed.
    float HeadHeight() const {
        return animator_->GetBoneTransform(tw::HumanBone::Head)->position().y -
               object_->transform().position().y;
    }

    std::vector<std::filesystem::path> savedRoots_;
    tw::GameObject* object_ = nullptr;
    tw::ModelRenderer* model_ = nullptr;
    tw::Animator* animator_ = nullptr;
};

TEST(AnimHashHolderTest, GroupsStandForTheTypesOfTheirNames) {
    // Capturing starts before the holder is built because the message comes from its constructor.
    // The text is matched exactly as the code spells it.
    tw::LogCapture log;
    AnimHashHolder holder;
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "Orvel build AnimHashHolder in complie time"));
    ASSERT_EQ(holder.animGroups.size(), EnumValues<AnimGroup>().size());
    // Attack and Skill each stand for two numbered types, in this order; each other group holds
    // the single type that bears its own name. A new group with variants needs its own branch
    // here.
    for (AnimGroup group : EnumValues<AnimGroup>()) {
        SCOPED_TRACE(tw::EnumName(group));
        std::vector<std::string> names;
        for (AnimType t : holder.animGroups.at(group)) names.push_back(tw::EnumName(t));
        if (group == AnimGroup::Attack)
            EXPECT_EQ(names, (std::vector<std::string>{"Attack_1", "Attack_2"}));
        else if (group == AnimGroup::Skill)
            EXPECT_EQ(names, (std::vector<std::string>{"Skill_1", "Skill_2"}));
        else
            EXPECT_EQ(names, std::vector<std::string>{tw::EnumName(group)});
    }
    // A set drops duplicates, so a size equal to the number of types proves that no two animation
    // names share a hash. A collision would make two states indistinguishable to the animator.
    std::set<int> hashes;
    for (AnimType type : EnumValues<AnimType>()) {
        EXPECT_EQ(holder.anim2Hash.at(type), tw::Animator::StringToHash(tw::EnumName(type)));
        hashes.insert(holder.anim2Hash.at(type));
    }
    EXPECT_EQ(hashes.size(), EnumValues<AnimType>().size());
    // A value outside the enum has no entry and must throw rather than yield some default
    // animation.
    EXPECT_THROW(holder.GetAnimHash(static_cast<AnimGroup>(42)), std::out_of_range);
}

TEST(AnimHashHolderTest, AttacksDrawBothVariantsIdleOnlyItself) {
    // A fixed seed repeats the same draws on each run, so the test cannot fail now and then by
    // chance.
    tw::Random::Seed(11);
    const AnimHashHolder& holder = TroopAnimator::hashHolder();
    std::set<AnimType> attacks;
    for (int i = 0; i < 200; ++i) {
        // The hash and the type come back as a pair and must belong together, since callers play
        // by hash and read the configuration by type.
        auto [hash, type] = holder.GetAnimHash(AnimGroup::Attack);
        EXPECT_EQ(hash, tw::Animator::StringToHash(tw::EnumName(type)));
        attacks.insert(type);
        EXPECT_EQ(holder.GetAnimHash(AnimGroup::Idle).second, AnimType::Idle);
    }
    EXPECT_EQ(attacks, (std::set<AnimType>{AnimType::Attack_1, AnimType::Attack_2}));
}

// The animator must move the very transforms the model was built with. If it had made bones of its
// own, the names could still match, so being below the model's root is checked too.
TEST_F(TroopAnimTest, TheModelsBonesAreTheAnimatedOnes) {
    for (const Rig* rig : {&kTroopRig, &kCommanderRig}) {
        SCOPED_TRACE(rig->model);
        TroopAnimator* anim = Build("anim/defender-militia.anim.json", *rig);
        // LastBone closes the enum and is not a bone itself, so the loop stops before it.
        for (int i = 0; i < static_cast<int>(tw::HumanBone::LastBone); ++i) {
            const auto bone = static_cast<tw::HumanBone>(i);
            tw::Transform* t = anim->GetBone(bone);
            ASSERT_TRUE(t) << tw::HumanBoneName(bone);
            EXPECT_EQ(t->gameObject().name(), tw::HumanBoneName(bone));
            EXPECT_TRUE(t->IsChildOf(model_->root()->transform())) << tw::HumanBoneName(bone);
        }
        // Asking for LastBone is not an error: it falls back to the hips.
        EXPECT_EQ(anim->GetBone(tw::HumanBone::LastBone), anim->GetBone(tw::HumanBone::Hips));
        // The parts hang from sockets below the humanoid bones.
        EXPECT_EQ(model_->FindBone("leftHand")->parent(), anim->GetBone(tw::HumanBone::LeftHand));
        // The lower-case names are sockets, distinct from the humanoid bones that are their
        // parents. Note that the spine socket hangs from Chest.
        EXPECT_EQ(model_->FindBone("rightHand")->parent(), anim->GetBone(tw::HumanBone::RightHand));
        EXPECT_EQ(model_->FindBone("spine")->parent(), anim->GetBone(tw::HumanBone::Chest));
        Reset();
    }
}

// The model is built before the animator takes its bones over: the order of the
// template's components.
TEST_F(TroopAnimTest, ATemplatesAnimatorDrivesItsModel) {
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("templates/animated-troop.template.json"));
    ASSERT_TRUE(tmpl);
    tw::GameObject* go = tw::Instantiate(*tmpl);
    auto* anim = go->GetComponent<TroopAnimator>();
    auto* model = go->GetComponent<tw::ModelRenderer>();
    // A non-null animator() shows that the component found its neighbour on the object without a
    // call to Setup from the test.
    ASSERT_TRUE(anim && model && anim->animator());
    EXPECT_EQ(anim->animator(), go->GetComponent<tw::Animator>());
    tw::Transform* hand = anim->GetBone(tw::HumanBone::RightHand);
    ASSERT_TRUE(hand);
    // Two steps up: the weapon's parent is the socket, and the socket's parent is the hand bone.
    EXPECT_EQ(model->FindChild("Weapon")->parent()->parent(), hand);
    EXPECT_EQ(go->transform().childCount(), 1u);  // one model, no second skeleton beside it
}

TEST_F(TroopAnimTest, ASwingMovesTheWeaponAndCrossFadesInFixedTime) {
    TroopAnimator* anim = Build("anim/defender-militia.anim.json");
    // Lets the idle pose be applied first, so that rest is measured on the animated skeleton.
    RunFrames(2);
    tw::Transform* weapon = model_->FindChild("Weapon");
    ASSERT_TRUE(weapon);
    const glm::vec3 rest = weapon->position();
    anim->SetAnimation(AnimGroup::Attack);
    // During the fade the old state stays current and the chosen one is next; they change places
    // only when the fade ends. Code that asks for the current state right after SetAnimation still
    // sees Idle.
    EXPECT_TRUE(animator_->isInTransition());
    EXPECT_EQ(animator_->nextStateHash(), anim->hashAnimTuple().first);
    EXPECT_EQ(animator_->currentStateHash(), tw::Animator::StringToHash("Idle"));
    RunSeconds(0.1f);
    // Still fading after 0.1 s and finished after 0.2 s, so the fade length lies between the two.
    // It is counted in seconds, not as a share of the clip's length.
    EXPECT_TRUE(animator_->isInTransition());
    RunSeconds(0.1f);
    EXPECT_FALSE(animator_->isInTransition());
    EXPECT_EQ(animator_->currentStateHash(), anim->hashAnimTuple().first);
    RunSeconds(0.1f);  // the wind-up
    EXPECT_GT(glm::length(weapon->position() - rest), 0.1f);

    // Playing the last choice again fades into the same state anew.
    const auto chosen = anim->hashAnimTuple();
    // Without an argument no new variant is drawn: the stored hash and type are played again,
    // which is why the tuple must be unchanged. A fade must start even though the target is the
    // state already playing.
    anim->SetAnimation();
    EXPECT_TRUE(animator_->isInTransition());
    EXPECT_EQ(animator_->nextStateHash(), chosen.first);
    EXPECT_EQ(anim->hashAnimTuple(), chosen);
}

TEST_F(TroopAnimTest, SpeedFollowsTheChosenAnimationsConfiguration) {
    // This configuration gives attacks a speed of 1.5, idle 1 and run 0.5; three different values
    // show that the speed is taken anew from each chosen animation.
    TroopAnimator* anim = Build("anim/fast-attack.anim.json");
    anim->SetAnimation(AnimGroup::Attack);
    EXPECT_FLOAT_EQ(animator_->speed(), 1.5f);
    anim->SetAnimation();
    EXPECT_FLOAT_EQ(animator_->speed(), 1.5f);
    anim->SetAnimation(AnimGroup::Idle);
    EXPECT_FLOAT_EQ(animator_->speed(), 1.f);
    anim->SetAnimation(AnimGroup::Run);
    EXPECT_FLOAT_EQ(animator_->speed(), 0.5f);
    // A speed set by hand lasts only until the next SetAnimation. Replaying the run brings 3 back
    // to the configured 0.5, so a caller wanting another speed has to set it after starting the
    // animation.
    anim->SetSpeed(3.f);
    EXPECT_FLOAT_EQ(animator_->speed(), 3.f);
    anim->SetAnimation();
    EXPECT_FLOAT_EQ(animator_->speed(), 0.5f);
}

TEST_F(TroopAnimTest, EventsFireAtTheirAuthoredClipTimes) {
    struct Case {
        const char* config;
        AnimGroup group;
        const char* function;
        AnimEvent TroopAnimator::*event;
        float extraSpeed;  // 0: the configured speed
    };
    // Each case pairs the function name written in the clip with the member event it must raise.
    // The configurations cover controller clips, clips of a kind's own, and speeds other than 1.
    const Case cases[] = {
        {"anim/defender-militia.anim.json", AnimGroup::Attack, "AttackMid",
         &TroopAnimator::attackMid, 0.f},
        {"anim/defender-militia.anim.json", AnimGroup::Attack, "AttackEnd",
         &TroopAnimator::attackEnd, 0.f},
        {"anim/fast-attack.anim.json", AnimGroup::Attack, "AttackMid", &TroopAnimator::attackMid,
         0.f},
        {"anim/attacker-militia.anim.json", AnimGroup::Throw, "AttackMid",
         &TroopAnimator::attackMid, 0.f},
        {"anim/attacker-brute-archer.anim.json", AnimGroup::Attack, "AttackMid",
         &TroopAnimator::attackMid, 0.f},
        {"anim/defender-archer.anim.json", AnimGroup::Attack, "AttackMid",
         &TroopAnimator::attackMid, 0.f},
        {"anim/attacker-militia.anim.json", AnimGroup::DieStand, "DieEnd", &TroopAnimator::dieEnd,
         0.f},
        {"anim/attacker-militia.anim.json", AnimGroup::DieStand, "DieEnd", &TroopAnimator::dieEnd,
         2.f},
        {"anim/attacker-militia.anim.json", AnimGroup::DieLie, "DieEnd", &TroopAnimator::dieEnd,
         0.f},
        {"anim/attacker-militia.anim.json", AnimGroup::GetUp, "GetUpEnd", &TroopAnimator::getUpEnd,
         0.f},
        {"anim/defender-commander.anim.json", AnimGroup::ItemBomb, "ItemMid",
         &TroopAnimator::itemMid, 0.f},
        {"anim/defender-commander.anim.json", AnimGroup::ItemBomb, "ItemEnd",
         &TroopAnimator::itemEnd, 0.f},
        {"anim/attacker-huscarl.anim.json", AnimGroup::Skill, "SkillMid", &TroopAnimator::skillMid,
         0.f},
        {"anim/attacker-huscarl.anim.json", AnimGroup::Skill, "SkillEnd", &TroopAnimator::skillEnd,
         0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " " + tw::EnumName(c.group) + " " + c.function);
        TroopAnimator* anim = Build(c.config);
        // Lives for one case; the Reset at the end of the loop destroys the animator that refers
        // to it before it goes out of scope.
        Listener listener;
        (anim->*c.event).Add(&listener, &Listener::OnEvent);
        anim->SetAnimation(c.group);
        // Must follow SetAnimation, which would otherwise overwrite it with the configured speed.
        if (c.extraSpeed > 0.f) anim->SetSpeed(c.extraSpeed);
        // Attack and Skill pick a variant at random, so the clip is found through the hash that
        // was really chosen and its event time is read from there.
        const tw::AnimationClip* clip = animator_->ClipOf(anim->hashAnimTuple().first);
        ASSERT_TRUE(clip);
        // Stays negative when the clip has no such event, which the assertion below turns into a
        // failure. The first match counts, so in a clip with repeated events the earliest is
        // tested.
        float at = -1.f;
        for (const tw::AnimationEvent& e : clip->events())
            if (e.function == c.function) {
                at = e.time;
                break;
            }
        ASSERT_GE(at, 0.f) << clip->name();
        // Game seconds until the event: its clip time over the playback speed.
        const int frames = static_cast<int>(std::floor(at / animator_->speed() / kFrame));
        // Brackets the event: silent one frame before the computed count, raised by two frames
        // after it. Say it lies at 0.41 s and the speed is 1.5: that is 0.273 s of game time, or
        // 16 whole frames, so nothing may fire by frame 15 and one call is due by frame 18.
        RunFrames(frames - 1);
        EXPECT_EQ(listener.calls, 0);
        RunFrames(3);
        EXPECT_EQ(listener.calls, 1);
        // A looping clip would raise the event again in its next cycle, so only clips that stop
        // are run on for a further length.
        if (!clip->loop()) {
            RunSeconds(clip->length());
            EXPECT_EQ(listener.calls, 1);  // held on its last frame, raised once
        }
        Reset();
    }
}

TEST_F(TroopAnimTest, TheArcherVolleyRaisesOneMiddlePerArrowBeforeEachEnd) {
    TroopAnimator* anim = Build("anim/defender-archer.anim.json");
    // Both handlers write into one string, so it records the order of the calls as well as their
    // number.
    std::string order;
    struct Recorder {
        std::string* order;
        void Mid() { *order += "M"; }
        void End() { *order += "E"; }
    } recorder{&order};
    anim->skillMid.Add(&recorder, &Recorder::Mid);
    anim->skillEnd.Add(&recorder, &Recorder::End);
    anim->SetAnimation(AnimGroup::Skill);
    EXPECT_EQ(animator_->ClipOf(anim->hashAnimTuple().first)->name(),
              "anim/troop/skill-volley.clip.json");
    RunSeconds(2.9f);  // a cycle is 0.6 s
    // In 2.9 s four whole cycles pass, 2.4 s, giving ME four times. The fifth is then 0.5 s old:
    // its middle has fired and its end has not, hence the single M at the close.
    EXPECT_EQ(order, "MEMEMEMEM");
}

TEST_F(TroopAnimTest, LyingAndStandingPosesAsTheDeathPoseChoiceReadsThem) {
    // A head height of 1 divides standing from lying on both rigs, so one threshold must suit the
    // troop and the commander alike.
    for (const Rig* rig : {&kTroopRig, &kCommanderRig}) {
        SCOPED_TRACE(rig->model);
        TroopAnimator* anim = Build("anim/defender-militia.anim.json", *rig);
        RunFrames(2);
        EXPECT_GT(HeadHeight(), 1.f);
        // The poses are chained on purpose: flying ends low, getting up must bring the head back
        // above the limit, and dying from a stand must take it down again. Each wait is long
        // enough for the fade and the movement to settle.
        anim->SetAnimation(AnimGroup::Fly);
        RunSeconds(1.f);
        EXPECT_LT(HeadHeight(), 1.f);
        anim->SetAnimation(AnimGroup::GetUp);
        RunSeconds(1.5f);
        EXPECT_GT(HeadHeight(), 1.f);
        anim->SetAnimation(AnimGroup::DieStand);
        RunSeconds(1.5f);
        EXPECT_LT(HeadHeight(), 1.f);
        Reset();
    }
}

TEST_F(TroopAnimTest, SubscribersAreCalledOncePerEventWhateverTheyDid) {
    TroopAnimator* anim = Build("anim/defender-militia.anim.json");
    Listener a, b;
    anim->attackMid.Add(&a, &Listener::OnEvent);
    anim->attackMid.Add(&a, &Listener::OnEvent);  // a second cast of the same skill
    anim->attackMid.Add(&b, &Listener::OnEvent);
    anim->attackMid.Add(&b, &Listener::Other);  // another method of the same owner counts
    // Calls the handler directly, without playing a clip, so only the subscription rules are
    // tested here.
    anim->AttackMid();
    // Adding the same owner and method twice keeps one subscription, so a is called once. For b
    // two different methods count as two: 1 + 100 = 101.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 101);
    // One Remove undoes both Adds of a, as there was only one subscription. The next event leaves
    // a at 1 and takes b to 202.
    anim->attackMid.Remove(&a, &Listener::OnEvent);
    anim->AttackMid();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 202);

    // A handler leaving during the event does not stop the others; one it removes is
    // not called any more.
    Listener c;
    // A lambda has no method to be recognised by, so it is registered under an owner and a name.
    // It is added first and therefore runs before a, which it removes while the event is still
    // being raised.
    anim->dieEnd.Add(&c, "leave", [&] {
        anim->dieEnd.RemoveAll(&c);
        anim->dieEnd.RemoveAll(&a);
    });
    anim->dieEnd.Add(&a, &Listener::OnEvent);
    anim->dieEnd.Add(&b, &Listener::OnEvent);
    anim->DieEnd();
    // a was subscribed when the event began, yet is not called, because c removed it before its
    // turn. b still gets its call, 202 + 1 = 203, and is the one subscription left.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 203);
    EXPECT_EQ(anim->dieEnd.Count(), 1u);

    // A new life: the old brain's subscriptions are gone.
    anim->Setup(nullptr, TroopAnimConfig::Load(tw::AssetRef("anim/defender-militia.anim.json")),
                nullptr);
    // Setup has dropped the subscriptions of both events, so b stays at 203. Whoever listens has
    // to subscribe after Setup, not before it.
    anim->AttackMid();
    anim->DieEnd();
    EXPECT_EQ(b.calls, 203);
}

TEST_F(TroopAnimTest, ClipEventsReachTheirOwnEventsOnly) {
    TroopAnimator* anim = Build("anim/defender-militia.anim.json");
    // The order must match TroopAnimator::kEventNames entry by entry, since both are read with the
    // same index below.
    AnimEvent TroopAnimator::*events[] = {&TroopAnimator::attackMid, &TroopAnimator::attackEnd,
                                          &TroopAnimator::dieEnd,    &TroopAnimator::getUpEnd,
                                          &TroopAnimator::skillMid,  &TroopAnimator::skillEnd,
                                          &TroopAnimator::itemMid,   &TroopAnimator::itemEnd};
    Listener listeners[std::size(events)];
    for (size_t i = 0; i < std::size(events); ++i)
        (anim->*events[i]).Add(&listeners[i], &Listener::OnEvent);
    // The counts are never reset, so after step i listeners 0 to i stand at one call and the rest
    // at zero. After the third name, for example, three have been called and five have not; a name
    // that raised a second event would break the pattern.
    for (size_t i = 0; i < std::size(events); ++i) {
        SCOPED_TRACE(TroopAnimator::kEventNames[i]);
        anim->OnAnimationEvent(TroopAnimator::kEventNames[i]);
        for (size_t j = 0; j < std::size(events); ++j)
            EXPECT_EQ(listeners[j].calls, j <= i ? 1 : 0);
    }
    tw::LogCapture log;
    anim->OnAnimationEvent("RunMid");  // no game: no sound, and no complaint
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    // An unknown name raises nothing and is reported as an error with the object's name, so a
    // misspelt event in a clip can be traced to the troop that played it.
    anim->OnAnimationEvent("Dance");
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "Animation event Dance of Militia has no handler"));
}

TEST_F(TroopAnimTest, RootMotionOnTheTemplateIsReportedAndSwitchedOff) {
    tw::LogCapture log;
    // Root motion would let the clip move the object, while the troop places itself. Setup
    // therefore corrects the animator and goes on instead of refusing it.
    Build("anim/defender-militia.anim.json", kTroopRig, true);
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "Animator for Militia applyRootMotion not set right"));
    EXPECT_FALSE(animator_->applyRootMotion());
    // Drops the message of the first object, so the count below speaks only of the second, which
    // is built correctly and must stay silent.
    log.Clear();
    Build("anim/defender-militia.anim.json", kTroopRig, false);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
}

TEST_F(TroopAnimTest, AKindsOwnClipsReplaceTheControllers) {
    struct Case {
        const char* config;
        AnimType type;
        const char* clip;
    };
    // The cases include types from the attack and skill pairs and one clip that serves a different
    // action: the brute archer attacks with the throw clip.
    const Case cases[] = {
        {"anim/defender-militia.anim.json", AnimType::Attack_1, "anim/troop/attack-1.clip.json"},
        {"anim/defender-archer.anim.json", AnimType::Attack_2, "anim/troop/shoot.clip.json"},
        {"anim/defender-pike.anim.json", AnimType::Skill_1, "anim/troop/skill-charge.clip.json"},
        {"anim/attacker-huscarl.anim.json", AnimType::Skill_2, "anim/troop/skill-axe.clip.json"},
        {"anim/attacker-brute-archer.anim.json", AnimType::Attack_1, "anim/troop/throw.clip.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Build(c.config);
        const tw::AnimationClip* clip =
            animator_->ClipOf(TroopAnimator::hashHolder().HashOf(c.type));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), c.clip);
        Reset();
    }
}

// The whole way of a footstep: the kind's run sound from the game configuration, played
// through the game's audio service.
TEST_F(TroopAnimTest, FootstepsPlayTheKindsRunSound) {
    // The device's records are static, so plays from earlier tests are cleared before the count.
    tw::AudioDevice::ClearRecords();
    auto hub = tw::Assets::LoadTemplate(tw::AssetRef("templates/hub.template.json"));
    ASSERT_TRUE(hub);
    tw::Instantiate(*hub);
    // GameManager::Ins() is read only after the hub has been instantiated and has run for a frame.
    RunFrames(1);
    ASSERT_TRUE(GameManager::Ins());
    std::vector<tw::SerialError> errors;
    std::shared_ptr<GameConfig> config;
    {
        // The loader is needed only for reading; the shared pointer keeps the configuration alive
        // after this block.
        ConfigLoader loader(TW_CONTENT_DIR, &errors);
        config = loader.Load<GameConfig>(tw::AssetRef(GameConfig::kDefaultPath));
    }
    ASSERT_TRUE(config) << (errors.empty() ? "" : errors[0].ToString());
    // The run sound is looked up in the game's configuration, so it has to be in place before the
    // Setup that takes a troop.
    GameManager::Ins()->SetConfig(
        ConfigRef<GameConfig>(tw::AssetRef(GameConfig::kDefaultPath), config));

    // The object has to exist before a troop can be added to it, so Build first sets the animator
    // up without one, and the second Setup supplies the troop and with it the sound.
    TroopAnimator* anim = Build("anim/attacker-militia.anim.json");
    auto* troop = object_->AddComponent<TestTroop>();
    const TroopStatConfig* stat = config->Troops()->GetTroop(AttackerID::Militia).stat();
    troop->UseStat(stat);
    anim->Setup(troop, TroopAnimConfig::Load(tw::AssetRef("anim/attacker-militia.anim.json")));
    // Follows the lookup by hand: the statistics give the troop's class, and the class selects the
    // sound set. Requiring a non-empty result keeps two empty references from passing as equal.
    const tw::AssetRef expected = config->Audio()->sound.troops->GetTroop(stat->Classify()).Run();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(anim->runClip(), expected);

    anim->SetAnimation(AnimGroup::Run);
    // 0.62 s makes 37 frames, about 0.617 s, enough for both footfalls to have fired.
    RunSeconds(0.62f);  // footfalls at 0.15 and 0.45 s
    int steps = 0;
    // The hub may play sounds of its own, so only one-shots of the expected clip are counted.
    for (const tw::PlayRecord& r : tw::AudioDevice::records())
        if (r.kind == tw::PlayKind::OneShot && r.clip == expected.path) ++steps;
    EXPECT_EQ(steps, 2);
    tw::AudioDevice::ClearRecords();
}

}  // namespace
