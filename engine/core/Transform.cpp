#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>

namespace tw {

// Builds the rotation that turns +z to forward and +y as near to up as it can. A forward of almost
// no length gives the identity.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forward / len;
    // Looking straight up with up (0,1,0), the cross product vanishes; f.y is 1, not below 0.9, so
    // (1,0,0) takes over.
    glm::vec3 u = up;
    // Pick another up when forward is parallel to it.
    if (glm::length(glm::cross(u, f)) < 1e-6f)
        u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 r = glm::normalize(glm::cross(u, f));
    glm::vec3 realUp = glm::cross(f, r);
    glm::mat3 m(r, realUp, f);  // columns: where +x, +y, +z go
    return glm::normalize(glm::quat_cast(m));
}

glm::quat EulerDegrees(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    // Applied z first, then x, then y (so yaw is outermost).
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
    // Inverse of EulerDegrees (y * x * z order).
    glm::mat3 m = glm::mat3_cast(q);
    // glm indexes column first, so this is the y part of the z axis, which equals minus the sine
    // of x in the y * x * z order.
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin would give NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch, y and z turn about the same axis and cannot be told apart, so
        // y takes the whole turn: (90, 30, 10) comes back as (90, 20, 0), the same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Negative angles move up by a full turn, so -90 is returned as 270.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0.f) deg[i] += 360.f;
    return deg;
}

// A dirty transform's whole subtree is dirty too: a transform computes its world matrix
// only after its parent's (cleaning the ancestors first), so no descendant of a dirty
// transform can be clean. Marking can stop there, which matters for skeletons, whose
// bones are set one after another every frame.
void Transform::MarkDirty() {
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::MarkSubtreeDirty() {
    dirty_ = true;
    for (Transform* c : children_) c->MarkSubtreeDirty();
}

void Transform::LocalChanged() {
    ++localVersion_;
    MarkDirty();
}

void Transform::SettleChain() const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t->deferredPose_) t->deferredPose_->Settle();
}

void Transform::SetDeferredPose(std::shared_ptr<DeferredPose> pose) {
    Settle();
    deferredPose_ = std::move(pose);
    RefreshDeferredAbove();
}

void Transform::RefreshDeferredAbove() {
    const bool above = deferredPose_ || (parent_ && parent_->deferredAbove_);
    if (above == deferredAbove_) return;
    deferredAbove_ = above;
    for (Transform* c : children_) c->RefreshDeferredAbove();
}

uint64_t Transform::version() const {
    Settle();
    // Any change above this transform moves it too; the sum grows with each of them.
    uint64_t v = localVersion_;
    for (const Transform* p = parent_; p; p = p->parent_) v += p->localVersion_;
    return v;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    // A pose still to be written would land on top of this value.
    Settle();
    localPosition_ = p;
    LocalChanged();
}
void Transform::SetLocalRotation(const glm::quat& r) {
    Settle();
    localRotation_ = glm::normalize(r);
    LocalChanged();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    Settle();
    localScale_ = s;
    LocalChanged();
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerDegrees(degrees));
}
glm::vec3 Transform::localEulerAngles() const {
    Settle();
    return ToEulerDegrees(localRotation_);
}

const glm::mat4& Transform::localToWorldMatrix() const {
    Settle();
    if (dirty_) {
        // translate * rotate * scale, and the parent's matrix times that, written out for
        // what they are: affine matrices, whose bottom row is 0 0 0 1. The products left
        // out are the ones with those zeros, so the values are the same as the full ones.
        const glm::mat3 r = glm::mat3_cast(localRotation_);
        glm::mat4 local(1.f);
        for (int c = 0; c < 3; ++c) local[c] = glm::vec4(r[c] * localScale_[c], 0.f);
        local[3] = glm::vec4(localPosition_, 1.f);
        if (parent_) {
            const glm::mat4& p = parent_->localToWorldMatrix();
            for (int c = 0; c < 3; ++c)
                world_[c] = p[0] * local[c][0] + p[1] * local[c][1] + p[2] * local[c][2];
            world_[3] = p[0] * local[3][0] + p[1] * local[3][1] + p[2] * local[3][2] + p[3];
        } else {
            world_ = local;
        }
        dirty_ = false;
        inverseDirty_ = true;
    }
    return world_;
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorldMatrix()[3]);
}

glm::quat Transform::rotation() const {
    Settle();
    glm::quat r = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) r = p->localRotation_ * r;
    return r;
}

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const glm::vec3& p) {
    if (parent_)
        SetLocalPosition(parent_->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const glm::quat& r) {
    // World rotation is parent times local, so the parent's part is taken off on the left: yaw 120
    // under a parent at yaw 90 becomes local yaw 30.
    if (parent_)
        SetLocalRotation(glm::inverse(parent_->rotation()) * r);
    else
        SetLocalRotation(r);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerDegrees(degrees));
}
glm::vec3 Transform::eulerAngles() const {
    return ToEulerDegrees(rotation());
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    glm::vec3 dir = worldTarget - position();
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.f));
}

const glm::mat4& Transform::inverseWorld() const {
    const glm::mat4& world = localToWorldMatrix();
    if (inverseDirty_) {
        inverseWorld_ = glm::inverse(world);
        inverseDirty_ = false;
    }
    return inverseWorld_;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(inverseWorld() * glm::vec4(p, 1.f));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    Settle();
    if (newParent) newParent->Settle();
    // Refuse cycles: a transform cannot go below itself.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    const uint64_t oldVersion = version();

    GameObject& go = *owner_;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (go.scene_) {
        go.scene_->RemoveRoot(&go);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        Scene* target = parent_->owner_->scene_;
        if (target != go.scene_) World::Get().MoveToScene(&go, target);
    } else {
        Scene* s = go.scene_ ? go.scene_ : World::Get().activeScene();
        go.scene_ = s;
        if (s) s->roots_.push_back(&go);
    }
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            glm::vec3 ps = parent_->lossyScale();
            localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                    ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // The new parent's chain may count lower than the old one: the version must still
    // move forward, past every value it had.
    const uint64_t newVersion = version();
    localVersion_ += (newVersion > oldVersion ? 0 : oldVersion - newVersion) + 1;
    // The new parent may be dirty above a clean subtree: mark all of it.
    MarkSubtreeDirty();
    RefreshDeferredAbove();
    go.RefreshActiveInHierarchy(parent_ ? parent_->owner_->activeInHierarchy() : true);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (parent_) {
        list = &parent_->children_;
    } else if (owner_->scene_) {
        for (GameObject* g : owner_->scene_->rootObjects()) roots.push_back(&g->transform());
        list = &roots;
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

// The transform is taken out before the index is clamped, so the index is its final place: moving
// A to 1 in A, B, C leaves B, C and then gives B, A, C.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        if (!owner_->scene_) return;
        auto& roots = owner_->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, owner_);
        return;
    }
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // Far larger than a real sibling list, so the clamp turns it into the end position.
    SetSiblingIndex(1 << 30);
}

// Follows child names separated by slashes, as in "arm/hand"; an empty path gives this transform.
// The first child with a matching name is taken without going back, so a second "arm" is not tried
// when the first has no "hand".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

}  // namespace tw
