/*
 * Builds an immutable skeleton from a list of bones and answers lookups by name or humanoid role.
 * Load reads the file and passes the bones to FromBones, which checks them and fills parallel
 * arrays of names, parents and bind pose. A bone's index is its place in the list, and parents
 * come before children. Humanoid roles are resolved purely by bone name.
 */
#include "engine/anim/Skeleton.h"

#include "engine/core/Assets.h"
#include "engine/core/Transform.h"

#include <set>

namespace tw {

namespace {

// Indexed by HumanBone value, so the order must match the enum; the assertion below checks only
// the count.
const char* const kHumanNames[] = {
    "Hips",          "Spine",         "Chest",         "Neck",         "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand",     "RightShoulder",
    "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg",
    "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot",
};
static_assert(std::size(kHumanNames) == static_cast<size_t>(HumanBone::LastBone));

struct SkeletonFile {
    std::vector<Bone> bones;
    void Serialize(Archive& ar) { ar.Field("bones", bones); }
};

}  // namespace

const char* HumanBoneName(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    // Null for LastBone and anything beyond it.
    return i < std::size(kHumanNames) ? kHumanNames[i] : nullptr;
}

std::shared_ptr<const Skeleton> Skeleton::Load(const AssetRef& ref,
                                               std::vector<SerialError>* errors) {
    std::vector<SerialError> local;
    std::vector<SerialError>& errs = errors ? *errors : local;
    SkeletonFile file;
    if (!Assets::LoadRecord(ref, file, errs)) return nullptr;
    return FromBones(std::move(file.bones), ref.path, &errs);
}

std::shared_ptr<const Skeleton> Skeleton::FromBones(std::vector<Bone> bones,
                                                    const std::string& file,
                                                    std::vector<SerialError>* errors) {
    auto sk = std::make_shared<Skeleton>();
    bool ok = true;
    // Records a fault without stopping, so one load can report several bad bones.
    auto fail = [&](size_t i, std::string msg) {
        if (errors) errors->push_back({file, "bones[" + std::to_string(i) + "]", std::move(msg)});
        ok = false;
    };
    if (bones.empty()) {
        if (errors) errors->push_back({file, "bones", "expected at least one bone"});
        return nullptr;
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        if (b.name.empty()) fail(i, "a bone needs a name");
        if (sk->FindBone(b.name) >= 0) fail(i, "bone name '" + b.name + "' is used twice");
        int parent = -1;
        if (!b.parent.empty()) {
            // Only earlier bones have been added so far, so a bone naming itself or a later one as
            // parent fails. This keeps each parent index below its child's, which
            // Animator::BuildBones depends on. Hips followed by Spine under Hips gives parents -1
            // and 0.
            parent = sk->FindBone(b.parent);
            if (parent < 0)
                fail(i, "parent '" + b.parent + "' must be listed before '" + b.name + "'");
        } else if (i > 0) {
            fail(i, "only the first bone may be without a parent");
        }
        // Faulty bones are added too, so that children naming them as parent do not raise errors
        // of their own.
        sk->names_.push_back(b.name);
        sk->parents_.push_back(parent);
        sk->bindPositions_.push_back(b.position);
        sk->bindRotations_.push_back(EulerDegrees(b.rotation));
    }
    if (!ok) return nullptr;
    return sk;
}

int Skeleton::FindBone(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

int Skeleton::HumanBoneIndex(HumanBone bone) const {
    // LastBone stands for the hips here, although HumanBoneName has no name for it.
    if (bone == HumanBone::LastBone) bone = HumanBone::Hips;
    const char* name = HumanBoneName(bone);
    return name ? FindBone(name) : -1;
}

bool Skeleton::isHumanoid() const {
    // Requires a bone for every humanoid role; a single missing name makes this false.
    for (int i = 0; i < static_cast<int>(HumanBone::LastBone); ++i)
        if (HumanBoneIndex(static_cast<HumanBone>(i)) < 0) return false;
    return true;
}

}  // namespace tw
