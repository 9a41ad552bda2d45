/*
 * Loads animator controllers and plays their states on an object's bones: a state's time is
 * advanced, events and root motion are taken from its clip, and the bones are posed. A shared list
 * calls Evaluate on enabled animators in each frame with a positive time step. Evaluate moves
 * current_ and, during a fade, next_ forward, then marks a pose as pending instead of writing the
 * bones; ApplyPose does the sampling and writing later, from the same two states and the stored
 * poseWeight_. Code that changes a state, clip or controller therefore has to call SettlePose
 * first, or the owed pose would be built from the new data. SetController builds the bones before
 * it plays a state, since Start matches tracks to them.
 */
#include "engine/anim/Animator.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

TW_COMPONENT_NAMED(tw::Animator, "Animator")

namespace tw {

namespace {

// Every enabled animator, updated after the components' Update.
struct AnimatorList {
    std::vector<Animator*> items;
    // Grows with every removal: while it stands still, every animator of the walked copy
    // is still listed (and alive).
    uint64_t removals = 0;
    // Kept as a member so that its storage is reused from frame to frame. An animator enabled
    // during the walk is not in this copy and gets its first Evaluate in the next frame.
    std::vector<Animator*> walk;
    AnimatorList() {
        World::Get().AddFrameCallback(
            FramePhase::Update,
            [this] {
                const float dt = Time::deltaTime();
                // Written so that a NaN step is turned away along with zero and negative ones.
                if (!(dt > 0.f)) return;
                // Event handlers may enable or disable animators: walk a copy, and once
                // one was taken out, look each up before evaluating it.
                walk.assign(items.begin(), items.end());
                const uint64_t before = removals;
                for (Animator* a : walk)
                    if (removals == before ||
                        std::find(items.begin(), items.end(), a) != items.end())
                        a->Evaluate(dt);
            },
            100);
    }
    // Safe to repeat: an animator that is not listed changes nothing, and removals stays put, so
    // the walk keeps its cheap path without lookups.
    void Remove(Animator* a) {
        auto it = std::find(items.begin(), items.end(), a);
        if (it == items.end()) return;
        items.erase(it);
        ++removals;
    }
};

// The first call creates the list, and with it the frame callback.
AnimatorList& Animators() {
    static auto* list = new AnimatorList();  // outlives animators torn down at exit
    return *list;
}

struct StateFile {
    std::string name;
    std::string clip;
    float speed = 1.f;
    void Serialize(Archive& ar) {
        ar.Field("name", name);
        ar.Field("clip", clip);
        ar.Field("speed", speed);
    }
};

// An empty defaultState is accepted on load; SetController then plays the first state in the list.
struct ControllerFile {
    std::string skeleton;
    std::string defaultState;
    std::vector<StateFile> states;
    void Serialize(Archive& ar) {
        ar.Field("skeleton", skeleton);
        ar.Field("defaultState", defaultState);
        ar.Field("states", states);
    }
};

}  // namespace

// ---- controller ----

std::shared_ptr<const AnimatorController> AnimatorController::Load(
    const AssetRef& ref, std::vector<SerialError>* errors) {
    // Errors always have somewhere to go, even when the caller passes no list.
    std::vector<SerialError> local;
    std::vector<SerialError>& errs = errors ? *errors : local;
    ControllerFile file;
    if (!Assets::LoadRecord(ref, file, errs)) return nullptr;
    auto skeleton = Skeleton::Load(AssetRef(file.skeleton), &errs);
    if (!skeleton) {
        errs.push_back({ref.path, "skeleton", "the skeleton '" + file.skeleton + "' did not load"});
        return nullptr;
    }
    auto c = Create(skeleton);
    bool ok = true;
    // A faulty state is noted and skipped so that one load reports the faults of all the states;
    // ok then makes the whole load fail. A default state that was itself skipped is reported a
    // second time below as missing.
    for (size_t i = 0; i < file.states.size(); ++i) {
        const StateFile& s = file.states[i];
        const std::string at = "states[" + std::to_string(i) + "]";
        auto clip = AnimationClip::Load(AssetRef(s.clip), &errs);
        if (!clip) {
            errs.push_back({ref.path, at + ".clip", "the clip '" + s.clip + "' did not load"});
            ok = false;
            continue;
        }
        // Uniqueness is tested on the hash, as states are looked up by hash later. Two different
        // names with the same hash are thus refused too.
        if (s.name.empty() || c->FindState(Animator::StringToHash(s.name))) {
            errs.push_back({ref.path, at + ".name", "expected a unique state name"});
            ok = false;
            continue;
        }
        c->AddState(s.name, clip, s.speed);
    }
    if (!file.defaultState.empty() && !c->FindState(Animator::StringToHash(file.defaultState))) {
        errs.push_back({ref.path, "defaultState", "no state is named '" + file.defaultState + "'"});
        ok = false;
    }
    c->SetDefaultState(file.defaultState);
    if (!ok) return nullptr;
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Create(
    std::shared_ptr<const Skeleton> skeleton) {
    auto c = std::make_shared<AnimatorController>();
    c->skeleton_ = std::move(skeleton);
    return c;
}

// Does not check for duplicates itself: with two equal hashes FindState returns the one added
// first.
void AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                                  float speed) {
    State s;
    s.hash = Animator::StringToHash(name);
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = speed;
    states_.push_back(std::move(s));
}

// The pointer goes into the controller's own list, so it must not be used after the controller is
// gone.
const AnimatorController::State* AnimatorController::FindState(int hash) const {
    for (const State& s : states_)
        if (s.hash == hash) return &s;
    return nullptr;
}

// ---- animator ----

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::Serialize(Archive& ar) {
    ar.Field("controller", controllerPath_);
    ar.Field("speed", speed_);
    ar.Field("applyRootMotion", applyRootMotion_);
    ar.Field("overrides", overridePaths_);
}

void Animator::Awake() {
    // A controller already set from code wins over the serialized path.
    if (!controller_ && !controllerPath_.empty()) LoadController(AssetRef(controllerPath_));
    // Overrides come after the controller, which may already be playing its default state;
    // SetOverrideClip restarts that state on the new clip. A clip that fails to load is logged and
    // skipped, leaving the state with the controller's own clip.
    for (auto& [state, path] : overridePaths_) {
        std::vector<SerialError> errors;
        auto clip = AnimationClip::Load(AssetRef(path), &errors);
        if (!clip) {
            for (auto& e : errors)
                LogError("Animator of '{0}': {1}", gameObject().name(), e.ToString());
            continue;
        }
        SetOverrideClip(StringToHash(state), clip);
    }
}

void Animator::OnEnable() {
    auto& items = Animators().items;
    if (std::find(items.begin(), items.end(), this) == items.end()) items.push_back(this);
}

void Animator::OnDisable() {
    // A stopped animator leaves its bones in the last pose it reached. When the object
    // itself goes, its bones went first and nothing is owed to them.
    if (!gameObject().isDestroying()) SettlePose();
    Animators().Remove(this);
}

void Animator::OnDestroy() {
    OnDisable();
}

// Never left in the update list, even when freed without being disabled first; bones
// that outlive it keep the pose they have.
Animator::~Animator() {
    // Bones were handed the shared pose record, not the animator itself. Clearing pending and
    // owner stops a bone that lives on from calling ApplyPose on a freed animator.
    Animators().Remove(this);
    if (pose_) {
        pose_->pending = false;
        pose_->owner = nullptr;
    }
}

void Animator::ApplyPoseOf(void* animator) {
    static_cast<Animator*>(animator)->ApplyPose();
}

// On failure the former controller, its path and the playing state are left as they were.
bool Animator::LoadController(const AssetRef& ref) {
    std::vector<SerialError> errors;
    auto c = AnimatorController::Load(ref, &errors);
    if (!c) {
        for (auto& e : errors)
            LogError("Animator of '{0}': {1}", gameObject().name(), e.ToString());
        return false;
    }
    controllerPath_ = ref.path;
    SetController(std::move(c));
    return true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // The owed pose needs the old controller's skeleton and clips, so it is written before they
    // are let go. The two playing slots are then cleared because they point into the old
    // controller's states.
    SettlePose();
    controller_ = std::move(controller);
    current_ = {};
    next_ = {};
    BuildBones();
    if (!controller_) return;
    if (!controller_->defaultState().empty())
        Play(StringToHash(controller_->defaultState()));
    else if (!controller_->states().empty())
        Play(controller_->states().front().hash);
}

// Finds or creates one child object per skeleton bone, in the skeleton's order, and puts it in the
// bind pose. An existing child of the right name is reused, so rebuilding does not duplicate the
// rig.
void Animator::BuildBones() {
    bones_.clear();
    hipsIndex_ = -1;
    if (!controller_) return;
    const Skeleton& sk = controller_->skeleton();
    for (size_t i = 0; i < sk.boneCount(); ++i) {
        const int p = sk.parent(static_cast<int>(i));
        // Looks the parent up among the bones already built, so a skeleton must list a parent
        // ahead of its children. Bones without a parent hang from the animator's own object.
        Transform* parent = p < 0 ? &transform() : bones_[static_cast<size_t>(p)];
        Transform* bone = parent->Find(sk.boneName(static_cast<int>(i)));
        if (!bone)
            bone =
                &World::Get().CreateObject(sk.boneName(static_cast<int>(i)), parent)->transform();
        bone->SetLocalPosition(sk.bindPosition(static_cast<int>(i)));
        bone->SetLocalRotation(sk.bindRotation(static_cast<int>(i)));
        bones_.push_back(bone);
    }
    hipsIndex_ = sk.HumanBoneIndex(HumanBone::Hips);
    // Without a mapped hips bone, the first bone carries the root motion.
    if (hipsIndex_ < 0 && !bones_.empty()) hipsIndex_ = 0;
    // One record serves the whole rig and is kept across rebuilds.
    if (!pose_) {
        pose_ = std::make_shared<DeferredPose>();
        pose_->apply = &Animator::ApplyPoseOf;
        pose_->owner = this;
    }
    for (Transform* bone : bones_) bone->SetDeferredPose(pose_);
    // SamplePose and ApplyPose index these buffers by bone without a check, so their sizes have to
    // follow bones_.
    posA_.resize(bones_.size());
    posB_.resize(bones_.size());
    rotA_.resize(bones_.size());
    rotB_.resize(bones_.size());
}

bool Animator::HasState(int stateHash) const {
    return controller_ && controller_->FindState(stateHash);
}

// An override goes ahead of the controller's clip. Null is possible, and a state without a clip
// shows the bind pose and yields no events or root motion.
const AnimationClip* Animator::ClipOf(int stateHash) const {
    if (auto it = overrides_.find(stateHash); it != overrides_.end()) return it->second.get();
    const auto* s = controller_ ? controller_->FindState(stateHash) : nullptr;
    return s ? s->clip.get() : nullptr;
}

void Animator::SetOverrideClip(int stateHash, std::shared_ptr<const AnimationClip> clip) {
    // The owed pose still samples the old clip, which the replacement below may free. Start then
    // renews the clip pointer of a slot that plays this state, keeping its time.
    SettlePose();
    if (clip)
        overrides_[stateHash] = std::move(clip);
    else
        overrides_.erase(stateHash);
    // A playing state switches clips at the same time.
    for (Playing* p : {&current_, &next_})
        if (p->state && p->state->hash == stateHash) Start(*p, p->state, p->time);
}

// Resolves the clip and maps its tracks to bone indices once, so that sampling needs no name
// lookups. A track whose bone the skeleton lacks gets a negative index and is skipped there.
void Animator::Start(Playing& p, const AnimatorController::State* s, float time) {
    p.state = s;
    p.clip = ClipOf(s->hash);
    p.time = std::max(time, 0.f);
    // Lets the first Advance include events placed exactly at the start time; without it an event
    // at time 0 would be missed on the first pass.
    p.fresh = true;
    p.trackBones.clear();
    p.rootTrack = -1;
    if (!p.clip || !controller_) return;
    const Skeleton& sk = controller_->skeleton();
    for (const BoneTrack& t : p.clip->tracks()) p.trackBones.push_back(sk.FindBone(t.bone));
    // Root motion comes from the first hips track that has position keys; a track with rotation
    // alone does not count.
    for (size_t i = 0; i < p.trackBones.size() && hipsIndex_ >= 0; ++i) {
        if (p.trackBones[i] == hipsIndex_ && !p.clip->tracks()[i].position.empty()) {
            p.rootTrack = static_cast<int>(i);
            break;
        }
    }
}

void Animator::Play(int stateHash, float normalizedTime) {
    SettlePose();
    const auto* s = controller_ ? controller_->FindState(stateHash) : nullptr;
    if (!s) {
        LogError("Animator of '{0}' has no state with hash {1}", gameObject().name(), stateHash);
        return;
    }
    const AnimationClip* clip = ClipOf(stateHash);
    // For a clip of 0.8 s, a normalized time of 0.5 starts at 0.4 s. Negative times are raised to
    // 0 in Start.
    Start(current_, s, clip ? normalizedTime * clip->length() : 0.f);
    next_ = {};
    fadeSeconds_ = fadeElapsed_ = 0.f;
}

void Animator::CrossFade(int stateHash, float seconds) {
    SettlePose();
    const auto* s = controller_ ? controller_->FindState(stateHash) : nullptr;
    if (!s) {
        LogError("Animator of '{0}' has no state with hash {1}", gameObject().name(), stateHash);
        return;
    }
    // With nothing to fade from, or a duration that is zero, negative or NaN, the state starts at
    // once. This also keeps fadeSeconds_ above zero, which Evaluate divides by.
    if (!current_.state || !(seconds > 0.f)) {
        Play(stateHash);
        return;
    }
    // A fade interrupted halfway on keeps the state that dominates the pose.
    if (next_.state && fadeElapsed_ >= 0.5f * fadeSeconds_) current_ = std::move(next_);
    Start(next_, s, 0.f);
    fadeSeconds_ = seconds;
    fadeElapsed_ = 0.f;
}

// Grows past 1 for a looping clip: 2.0 s into a 0.8 s loop gives 2.5, two full cycles and a half.
// A clip that does not loop stops at 1. During a fade this is still the state being faded out.
float Animator::normalizedTime() const {
    if (!current_.clip) return 0.f;
    return current_.time / current_.clip->length();
}

// Negative and too large indices give null, so a failed lookup by name or human bone can be passed
// straight in.
Transform* Animator::GetBone(int index) const {
    return index >= 0 && static_cast<size_t>(index) < bones_.size()
               ? bones_[static_cast<size_t>(index)]
               : nullptr;
}

Transform* Animator::FindBone(std::string_view name) const {
    return controller_ ? GetBone(controller_->skeleton().FindBone(name)) : nullptr;
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    return controller_ ? GetBone(controller_->skeleton().HumanBoneIndex(bone)) : nullptr;
}

// Height is left out on purpose: SamplePose keeps the hips' vertical movement in the pose and
// takes out just x and z.
glm::vec3 Animator::RootAt(const Playing& p, float t) const {
    glm::vec3 v;
    if (!p.clip || p.rootTrack < 0 ||
        !p.clip->SamplePosition(static_cast<size_t>(p.rootTrack), t, v))
        return glm::vec3(0.f);
    return glm::vec3(v.x, 0.f, v.z);
}

// Moves one state forward, adding the events it passed to the list and setting the root travel of
// this step. Events are taken from the interval after prev up to and including now, so one lying
// on a frame boundary fires in one frame, not two.
void Animator::Advance(Playing& p, float dt, std::vector<std::string>& events,
                       glm::vec3& rootDelta) {
    rootDelta = glm::vec3(0.f);
    if (!p.clip) return;
    const float len = p.clip->length();
    // Negative speeds are held at zero, so playback stands still and does not run backwards.
    const float step = std::max(dt * speed_ * p.state->speed, 0.f);
    const float prev = p.time;
    const bool fresh = p.fresh;
    p.fresh = false;
    if (!p.clip->loop()) {
        // Time stops at the clip's end. From then on prev equals now, so neither events nor root
        // motion are produced again.
        const float now = std::min(prev + step, len);
        for (const AnimationEvent& e : p.clip->events())
            if ((e.time > prev || (fresh && e.time == prev)) && e.time <= now)
                events.push_back(e.function);
        rootDelta = RootAt(p, now) - RootAt(p, prev);
        p.time = now;
        return;
    }
    // A loop's time is not wrapped, so each cycle has its own event times. With a length of 0.8 s,
    // going from 0.7 to 1.0 visits cycles 0 and 1; an event at 0.1 falls at 0.1, already past, and
    // at 0.9, which fires.
    const float now = prev + step;
    const double firstCycle = std::floor(prev / len), lastCycle = std::floor(now / len);
    for (double k = firstCycle; k <= lastCycle; k += 1.0)
        for (const AnimationEvent& e : p.clip->events()) {
            const double t = k * len + e.time;
            if ((t > prev || (fresh && t == prev)) && t <= now) events.push_back(e.function);
        }
    const float a = prev - static_cast<float>(firstCycle) * len;
    const float b = now - static_cast<float>(lastCycle) * len;
    const double cycles = lastCycle - firstCycle;
    if (cycles == 0.0) {
        rootDelta = RootAt(p, b) - RootAt(p, a);
    } else {
        // Subtracting the wrapped positions directly would pull the object back at each loop. The
        // travel is the rest of the first cycle, the full cycles between and the start of the last
        // one: from 0.7 to 1.0 in a 0.8 s clip, that is 0.7 to 0.8, no full cycle, then 0 to 0.2.
        const glm::vec3 whole = RootAt(p, len) - RootAt(p, 0.f);
        rootDelta = (RootAt(p, len) - RootAt(p, a)) + whole * static_cast<float>(cycles - 1.0) +
                    (RootAt(p, b) - RootAt(p, 0.f));
    }
    p.time = now;
}

void Animator::SamplePose(const Playing& p, std::vector<glm::vec3>& pos,
                          std::vector<glm::quat>& rot) const {
    // The bind pose goes in first because a clip need not have a track for each bone, nor both
    // kinds of key in a track. The results of the sample calls are ignored for that reason.
    const Skeleton& sk = controller_->skeleton();
    for (size_t i = 0; i < bones_.size(); ++i) {
        pos[i] = sk.bindPosition(static_cast<int>(i));
        rot[i] = sk.bindRotation(static_cast<int>(i));
    }
    if (!p.clip) return;
    const float len = p.clip->length();
    // A looping time of 2.0 s in a 0.8 s clip is sampled at 0.4 s.
    float t = p.clip->loop() ? std::fmod(p.time, len) : std::clamp(p.time, 0.f, len);
    if (t < 0.f) t += len;
    for (size_t i = 0; i < p.trackBones.size(); ++i) {
        const int b = p.trackBones[i];
        if (b < 0) continue;
        p.clip->SampleRotation(i, t, rot[static_cast<size_t>(b)]);
        p.clip->SamplePosition(i, t, pos[static_cast<size_t>(b)]);
    }
    // The hips' horizontal travel is root motion, never part of the pose.
    if (hipsIndex_ >= 0) {
        const glm::vec3 bind = sk.bindPosition(hipsIndex_);
        pos[static_cast<size_t>(hipsIndex_)].x = bind.x;
        pos[static_cast<size_t>(hipsIndex_)].z = bind.z;
    }
}

// Writes the pose that Evaluate left owed. It blends with the stored poseWeight_, so current_,
// next_ and their times must still be as Evaluate left them.
void Animator::ApplyPose() {
    if (!controller_ || bones_.empty() || !current_.state) return;
    SamplePose(current_, posA_, rotA_);
    if (next_.state) {
        SamplePose(next_, posB_, rotB_);
        const float w = poseWeight_;
        for (size_t i = 0; i < bones_.size(); ++i) {
            posA_[i] = glm::mix(posA_[i], posB_[i], w);
            rotA_[i] = glm::slerp(rotA_[i], rotB_[i], w);
        }
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i]->SetLocalPosition(posA_[i]);
        bones_[i]->SetLocalRotation(rotA_[i]);
    }
}

