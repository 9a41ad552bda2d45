// Position, rotation and scale of a scene object, in a hierarchy.
// Axes: y is up, +z is forward, +x is right (left-handed, as the game's data
// is authored). Angles in degrees where an API takes Euler angles.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace tw {

class GameObject;

// A local pose written on demand. An animator advances every frame (its events time the
// fights) but leaves its bones' pose to be worked out when something first looks at a
// bone or anything below one; a headless run, which draws nothing, rarely does. Shared
// by the bones and their animator, so either may go first.
struct DeferredPose {
    void (*apply)(void* owner) = nullptr;
    void* owner = nullptr;
    bool pending = false;
    void Settle() {
        if (!pending) return;
        pending = false;
        if (apply && owner) apply(owner);
    }
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    glm::vec3 localPosition() const {
        Settle();
        return localPosition_;
    }
    glm::quat localRotation() const {
        Settle();
        return localRotation_;
    }
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& r);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& r);
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 eulerAngles() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    // Rotates so that +z points at the target (no change when it is here).
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return inverseWorld(); }
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const {
        return glm::inverse(rotation()) * d;
    }

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return children_.at(index); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // Direct child by name, or a path "a/b/c" below this transform.
    Transform* Find(std::string_view path) const;

    // Grows with every change to the world pose (this transform's or an ancestor's, or a
    // new parent); caches can compare against it.
    uint64_t version() const;

    // The pose this transform's local values come from (an animator's bone); null to
    // detach.
    void SetDeferredPose(std::shared_ptr<DeferredPose> pose);
    // Writes every deferred pose at or above this transform that is still to be written.
    void Settle() const {
        if (deferredAbove_) SettleChain();
    }

private:
    void SettleChain() const;
    // The inverse of the world matrix, kept until the world matrix changes: parents are
    // asked to turn world points into local ones far more often than they move.
    const glm::mat4& inverseWorld() const;
    void RefreshDeferredAbove();
    void LocalChanged();
    void MarkDirty();
    void MarkSubtreeDirty();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    mutable glm::mat4 world_{1.f};
    mutable bool dirty_ = true;
    mutable glm::mat4 inverseWorld_{1.f};
    mutable bool inverseDirty_ = true;
    // Changes to this transform's own local pose, and reparenting.
    uint64_t localVersion_ = 0;
    std::shared_ptr<DeferredPose> deferredPose_;
    // This transform or an ancestor has a deferred pose: reads must settle it first.
    bool deferredAbove_ = false;
};

// Rotation that turns +z to forward with y close to up (identity for a zero forward).
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Euler angles in degrees, applied z, then x, then y.
glm::quat EulerDegrees(const glm::vec3& degrees);
glm::vec3 ToEulerDegrees(const glm::quat& q);

}  // namespace tw
