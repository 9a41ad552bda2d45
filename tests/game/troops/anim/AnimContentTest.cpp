// The shipped animation content (clips, controllers, skeletons, each kind's animation
// configuration) and the content check's refusals of broken animation files.
#include "troops/AnimHashHolder.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimContent.h"
#include "troops/TroopAnimator.h"

#include "config/ConfigRef.h"
#include "config/ContentCheck.h"
#include "config/TroopsConfig.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Assets.h"
#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Returns null when loading fails, which the callers handle. EXPECT is used because gtest's ASSERT
// cannot appear in a function that returns a value, and errors[0] is evaluated only when the list
// is not empty.
std::shared_ptr<TroopsConfig> ShippedTroops() {
    std::vector<tw::SerialError> errors;
    ConfigLoader loader(TW_CONTENT_DIR, &errors);
    auto troops = loader.Load<TroopsConfig>(tw::AssetRef("config/troops.json"));
    EXPECT_TRUE(errors.empty()) << errors[0].ToString();
    return troops;
}

// Keeps the clip's event order and any repeats, which the volley check at the end of the kinds
// test relies on when it compares the whole list.
std::vector<std::string> Functions(const tw::AnimationClip& clip) {
    std::vector<std::string> out;
    for (const tw::AnimationEvent& e : clip.events()) out.push_back(e.function);
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The asset roots are static to tw::Assets, so they are saved before being narrowed to the shipped
// content and put back afterwards. Otherwise the next test would resolve its references in the
// wrong folders.
class AnimContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = tw::Assets::roots();
        tw::Assets::SetRoots({TW_CONTENT_DIR});
    }
    void TearDown() override {
        tw::Assets::SetRoots(saved_);
        TroopAnimConfig::ReleaseAll();
    }
    std::vector<fs::path> saved_;
};

// Walks the folder rather than a list of names, so a newly added clip is covered without touching
// this test. Each clip has to fit the troop skeleton and may name only events that TroopAnimator
// accepts.
TEST_F(AnimContentTest, EveryClipLoadsOnTheRigWithEventsTheTroopHandles) {
    auto skeleton = tw::Skeleton::Load(tw::AssetRef("anim/troop/troop.skeleton.json"));
    ASSERT_TRUE(skeleton);
    int clips = 0;
    for (auto& entry : fs::recursive_directory_iterator(fs::path(TW_CONTENT_DIR) / "anim")) {
        const std::string file = entry.path().filename().string();
        // Controllers, skeletons and kind configurations share the folder tree and are passed over
        // by their suffix.
        if (!file.ends_with(".clip.json")) continue;
        // Asset references are relative to the content root with forward slashes, as in
        // anim/troop/attack-1.clip.json, so the absolute path of the directory entry is converted
        // first.
        const std::string ref = fs::relative(entry.path(), TW_CONTENT_DIR).generic_string();
        SCOPED_TRACE(ref);
        ++clips;
        std::vector<tw::SerialError> errors;
        auto clip = tw::AnimationClip::Load(tw::AssetRef(ref), &errors);
        ASSERT_TRUE(clip) << errors[0].ToString();
        for (const tw::BoneTrack& t : clip->tracks()) {
            // A negative index from FindBone counts as an unknown bone.
            EXPECT_GE(skeleton->FindBone(t.bone), 0) << t.bone;
            EXPECT_NE(t.bone, "troop");  // the model's root is placed by the troop, not a clip
        }
        for (const std::string& f : Functions(*clip))
            EXPECT_TRUE(TroopAnimator::HandlesEvent(f)) << f;
    }
    // Guards against a passing run that looked at too little: with an empty folder the loop above
    // would check nothing and still succeed.
    EXPECT_GE(clips, static_cast<int>(EnumValues<AnimType>().size()));
}

