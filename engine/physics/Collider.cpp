/*
 * Gives a game object a Bullet body and shape while its collider is enabled, and can also append
 * the same solid as plain triangles, for uses such as the navigation mesh. AddToWorld and
 * RemoveFromWorld build and drop the body. Changes of size or trigger state go through Rebuild,
 * which does both and carries the velocities over, while SyncFromTransform copies the object's
 * pose to the body. Each shape class works the object's scale into its own dimensions twice, in
 * CreateShape and in AppendTriangles, so a change to one needs the same change in the other.
 */
#include "engine/physics/Collider.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>

TW_COMPONENT_NAMED(tw::BoxCollider, "BoxCollider")
TW_COMPONENT_NAMED(tw::SphereCollider, "SphereCollider")
TW_COMPONENT_NAMED(tw::CapsuleCollider, "CapsuleCollider")
TW_COMPONENT_NAMED(tw::MeshCollider, "MeshCollider")

namespace tw {

using bt::ToBt;
using bt::ToGlm;

Collider::Collider() = default;

// Members of a derived class are already gone when this runs, so a collider whose shape points
// into its own data has to leave the world in its own destructor, as MeshCollider does.
Collider::~Collider() {
    if (inWorld_) RemoveFromWorld();
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    Rebuild();
}

void Collider::SetQueryOnly(bool queryOnly) {
    if (queryOnly == queryOnly_) return;
    queryOnly_ = queryOnly;
    // Pairs are decided when boxes first overlap: re-inserting decides them again.
    Rebuild();
}

void Collider::SetCenter(const glm::vec3& c) {
    center_ = c;
    // The centre affects only the body's pose, not the shape, so no rebuild is needed. The sync is
    // forced because the transform's version has not changed.
    if (inWorld_) SyncFromTransform(true);
}

// The pose of the shape's centre without any scale in the basis; callers pass dimensions that are
// already scaled. It must match the origin worked out in SyncFromTransform.
glm::mat4 Collider::ShapeWorldMatrix() const {
    const Transform& t = transform();
    glm::mat4 m = glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::translate(m, center_ * t.lossyScale());
}

Bounds Collider::bounds() const {
    Bounds b;
    if (!inWorld_ || !body_) {
        // Out of the world there is no shape to measure: the result is a box of zero size at the
        // object's position, without the centre offset.
        b.min = b.max = transform().position();
        return b;
    }
    btVector3 mn, mx;
    shape_->getAabb(body_->getWorldTransform(), mn, mx);
    b.min = ToGlm(mn);
    b.max = ToGlm(mx);
    return b;
}

void Collider::SerializeBase(Archive& ar) {
    ar.Field("isTrigger", isTrigger_);
    ar.Field("walkable", walkable_);
    ar.Field("queryOnly", queryOnly_);
    ar.Field("center", center_);
    ar.Field("friction", friction_, 0.f, 10.f);
    ar.Field("restitution", restitution_, 0.f, 1.f);
}

void Collider::Serialize(Archive& ar) {
    SerializeBase(ar);
}

void Collider::OnEnable() {
    AddToWorld();
}
void Collider::OnDisable() {
    RemoveFromWorld();
}

void Collider::RefreshShape() {
    Rebuild();
}

// The order matters. The pose is set before ConfigureBody, which derives the world inertia from
// it, and both come before the world receives the body. inWorld_ turns true last, so the sync in
// here does not try to refresh the box of a body the world does not hold yet.
void Collider::AddToWorld() {
    if (inWorld_) return;
    shape_ = CreateShape(transform().lossyScale());
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape_.get());
    info.m_friction = friction_;
    info.m_restitution = restitution_;
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    if (!rigidbody_) {
        // Takes the object's Rigidbody only if it is active and no other collider has claimed it.
        // A collider left without one is configured as static.
        if (auto* rb = gameObject().GetComponent<Rigidbody>();
            rb && rb->isActiveAndEnabled() && !rb->collider())
            rigidbody_ = rb;
    }
    if (rigidbody_) rigidbody_->collider_ = this;
    SyncFromTransform(true);
    ConfigureBody();
    PhysicsWorld::Get().Add(this);
    inWorld_ = true;
}

void Collider::RemoveFromWorld() {
    if (!inWorld_) return;
    PhysicsWorld::Get().Remove(this);
    inWorld_ = false;
    // The Rigidbody may point to another collider by now; only a link to this one is cleared.
    if (rigidbody_ && rigidbody_->collider_ == this) rigidbody_->collider_ = nullptr;
    rigidbody_ = nullptr;
    // The body holds a plain pointer to the shape, so it goes first.
    body_.reset();
    shape_.reset();
}

