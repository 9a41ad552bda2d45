// Plays an animator controller's states on a skeleton whose bones are child objects of
// this object (created at first use, or taken over when children of those names exist).
// States are looked up by Animator::StringToHash(name), computed once by callers.
// Updated once per frame after the components' Update, on scaled game time times
// speed() (and the state's own speed); cross-fades last fixed game seconds, not scaled
// by speed(). Events of the playing state (and of the state faded into) are delivered
// after the pose is written, to every IAnimationEventReceiver on this object.
//
// Root motion: the hips' horizontal movement in a clip. With applyRootMotion it moves
// the object (turned by the object's rotation); without, it is dropped and the hips stay
// above the object's origin.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Transform;

class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(std::string_view function) = 0;
};

// Named states, each with a clip and a speed, over one skeleton. File:
//   { "skeleton": "test/rig/humanoid.skeleton.json", "defaultState": "Idle",
//     "states": [ { "name": "Idle", "clip": "test/rig/idle.clip.json", "speed": 1 } ] }
class AnimatorController {
public:
    struct State {
        std::string name;
        int hash = 0;
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1.f;
    };
    static std::shared_ptr<const AnimatorController> Load(
        const AssetRef& ref, std::vector<SerialError>* errors = nullptr);
    static std::shared_ptr<AnimatorController> Create(std::shared_ptr<const Skeleton> skeleton);
    void AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1.f);
    void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

    const Skeleton& skeleton() const { return *skeleton_; }
    std::shared_ptr<const Skeleton> skeletonPtr() const { return skeleton_; }
    const std::vector<State>& states() const { return states_; }
    const State* FindState(int hash) const;
    const std::string& defaultState() const { return defaultState_; }

private:
    std::shared_ptr<const Skeleton> skeleton_;
    std::vector<State> states_;
    std::string defaultState_;
};

class Animator : public Component {
public:
    ~Animator() override;
    // FNV-1a of the name's bytes; the same name always gives the same number.
    static int StringToHash(std::string_view name);

    // From a file (serialised field "controller") or given directly; bones are built now.
    bool LoadController(const AssetRef& ref);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    bool HasState(int stateHash) const;
    // Starts a state at once (normalised time 0 to 1 within its clip). Unknown states are
    // logged and ignored.
    void Play(int stateHash, float normalizedTime = 0.f);
    // Blends from what plays now to the state over the given game seconds.
    void CrossFade(int stateHash, float seconds);
    int currentStateHash() const { return current_.state ? current_.state->hash : 0; }
    // The state being faded into, 0 when not fading.
    int nextStateHash() const { return next_.state ? next_.state->hash : 0; }
    bool isInTransition() const { return next_.state != nullptr; }
    // Clip time of the current state over its length (grows past 1 in looping clips).
    float normalizedTime() const;

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    bool applyRootMotion() const { return applyRootMotion_; }
    void SetApplyRootMotion(bool on) { applyRootMotion_ = on; }

    // Per-kind clips: the state plays this clip instead of the controller's. Null clears.
    void SetOverrideClip(int stateHash, std::shared_ptr<const AnimationClip> clip);
    void ClearOverrides() { overrides_.clear(); }
    const AnimationClip* ClipOf(int stateHash) const;

    // Bone objects: by skeleton index, by name, or humanoid (LastBone gives the hips).
    // Null when there is no such bone or no controller yet.
    Transform* GetBone(int index) const;
    Transform* FindBone(std::string_view name) const;
    Transform* GetBoneTransform(HumanBone bone) const;
    size_t boneCount() const { return bones_.size(); }

    // Advances by game seconds (events, root motion) and leaves the new pose for the
    // bones to write when one of them is first looked at; the frame loop calls it.
    void Evaluate(float seconds);

    void Serialize(Archive& ar) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Playing {
        const AnimatorController::State* state = nullptr;
        const AnimationClip* clip = nullptr;
        float time = 0.f;             // seconds into the clip (unwrapped for looping clips)
        bool fresh = true;            // not advanced yet: an event at the start time still fires
        std::vector<int> trackBones;  // bone index per clip track (-1 unknown)
        int rootTrack = -1;           // the hips' first track with positions (root motion)
    };
    void Start(Playing& p, const AnimatorController::State* s, float time);
    void Advance(Playing& p, float dt, std::vector<std::string>& events, glm::vec3& rootDelta);
    void SamplePose(const Playing& p, std::vector<glm::vec3>& pos,
                    std::vector<glm::quat>& rot) const;
    glm::vec3 RootAt(const Playing& p, float time) const;
    void BuildBones();
    // Writes the pose of the playing state(s) at their present times to the bones.
    void ApplyPose();
    static void ApplyPoseOf(void* animator);
    // A pose still owed to the bones is written before what it depends on changes.
    void SettlePose() {
        if (pose_) pose_->Settle();
    }

    std::string controllerPath_;
    float speed_ = 1.f;
    bool applyRootMotion_ = false;
    std::map<std::string, std::string> overridePaths_;  // state name -> clip file

    std::shared_ptr<const AnimatorController> controller_;
    std::map<int, std::shared_ptr<const AnimationClip>> overrides_;
    std::vector<Transform*> bones_;
    int hipsIndex_ = -1;
    Playing current_, next_;
    float fadeSeconds_ = 0.f, fadeElapsed_ = 0.f;
    std::vector<glm::vec3> posA_, posB_;
    std::vector<glm::quat> rotA_, rotB_;
    // Fade weight of the pose owed to the bones.
    float poseWeight_ = 0.f;
    std::shared_ptr<DeferredPose> pose_;
};

}  // namespace tw