// What the troop's behaviour waits for, by animation type, in whichever clip a kind plays.
TEST_F(AnimContentTest, EveryKindsClipsRaiseTheEventsItsBehaviourWaitsFor) {
    // Types without an entry here, such as Idle, carry no event requirement; the loop below still
    // demands a configuration, a state and a clip for them. The names are matched exactly, and
    // further events in a clip are allowed.
    const std::map<AnimType, std::vector<std::string>> needs = {
        {AnimType::Attack_1, {"AttackMid", "AttackEnd"}},
        {AnimType::Attack_2, {"AttackMid", "AttackEnd"}},
        {AnimType::Throw, {"AttackMid", "AttackEnd"}},
        {AnimType::DieStand, {"DieEnd"}},
        {AnimType::DieLie, {"DieEnd"}},
        {AnimType::GetUp, {"GetUpEnd"}},
        {AnimType::ItemBomb, {"ItemMid", "ItemEnd"}},
        {AnimType::Run, {"RunMid"}},
    };
    // Kinds whose skill is driven by the clip's events.
    const std::set<std::string> eventSkills = {"anim/defender-archer.anim.json",
                                               "anim/attacker-huscarl.anim.json"};
    auto troops = ShippedTroops();
    ASSERT_TRUE(troops);
    // A set, because several kinds may name the same configuration; each path is then checked
    // once. The expected size has to be changed along with the number of distinct configurations.
    std::set<std::string> configs;
    for (const auto& [id, t] : troops->defenders) configs.insert(t.animation().path);
    for (const auto& [id, t] : troops->attackers) configs.insert(t.animation().path);
    for (const auto& [id, t] : troops->commanders) configs.insert(t.animation().path);
    EXPECT_EQ(configs.size(), 12u);
    for (const std::string& path : configs) {
        SCOPED_TRACE(path);
        std::vector<tw::SerialError> errors;
        auto config = TroopAnimConfig::Load(tw::AssetRef(path), &errors);
        ASSERT_TRUE(config) << errors[0].ToString();
        auto controller =
            tw::AnimatorController::Load(config->AnimatorOverrideController(), &errors);
        ASSERT_TRUE(controller) << errors[0].ToString();
        EXPECT_TRUE(controller->skeleton().isHumanoid());
        // Each configuration must answer for the complete enum, not just for the animations its
        // kind is known to play.
        for (AnimType type : EnumValues<AnimType>()) {
            SCOPED_TRACE(tw::EnumName(type));
            ASSERT_TRUE(config->anims.ContainsKey(type));
            const AnimUnitConfig& unit = (*config)[type];
            EXPECT_GT(unit.Speed(), 0.f);
            // The state is looked up through the hash holder the animator itself uses, so a
            // controller state whose name differs from the enum name fails here.
            const auto* state = controller->FindState(TroopAnimator::hashHolder().HashOf(type));
            ASSERT_TRUE(state);
            // Resolves the clip that would play: the kind's own one when it names one, otherwise
            // the clip of the controller's state. An event missing from an override is thus
            // noticed even if the controller's clip has it.
            auto clip = unit.OverrideClip().empty()
                            ? state->clip
                            : tw::AnimationClip::Load(unit.OverrideClip(), &errors);
            ASSERT_TRUE(clip);
            const std::vector<std::string> functions = Functions(*clip);
            if (auto it = needs.find(type); it != needs.end()) {
                for (const std::string& f : it->second) EXPECT_TRUE(Has(functions, f)) << f;
            }
            const bool skill = type == AnimType::Skill_1 || type == AnimType::Skill_2;
            // For the two listed kinds both skill types must carry both events. For other kinds a
            // skill clip without them passes.
            if (skill && eventSkills.count(path)) {
                EXPECT_TRUE(Has(functions, "SkillMid"));
                EXPECT_TRUE(Has(functions, "SkillEnd"));
            }
        }
    }
    // The volley needs a middle event per arrow: a looping clip, middle before end.
    auto archer = TroopAnimConfig::Load(tw::AssetRef("anim/defender-archer.anim.json"));
    ASSERT_TRUE(archer);
    auto volley = tw::AnimationClip::Load((*archer)[AnimType::Skill_1].OverrideClip());
    ASSERT_TRUE(volley);
    // Looping repeats the pair of events, giving one middle event per cycle. The exact list
    // comparison also rejects a second SkillMid or the two in reverse order.
    EXPECT_TRUE(volley->loop());
    EXPECT_EQ(Functions(*volley), (std::vector<std::string>{"SkillMid", "SkillEnd"}));
}

