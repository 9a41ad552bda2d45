/*
 * Turns clip JSON into checked keyframe data and samples it at a given time. Load looks in a cache
 * by path and otherwise hands the JSON to FromJson, which reads, validates, sorts the events and
 * converts Euler keys to quaternions, in that order. Sampling depends on this preparation: key
 * times strictly increase, and rotations_ runs parallel to tracks_. Callers address a track by
 * index and wrap or clamp the time themselves.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/Assets.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <map>

namespace tw {

namespace {

// Binary search, so the keys must be sorted by time. A t before the first key also gives 0. With
// keys at 0, 0.5 and 1, t = 0.5 gives index 1.
template <typename Key>
size_t Segment(const std::vector<Key>& keys, float t) {
    // The last key at or before t.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Key& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

}  // namespace

void AnimationClip::Serialize(Archive& ar) {
    // Animator divides clip times by this length, so the lower bound stays above zero.
    ar.Field("length", length_, 0.001f, 10000.f);
    ar.Field("loop", loop_);
    ar.Field("tracks", tracks_);
    ar.Field("events", events_);
}

bool AnimationClip::Validate(Archive& ar) {
    // Success is judged by the growth of the error list, so all faults are gathered in one pass.
    const size_t before = ar.errors().size();
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const std::string at = "tracks[" + std::to_string(i) + "]";
        if (tracks_[i].bone.empty()) ar.ErrorAt(at + ".bone", "expected a bone name");
        auto check = [&](const auto& keys, const char* what) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const std::string kp = at + "." + what + "[" + std::to_string(k) + "].time";
                // Equal times are refused like decreasing ones, because sampling divides by the
                // gap between neighbouring keys.
                if (keys[k].time < 0.f || keys[k].time > length_)
                    ar.ErrorAt(kp, fmt::format("expected a time from 0 to the length {}", length_));
                else if (k > 0 && keys[k].time <= keys[k - 1].time)
                    ar.ErrorAt(kp, "key times must increase");
            }
        };
        check(tracks_[i].rotation, "rotation");
        check(tracks_[i].position, "position");
    }
    for (size_t i = 0; i < events_.size(); ++i) {
        const std::string at = "events[" + std::to_string(i) + "]";
        if (events_[i].time < 0.f || events_[i].time > length_)
            ar.ErrorAt(at + ".time",
                       fmt::format("expected a time from 0 to the length {}", length_));
        if (events_[i].function.empty()) ar.ErrorAt(at + ".function", "expected a handler name");
    }
    return ar.errors().size() == before;
}

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const Json& json,
                                                             const std::string& name,
                                                             std::vector<SerialError>* errors) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = name;
    Archive ar = Archive::Reader(json, name);
    std::vector<SerialError> local;
    ar.ShareErrors(errors ? errors : &local);
    // The caller's list may already hold errors from other files, so only new ones count as
    // failure.
    const size_t before = ar.errors().size();
    ar.Value(*clip);
    if (ar.errors().size() != before || !clip->Validate(ar)) return nullptr;
    // Stable, so events with the same time keep their file order and fire in it.
    std::stable_sort(
        clip->events_.begin(), clip->events_.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (const BoneTrack& t : clip->tracks_) {
        std::vector<glm::quat> q;
        for (const RotationKey& k : t.rotation) q.push_back(EulerDegrees(k.euler));
        clip->rotations_.push_back(std::move(q));
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const AssetRef& ref,
                                                         std::vector<SerialError>* errors) {
    // Clips are shared by every animator playing them while anyone holds them.
    static std::map<std::string, std::weak_ptr<const AnimationClip>> cache;
    // An expired entry falls through to a fresh read, which then replaces it.
    if (auto it = cache.find(ref.path); it != cache.end())
        if (auto clip = it->second.lock()) return clip;
    std::string err;
    auto json = Assets::ReadJson(ref, &err);
    if (!json) {
        if (errors) errors->push_back({ref.path, "", err});
        return nullptr;
    }
    auto clip = FromJson(*json, ref.path, errors);
    if (clip) cache[ref.path] = clip;
    return clip;
}

bool AnimationClip::SampleRotation(size_t track, float t, glm::quat& out) const {
    const auto& keys = tracks_[track].rotation;
    // out is left untouched here; Animator::SamplePose relies on that to keep the bind rotation.
    if (keys.empty()) return false;
    const auto& q = rotations_[track];
    const size_t i = Segment(keys, t);
    // Before the first key and from the last key on, the nearest key is held; this also keeps i +
    // 1 in range below.
    if (i + 1 >= keys.size() || t <= keys[i].time) {
        out = q[i];
        return true;
    }
    const float f = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
    out = glm::slerp(q[i], q[i + 1], std::clamp(f, 0.f, 1.f));
    return true;
}

bool AnimationClip::SamplePosition(size_t track, float t, glm::vec3& out) const {
    const auto& keys = tracks_[track].position;
    if (keys.empty()) return false;
    const size_t i = Segment(keys, t);
    if (i + 1 >= keys.size() || t <= keys[i].time) {
        out = keys[i].value;
        return true;
    }
    // With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
    const float f = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
    out = glm::mix(keys[i].value, keys[i + 1].value, std::clamp(f, 0.f, 1.f));
    return true;
}

}  // namespace tw