// Does nothing out of the world, where the next AddToWorld reads the new settings anyway.
void Collider::Rebuild() {
    if (!inWorld_) return;
    // RemoveFromWorld clears rigidbody_ and the new body starts at rest, so the link and both
    // velocities are kept here and put back afterwards.
    Rigidbody* rb = rigidbody_;
    glm::vec3 v{0.f}, w{0.f};
    if (body_) {
        v = ToGlm(body_->getLinearVelocity());
        w = ToGlm(body_->getAngularVelocity());
    }
    RemoveFromWorld();
    rigidbody_ = rb;
    AddToWorld();
    if (rigidbody_ && !rigidbody_->isKinematic()) {
        body_->setLinearVelocity(ToBt(v));
        body_->setAngularVelocity(ToBt(w));
    }
}

// Sets the body up as one of three kinds: static without a Rigidbody, kinematic with a kinematic
// one (or for a mesh), dynamic otherwise. The three flags are cleared first so that nothing
// remains from an earlier configuration.
void Collider::ConfigureBody() {
    btRigidBody& b = *body_;
    int flags = b.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Bullet still finds the contacts of a trigger but does not push anything apart.
    if (isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    Rigidbody* rb = rigidbody_;
    bool dynamic = rb && !rb->isKinematic();
    if (dynamic && dynamic_cast<MeshCollider*>(this)) {
        LogError("MeshCollider of '{0}' cannot be moved by a dynamic Rigidbody; it stays kinematic",
                 gameObject().name());
        dynamic = false;
    }
    if (!rb) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        b.setMassProps(0.f, btVector3(0, 0, 0));
        b.setCollisionFlags(flags);
    } else if (!dynamic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.setMassProps(0.f, btVector3(0, 0, 0));
        // Has to follow setMassProps: a mass of 0 makes Bullet set the static flag, and this call
        // overwrites it with the kinematic one alone.
        b.setCollisionFlags(flags);
        b.setActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        shape_->calculateLocalInertia(rb->mass(), inertia);
        b.setMassProps(rb->mass(), inertia);
        // Drag as an exponential decay per second: v(t) = v0 * exp(-drag * t).
        b.setDamping(1.f - std::exp(-rb->drag()), 1.f - std::exp(-rb->angularDrag()));
        // The threshold is kinetic energy per unit of mass, v * v / 2, while Bullet wants a speed:
        // 0.005 gives sqrt(0.01) = 0.1. The same number serves as the angular limit.
        const float wake = std::sqrt(2.f * std::max(rb->sleepThreshold(), 0.f));
        b.setSleepingThresholds(wake, wake);
        b.setAngularFactor(rb->freezeRotation() ? 0.f : 1.f);
        // Without rolling resistance a pushed ball never comes to rest.
        b.setRollingFriction(0.02f);
        b.setSpinningFriction(0.02f);
        int bflags = b.getFlags();
        if (rb->useGravity())
            bflags &= ~BT_DISABLE_WORLD_GRAVITY;
        else
            bflags |= BT_DISABLE_WORLD_GRAVITY;
        // The flag keeps Bullet from putting the world's gravity on this body when it is added.
        // setGravity below multiplies by the mass, so it needs setMassProps to have run.
        b.setFlags(bflags);
        b.setGravity(rb->useGravity() ? ToBt(PhysicsWorld::Get().gravity()) : btVector3(0, 0, 0));
        b.updateInertiaTensor();
        // Forced, because a plain setActivationState cannot leave DISABLE_DEACTIVATION, which the
        // kinematic branch sets.
        b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
}

namespace {

// Compares bits, not values, so 0 and -0 count as different and merely cost an update. Only three
// numbers of each vector are compared, since the fourth is padding.
bool SameBits(const btTransform& a, const btTransform& b) {
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(&ra[i][0], &rb[i][0], 3 * sizeof(btScalar)) != 0) return false;
    return std::memcmp(&a.getOrigin()[0], &b.getOrigin()[0], 3 * sizeof(btScalar)) == 0;
}

}  // namespace