// The animator writes the skeleton's bind pose over the model's bones: they must agree,
// or the troop would change its look the moment it is animated.
TEST_F(AnimContentTest, SkeletonsMatchTheirModelsBones) {
    // Both rigs are compared from skeleton to model: a skeleton bone missing in the model fails,
    // while extra model bones, such as sockets for parts, are not looked at.
    for (const char* name : {"troop", "commander"}) {
        SCOPED_TRACE(name);
        std::vector<tw::SerialError> errors;
        auto model =
            tw::Model::Load(tw::AssetRef(std::string("models/") + name + ".model.json"), &errors);
        auto skeleton = tw::Skeleton::Load(
            tw::AssetRef(std::string("anim/troop/") + name + ".skeleton.json"), &errors);
        ASSERT_TRUE(model && skeleton) << errors[0].ToString();
        ASSERT_TRUE(skeleton->isHumanoid());
        EXPECT_EQ(skeleton->boneName(0), model->name);  // the root bone is the built model
        std::map<std::string, const tw::ModelBone*> bones;
        // The map holds pointers into model->bones, so it is valid only while the model is alive
        // and that vector is unchanged.
        for (const tw::ModelBone& b : model->bones) bones[b.name] = &b;
        // Index 0 is the root, already compared by name above and not listed among the model's
        // bones, so the walk starts at 1.
        for (int i = 1; i < static_cast<int>(skeleton->boneCount()); ++i) {
            SCOPED_TRACE(skeleton->boneName(i));
            auto it = bones.find(skeleton->boneName(i));
            ASSERT_NE(it, bones.end());
            const int parent = skeleton->parent(i);
            // The two sides express "directly under the root" differently: the skeleton gives
            // parent index 0, the model an empty parent name. Deeper bones are compared by the
            // parent's name.
            EXPECT_EQ(it->second->parent, parent == 0 ? "" : skeleton->boneName(parent));
            EXPECT_LT(glm::length(it->second->position - skeleton->bindPosition(i)), 1e-5f);
            // Only positions are compared with the bind pose, within 1e-5; the model's bones are
            // required to have no rotation of their own.
            EXPECT_LT(glm::length(it->second->rotation), 1e-5f);
        }
    }
    // The fixture's TearDown releases only the animation configurations, so the models are
    // released here.
    tw::Model::ReleaseAll();
}

// Stricter than the check itself: for shipped content a warning fails the test just as an error
// does. Each message is added as its own failure, so one run lists them together.
TEST_F(AnimContentTest, TheShippedAnimationPassesTheCheck) {
    auto troops = ShippedTroops();
    std::vector<tw::SerialError> errors, warnings;
    CheckTroopAnimContent(TW_CONTENT_DIR, troops.get(), errors, warnings);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    for (auto& w : warnings) ADD_FAILURE() << w.ToString();
}

