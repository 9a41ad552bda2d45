// Skeletal animation: humanoid skeletons with named bones, keyframed clips authored as
// JSON text (with events at clip times), animator controllers (named states, each
// playing a clip) and the Animator component that cross-fades between states, applies
// root motion when asked and calls IAnimationEventReceiver components of its object.
// Needs: engine/core (objects, transforms, assets, the frame loop).
//
// Bones are child objects of the animator's object, named after the bones and nested as
// the skeleton says; the renderer attaches rigid model parts to them and reads their
// world transforms. Times in seconds, angles in degrees.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The humanoid bones every troop rig has, in this order; LastBone ends the list.
enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LastBone,
};

// The bone name a humanoid skeleton uses for it ("Hips", "LeftHand" ...); null for LastBone.
const char* HumanBoneName(HumanBone bone);

struct Bone {
    std::string name;
    std::string parent;       // "" for the root
    glm::vec3 position{0.f};  // bind pose, relative to the parent
    glm::vec3 rotation{0.f};  // bind pose, Euler degrees relative to the parent

    void Serialize(Archive& ar) {
        ar.Field("name", name);
        ar.Field("parent", parent);
        ar.Field("position", position);
        ar.Field("rotation", rotation);
    }
};

class Skeleton {
public:
    // File: { "bones": [ { "name", "parent", "position", "rotation" }, ... ] } with every
    // parent listed before its children. Null (errors appended) on a fault.
    static std::shared_ptr<const Skeleton> Load(const AssetRef& ref,
                                                std::vector<SerialError>* errors = nullptr);
    static std::shared_ptr<const Skeleton> FromBones(std::vector<Bone> bones,
                                                     const std::string& file,
                                                     std::vector<SerialError>* errors = nullptr);

    size_t boneCount() const { return names_.size(); }
    const std::string& boneName(int i) const { return names_[static_cast<size_t>(i)]; }
    int parent(int i) const { return parents_[static_cast<size_t>(i)]; }
    glm::vec3 bindPosition(int i) const { return bindPositions_[static_cast<size_t>(i)]; }
    glm::quat bindRotation(int i) const { return bindRotations_[static_cast<size_t>(i)]; }
    // -1 when there is no such bone.
    int FindBone(std::string_view name) const;
    // Index of a humanoid bone; LastBone answers the hips. -1 when the rig lacks it.
    int HumanBoneIndex(HumanBone bone) const;
    // True when every humanoid bone is present.
    bool isHumanoid() const;

private:
    std::vector<std::string> names_;
    std::vector<int> parents_;
    std::vector<glm::vec3> bindPositions_;
    std::vector<glm::quat> bindRotations_;
};

}  // namespace tw