// Without force, an unchanged transform version ends the call early. Force is for changes the
// version does not show, such as a new centre or a new body.
void Collider::SyncFromTransform(bool force) {
    if (!body_) return;
    const uint64_t v = transform().version();
    if (!force && v == syncedVersion_) return;
    syncedVersion_ = v;
    // The rotation walks the parents: once is enough. Scale stays out of the basis (shapes
    // carry it themselves); it only moves the centre.
    const Transform& tr = transform();
    const glm::quat rotation = tr.rotation();
    // The offset is scaled, then rotated: centre (0, 1, 0) at scale 2 on an unrotated object at
    // (5, 0, 0) gives (5, 2, 0).
    const glm::vec3 origin = tr.position() + rotation * (center_ * tr.lossyScale());
    const btTransform t(ToBt(rotation), ToBt(origin));
    // A body-less collider told it moved when it did not (agents write their position
    // every frame, standing or not) has nothing to tell Bullet: once active, such an
    // object stays active, and Bullet refreshes its box with the step anyway.
    if (!force && inWorld_ && !rigidbody_ && body_->getActivationState() == ACTIVE_TAG &&
        SameBits(t, body_->getWorldTransform()) &&
        SameBits(t, body_->getInterpolationWorldTransform()))
        return;
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    if (inWorld_) {
        // The argument forces it: without it Bullet ignores the call for static and kinematic
        // objects.
        body_->activate(true);
        // Before a step the step itself refreshes the box of every active object; a move
        // made at any other time must show in queries at once.
        if (force) PhysicsWorld::Get().bullet().updateSingleAabb(body_.get());
    }
}

// ---- shapes ----

namespace {

// A convex hull's triangles with outward faces, from its corner points and face index lists.
void AppendBox(const glm::mat4& m, const glm::vec3& half, std::vector<glm::vec3>& verts,
               std::vector<int>& idx) {
    const int base = static_cast<int>(verts.size());
    // The bits of i choose the sides: 1 is +x, 2 is +y, 4 is +z, so corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                    (i & 4) ? half.z : -half.z);
        verts.push_back(glm::vec3(m * glm::vec4(p, 1.f)));
    }
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const glm::vec3 c = glm::vec3(m * glm::vec4(0, 0, 0, 1));
    for (auto& f : faces) {
        int q[4] = {base + f[0], base + f[1], base + f[2], base + f[3]};
        glm::vec3 n = glm::cross(verts[q[1]] - verts[q[0]], verts[q[2]] - verts[q[0]]);
        glm::vec3 out = (verts[q[0]] + verts[q[2]]) * 0.5f - c;
        // Swapping the second and fourth corners reverses the winding. Face {0, 2, 6, 4} lies at
        // -x but its normal comes out along +x, so it becomes 0, 4, 6, 2. Testing each face also
        // keeps them outward under a mirroring matrix.
        if (glm::dot(n, out) < 0.f) std::swap(q[1], q[3]);
        idx.insert(idx.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
}

// A vertical prism approximating a round shape for the navigation mesh.
void AppendPrism(const glm::mat4& m, float radius, float halfHeight, std::vector<glm::vec3>& verts,
                 std::vector<int>& idx) {
    constexpr int kSides = 8;
    const int base = static_cast<int>(verts.size());
    for (int i = 0; i < kSides; ++i) {
        // Each side adds a bottom corner at base + 2i and a top one right after it. The corners
        // lie on the circle, so the middle of a side is only about 0.92 of the radius out.
        float a = 6.2831853f * static_cast<float>(i) / kSides;
        for (float y : {-halfHeight, halfHeight})
            verts.push_back(
                glm::vec3(m * glm::vec4(radius * std::cos(a), y, radius * std::sin(a), 1.f)));
    }
    for (int i = 0; i < kSides; ++i) {
        int j = (i + 1) % kSides;
        int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
        idx.insert(idx.end(), {b0, t0, t1, b0, t1, b1});
        // The caps are fans from corner 0; sides 0 and 7 touch that corner and would give empty
        // triangles. That leaves six triangles per cap.
        if (i > 0 && i < kSides - 1) {
            idx.insert(idx.end(), {base + 1, t1, t0});  // top
            idx.insert(idx.end(), {base, b0, b1});      // bottom
        }
    }
}

}  // namespace

BoxCollider::~BoxCollider() = default;
SphereCollider::~SphereCollider() = default;
CapsuleCollider::~CapsuleCollider() = default;

void BoxCollider::SetSize(const glm::vec3& s) {
    size_ = glm::max(s, glm::vec3(0.f));
    RefreshShape();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) {
    // Bullet takes half extents, and abs keeps them positive under a mirroring scale: size 2 at
    // scale -3 gives 3.
    return std::make_unique<btBoxShape>(ToBt(glm::abs(size_ * scale) * 0.5f));
}

void BoxCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& i) const {
    AppendBox(ShapeWorldMatrix(), glm::abs(size_ * transform().lossyScale()) * 0.5f, v, i);
}