// A copy of the shipped configuration and animation with one broken file dropped in.
class BrokenAnimContent {
public:
    // The process id keeps parallel test processes apart and the counter keeps the copies within
    // one process apart. A folder left by an earlier process with the same id is removed first, so
    // no old broken file can mix in.
    BrokenAnimContent() {
        dir_ = fs::temp_directory_path() /
               ("tw-anim-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* folder : {"config", "anim"})
            fs::copy(fs::path(TW_CONTENT_DIR) / folder, dir_ / folder, fs::copy_options::recursive);
    }
    // Runs also when an ASSERT leaves the test early, so the temporary copy does not stay behind.
    ~BrokenAnimContent() { fs::remove_all(dir_); }
    // Overwriting lets a fixture take the place of a shipped file as well as stand beside it. The
    // target's folder must already exist in the copy, since copy_file creates none.
    void Add(const std::string& fixture, const std::string& ref) {
        fs::copy_file(fs::path(TW_TEST_DATA_DIR) / fixture, dir_ / ref,
                      fs::copy_options::overwrite_existing);
    }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before the check reads it.
    void Write(const std::string& ref, const std::string& text) {
        std::ofstream(dir_ / ref) << text;
    }
    std::string dir() const { return dir_.string(); }

private:
    fs::path dir_;
    static inline int counter_ = 0;
};

// Narrows a report to errors in animation files, one per line, so an empty string means none.
// Errors elsewhere are dropped, as the copy holds only the config and anim folders.
std::string AnimErrors(const ContentReport& report) {
    std::string out;
    for (const tw::SerialError& e : report.errors)
        if (e.file.starts_with("anim/")) out += e.ToString() + "\n";
    return out;
}

TEST(AnimContentCheck, BrokenAnimationFilesFailWithFileAndField) {
    {
        // The untouched copy must give no animation errors; only then can an error in the cases
        // below be put down to the file dropped in.
        BrokenAnimContent clean;
        EXPECT_EQ(AnimErrors(CheckContent(clean.dir())), "");
    }
    struct Case {
        const char* fixture;
        const char* ref;
        const char* expected;
    };
    // The expected text is searched for within the output, so a case may give just the start of a
    // message, as the last one does, and other messages may surround it.
    const Case cases[] = {
        {"unknown-event.clip.json", "anim/troop/unknown-event.clip.json",
         "error: anim/troop/unknown-event.clip.json: events[1].function: \"AttackMiddle\" is not "
         "an event the troop animator handles"},
        {"unknown-bone.clip.json", "anim/troop/unknown-bone.clip.json",
         "error: anim/troop/unknown-bone.clip.json: tracks[1].bone: \"Tail\" is not a bone of "
         "the troop rig"},
        {"missing-state.controller.json", "anim/troop/missing-state.controller.json",
         "error: anim/troop/missing-state.controller.json: states: no state named Attack_1"},
        // Replacing a shipped clip: the kinds and controllers naming it still load.
        {"unknown-event.clip.json", "anim/troop/attack-1.clip.json",
         "error: anim/troop/attack-1.clip.json: events[1].function: \"AttackMiddle\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        // A fresh copy for each case keeps one broken file from adding its errors to the next.
        BrokenAnimContent content;
        content.Add(c.fixture, c.ref);
        std::ostringstream out;
        // The return value must be 1 when errors were found; the message itself goes to the
        // stream.
        EXPECT_EQ(RunContentCheck(content.dir(), out), 1);
        EXPECT_NE(out.str().find(c.expected), std::string::npos) << out.str();
    }
}

// Replaces one kind's configuration with a table of two entries, where m_keys and m_values pair up
// by position. The missing types must be errors, while the clip that does not exist must be a
// warning at index 1, the place of the second value.
TEST(AnimContentCheck, AKindsConfigurationNeedsEveryAnimationType) {
    BrokenAnimContent content;
    content.Write("anim/attacker-brute.anim.json", R"({
      "animatorOverrideController": "anim/troop/troop.controller.json",
      "anims": {"m_keys": [0, 1000], "m_values": [{"overrideClip": "", "speed": 1},
                                                  {"overrideClip": "anim/troop/nowhere.clip.json"}]}})");
    ContentReport report = CheckContent(content.dir());
    const std::string errors = AnimErrors(report);
    EXPECT_NE(errors.find("anim/attacker-brute.anim.json: anims: no entry for Attack_1"),
              std::string::npos)
        << errors;
    // A second missing type shows that the check goes on after the first gap.
    EXPECT_NE(errors.find("no entry for Backward"), std::string::npos) << errors;
    bool warned = false;
    // Other warnings are allowed; one with this file and this field path is enough.
    for (const tw::SerialError& w : report.warnings)
        warned |=
            w.file == "anim/attacker-brute.anim.json" && w.path == "anims.m_values[1].overrideClip";
    EXPECT_TRUE(warned);
}

}  // namespace
