// Collision shapes on scene objects. A collider's layer is its object's layer; its pose
// follows the object's transform (static and kinematic colliders are moved to the
// transform before each step; a dynamic Rigidbody writes the transform instead).
// Scale: the object's lossy scale at enable time is applied to the shape; call
// RefreshShape() after rescaling an enabled collider.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <vector>

class btCollisionShape;
class btRigidBody;
class btTriangleIndexVertexArray;

namespace tw {

class Collider;
class Rigidbody;

// Implemented by components that want to hear about triggers touching: on the trigger's
// object (other = what entered) and on the entering collider's object (other = the trigger).
class ITriggerListener {
public:
    virtual ~ITriggerListener() = default;
    virtual void OnTriggerEnter(Collider& other) = 0;
};

// Axis-aligned world box.
struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const glm::vec3& p) const {
        return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
    }
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Ground the navigation mesh is built on (steep faces are dropped by slope). Solid
    // colliders that are not walkable and carry no Rigidbody are obstacles to it.
    bool walkable() const { return walkable_; }
    void SetWalkable(bool walkable) { walkable_ = walkable; }
    // Found by ray casts, sphere casts and overlap queries only: it touches no other
    // collider and no trigger hears of it (tap targets lying where troops stand would
    // otherwise cost a contact test with every troop in them, every step).
    bool queryOnly() const { return queryOnly_; }
    void SetQueryOnly(bool queryOnly);
    // Offset of the shape from the object's origin, in the object's local space.
    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& c);
    float friction() const { return friction_; }
    float restitution() const { return restitution_; }

    // World box of the shape; empty box at the object when the collider is disabled.
    Bounds bounds() const;
    // In the physics world now (enabled, object active).
    bool inWorld() const { return inWorld_; }

    // Extra trigger-enter callback, besides ITriggerListener components.
    std::function<void(Collider& other)> onTriggerEnter;

    // Rebuilds the shape from the current settings and scale.
    void RefreshShape();

    // World-space triangles of the shape (navigation mesh input).
    virtual void AppendTriangles(std::vector<glm::vec3>& vertices,
                                 std::vector<int>& indices) const = 0;

    void Serialize(Archive& ar) override;
    void OnEnable() override;
    void OnDisable() override;

    // Physics internals.
    btRigidBody* body() const { return body_.get(); }
    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    void SyncFromTransform(bool force);
    uint64_t syncedVersion() const { return syncedVersion_; }
    void SetSyncedVersion(uint64_t v) { syncedVersion_ = v; }
    // The body's world transform of the object pose (adds the centre offset).
    glm::mat4 ShapeWorldMatrix() const;

protected:
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) = 0;
    void SerializeBase(Archive& ar);
    void AddToWorld();
    void RemoveFromWorld();

private:
    friend class Rigidbody;
    friend class PhysicsWorld;
    // Static, kinematic or dynamic, from the attached body; re-inserts into the world.
    void ConfigureBody();
    void Rebuild();

    bool isTrigger_ = false;
    bool walkable_ = false;
    bool queryOnly_ = false;
    glm::vec3 center_{0.f};
    float friction_ = 0.6f;
    float restitution_ = 0.f;

    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btRigidBody> body_;
    Rigidbody* rigidbody_ = nullptr;
    bool inWorld_ = false;
    int filterLayer_ = -1;  // layer the broadphase filter was set for
    uint64_t syncedVersion_ = ~0ull;
};

class BoxCollider : public Collider {
public:
    ~BoxCollider() override;
    glm::vec3 size() const { return size_; }
    void SetSize(const glm::vec3& s);
    void AppendTriangles(std::vector<glm::vec3>& vertices,
                         std::vector<int>& indices) const override;
    void Serialize(Archive& ar) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) override;

private:
    glm::vec3 size_{1.f};
};

class SphereCollider : public Collider {
public:
    ~SphereCollider() override;
    float radius() const { return radius_; }
    void SetRadius(float r);
    void AppendTriangles(std::vector<glm::vec3>& vertices,
                         std::vector<int>& indices) const override;
    void Serialize(Archive& ar) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) override;

private:
    float radius_ = 0.5f;
};

// Upright capsule (along the object's y axis); height includes both caps.
class CapsuleCollider : public Collider {
public:
    ~CapsuleCollider() override;
    float radius() const { return radius_; }
    float height() const { return height_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void AppendTriangles(std::vector<glm::vec3>& vertices,
                         std::vector<int>& indices) const override;
    void Serialize(Archive& ar) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
};

// Static triangle mesh (terrain). Vertices in the object's local space; three indices per
// triangle. Not usable as a dynamic body.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    // False (with a logged error, mesh unchanged) when an index is out of range or the
    // index count is not a multiple of 3.
    bool SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices);
    void AppendTriangles(std::vector<glm::vec3>& vertices,
                         std::vector<int>& indices) const override;
    void Serialize(Archive& ar) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) override;

private:
    static bool Valid(const std::vector<glm::vec3>& v, const std::vector<int>& i);
    std::vector<glm::vec3> vertices_;
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshData_;
};

}  // namespace tw