void BoxCollider::Serialize(Archive& ar) {
    SerializeBase(ar);
    ar.Field("size", size_);
}

void SphereCollider::SetRadius(float r) {
    radius_ = std::max(r, 0.f);
    RefreshShape();
}

// A sphere cannot be stretched, so the largest axis decides: scale (1, -3, 2) triples the radius.
static float MaxAbs(const glm::vec3& s) {
    return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) {
    return std::make_unique<btSphereShape>(radius_ * MaxAbs(scale));
}

void SphereCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& i) const {
    float r = radius_ * MaxAbs(transform().lossyScale());
    AppendPrism(ShapeWorldMatrix(), r, r, v, i);
}

void SphereCollider::Serialize(Archive& ar) {
    SerializeBase(ar);
    ar.Field("radius", radius_, 0.f, 1e6f);
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = std::max(r, 0.f);
    RefreshShape();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = std::max(h, 0.f);
    RefreshShape();
}

// height_ includes the caps. Radius 0.5 and height 2 leave a cylinder of 1; height 0.6 is less
// than the two caps, so the cylinder is 0 and the shape a sphere. AppendTriangles applies the same
// minimum of 2r.
std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) {
    float r = radius_ * std::max(std::abs(scale.x), std::abs(scale.z));
    float h = height_ * std::abs(scale.y);
    // Bullet's capsule height is the cylinder part between the caps.
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2.f * r, 0.f));
}

void CapsuleCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& i) const {
    glm::vec3 s = transform().lossyScale();
    float r = radius_ * std::max(std::abs(s.x), std::abs(s.z));
    float h = std::max(height_ * std::abs(s.y), 2.f * r);
    AppendPrism(ShapeWorldMatrix(), r, h * 0.5f, v, i);
}

void CapsuleCollider::Serialize(Archive& ar) {
    SerializeBase(ar);
    ar.Field("radius", radius_, 0.f, 1e6f);
    ar.Field("height", height_, 0.f, 1e6f);
}

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() {
    // The shape refers to the mesh data: drop it first.
    if (inWorld()) RemoveFromWorld();
}

// Empty lists pass. The sign is tested before the cast, which would turn a negative index into a
// huge one.
bool MeshCollider::Valid(const std::vector<glm::vec3>& v, const std::vector<int>& idx) {
    if (idx.size() % 3 != 0) return false;
    for (int i : idx)
        if (i < 0 || static_cast<size_t>(i) >= v.size()) return false;
    return true;
}

bool MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices) {
    if (!Valid(vertices, indices)) {
        LogError("MeshCollider of '{0}': indices must come in threes and name existing vertices",
                 gameObject().name());
        return false;
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    RefreshShape();
    return true;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale) {
    if (indices_.empty()) {
        // An empty mesh still needs a shape; it has no volume and hits nothing.
        return std::make_unique<btEmptyShape>();
    }
    // Bullet keeps pointers into vertices_ and indices_ instead of copying them, so both vectors
    // and meshData_ must stay in place as long as the shape exists.
    meshData_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), const_cast<int*>(indices_.data()),
        static_cast<int>(3 * sizeof(int)), static_cast<int>(vertices_.size()),
        const_cast<float*>(&vertices_[0].x), static_cast<int>(sizeof(glm::vec3)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true, true);
    shape->setLocalScaling(ToBt(scale));
    return shape;
}

void MeshCollider::AppendTriangles(std::vector<glm::vec3>& v, std::vector<int>& i) const {
    // Unlike the other shapes, the points are unscaled here, so the full local matrix applies the
    // scale, to the centre as well.
    const glm::mat4 m = glm::translate(transform().localToWorldMatrix(), center());
    const int base = static_cast<int>(v.size());
    for (auto& p : vertices_) v.push_back(glm::vec3(m * glm::vec4(p, 1.f)));
    // Indices count from the points already in v: with 8 there before, index 2 becomes 10.
    for (int k : indices_) i.push_back(base + k);
}

void MeshCollider::Serialize(Archive& ar) {
    SerializeBase(ar);
    if (ar.writing()) {
        ar.Field("vertices", vertices_);
        ar.Field("indices", indices_);
        return;
    }
    // Reading goes into copies, so that a mesh failing the check leaves the present one untouched.
    std::vector<glm::vec3> v = vertices_;
    std::vector<int> idx = indices_;
    ar.Field("vertices", v);
    ar.Field("indices", idx);
    if (!Valid(v, idx)) {
        ar.Error("mesh indices must come in threes and name existing vertices");
        return;
    }
    vertices_ = std::move(v);
    indices_ = std::move(idx);
}

}  // namespace tw