void Animator::Evaluate(float seconds) {
    // Bones exist only after BuildBones, which also makes pose_, so pose_ is set past this check.
    if (!controller_ || bones_.empty() || !current_.state || !(seconds > 0.f)) return;
    // The pose owed from the last frame is replaced whole by this one: every bone gets a
    // value from the bind pose or a track.
    if (pose_) pose_->pending = false;
    std::vector<std::string> events;
    glm::vec3 rootA, rootB{0.f};
    Advance(current_, seconds, events, rootA);
    float w = 0.f;
    if (next_.state) {
        Advance(next_, seconds, events, rootB);
        // The fade runs on frame time, unaffected by the animator's or a state's speed. A 1 s fade
        // in steps of 0.25 s gets weights 0.25, 0.5, 0.75 and 1, and on the fourth step the new
        // state takes over.
        fadeElapsed_ += seconds;
        w = std::min(fadeElapsed_ / fadeSeconds_, 1.f);
    }
    poseWeight_ = w;
    pose_->pending = true;
    // A finished fade drops the state the pose still blends from: written now.
    if (next_.state && w >= 1.f) SettlePose();
    // Travel is blended with the same weight as the pose, then turned by the object's rotation,
    // since clips move in the object's own axes. Without applyRootMotion_ the hips' horizontal
    // travel is dropped and the clip plays in place.
    if (applyRootMotion_) {
        const glm::vec3 delta = glm::mix(rootA, rootB, w);
        if (delta != glm::vec3(0.f)) {
            Transform& t = transform();
            t.SetPosition(t.position() + t.rotation() * delta);
        }
    }
    if (next_.state && w >= 1.f) {
        current_ = std::move(next_);
        next_ = {};
        fadeSeconds_ = fadeElapsed_ = 0.f;
    }
    // Events go out last, when the fade and root motion are finished, so a handler may call Play,
    // CrossFade or SetController. The names are copies and outlive a clip replaced by a handler.
    // During a fade, both states' events are sent, the current state's first, whatever the weight.
    if (events.empty()) return;
    std::vector<IAnimationEventReceiver*> receivers;
    gameObject().GetComponents<IAnimationEventReceiver>(receivers);
    for (const std::string& e : events)
        for (IAnimationEventReceiver* r : receivers) {
            auto* c = dynamic_cast<Component*>(r);
            // Tested again for each event, as an earlier handler may have disabled a receiver.
            if (c && !c->isActiveAndEnabled()) continue;
            r->OnAnimationEvent(e);
        }
}

}  // namespace tw
