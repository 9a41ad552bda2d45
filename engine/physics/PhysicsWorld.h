// The Bullet world every enabled collider lives in. Created on first use; steps from
// World's FixedUpdate phase (one Bullet step of Time::fixedDeltaTime() per fixed step).
#pragma once

#include "engine/physics/Physics.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace tw {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    ~PhysicsWorld();

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

    // Advances the simulation by one step of the given game seconds. Normally called by
    // the frame loop; tests and tools may call it directly.
    void Step(float seconds);

    // First hit along the ray within maxDistance, on the layers of layerMask.
    // A zero direction or a negative distance hits nothing.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 uint32_t layerMask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Collide) const;
    // A sphere swept from origin along direction; colliders already overlapping the
    // sphere at the origin are not reported.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                    float maxDistance, uint32_t layerMask, RaycastHit& hit,
                    QueryTriggers triggers = QueryTriggers::Collide) const;
    // Colliders whose shape overlaps the sphere.
    void OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                       std::vector<Collider*>& out,
                       QueryTriggers triggers = QueryTriggers::Collide) const;

    size_t colliderCount() const { return colliders_.size(); }
    // Steps taken since start (tests).
    int64_t stepCount() const { return stepCount_; }

    // Internal, used by colliders and bodies.
    btDiscreteDynamicsWorld& bullet() { return *dynamics_; }
    void Add(Collider* c);
    void Remove(Collider* c);
    // Group and mask for a layer, from the collision matrix.
    static void FilterFor(int layer, int& group, int& mask);
    // Reapplies the collision matrix to every collider (after a matrix change).
    void RefreshFilters();

private:
    PhysicsWorld();
    void SyncTransforms();
    void WriteBackBodies();
    void ReportTriggers();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    btDiscreteDynamicsWorld* dynamics_ = nullptr;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> syncScratch_;
    std::set<std::pair<const Collider*, const Collider*>> touching_;
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    int64_t stepCount_ = 0;
    int callbackId_ = 0;
};

}  // namespace tw
