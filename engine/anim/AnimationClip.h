// A clip: keyframed rotation and position tracks on bones, a length, a loop flag and
// events at clip times. Authored as JSON:
//   { "length": 0.8, "loop": true,
//     "tracks": [ { "bone": "LeftUpperLeg",
//                   "rotation": [ { "time": 0, "euler": [30, 0, 0] }, ... ],
//                   "position": [ { "time": 0, "value": [0, 1, 0] }, ... ] } ],
//     "events": [ { "time": 0.2, "function": "RunMid" } ] }
// Keys of a track must be in increasing time order within [0, length].
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tw {

struct AnimationEvent {
    float time = 0.f;
    std::string function;
    void Serialize(Archive& ar) {
        ar.Field("time", time);
        ar.Field("function", function);
    }
};

struct RotationKey {
    float time = 0.f;
    glm::vec3 euler{0.f};  // degrees
    void Serialize(Archive& ar) {
        ar.Field("time", time);
        ar.Field("euler", euler);
    }
};

struct PositionKey {
    float time = 0.f;
    glm::vec3 value{0.f};
    void Serialize(Archive& ar) {
        ar.Field("time", time);
        ar.Field("value", value);
    }
};

struct BoneTrack {
    std::string bone;
    std::vector<RotationKey> rotation;
    std::vector<PositionKey> position;
    void Serialize(Archive& ar) {
        ar.Field("bone", bone);
        ar.Field("rotation", rotation);
        ar.Field("position", position);
    }
};

class AnimationClip {
public:
    // Null (errors appended with the file and path) when the file is missing or faulty.
    static std::shared_ptr<const AnimationClip> Load(const AssetRef& ref,
                                                     std::vector<SerialError>* errors = nullptr);
    static std::shared_ptr<const AnimationClip> FromJson(
        const Json& json, const std::string& name, std::vector<SerialError>* errors = nullptr);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    const std::vector<BoneTrack>& tracks() const { return tracks_; }
    // Sorted by time.
    const std::vector<AnimationEvent>& events() const { return events_; }

    // Sampled at a time within [0, length]; false when the track has no such keys.
    bool SampleRotation(size_t track, float time, glm::quat& out) const;
    bool SamplePosition(size_t track, float time, glm::vec3& out) const;

    void Serialize(Archive& ar);

private:
    bool Validate(Archive& ar);
    std::string name_;
    float length_ = 1.f;
    bool loop_ = false;
    std::vector<BoneTrack> tracks_;
    std::vector<AnimationEvent> events_;
    std::vector<std::vector<glm::quat>> rotations_;  // per track, keys as quaternions
};

}  // namespace tw
