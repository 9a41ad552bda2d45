// A physics body for the object's first collider. Dynamic bodies are moved by the
// simulation and write their object's transform after each step; kinematic ones follow
// the transform (code or a navigation agent moves them) and push dynamic bodies aside.
// Handing over to and from a navigation agent: make the body dynamic while the agent is
// disabled, kinematic again before the agent is re-enabled (it warps to where the body
// came to rest).
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace tw {

class Collider;

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }
    void SetMass(float kilograms);
    // Linear damping per second (0: none); the velocity loses about drag x v per second.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Mass-normalised kinetic energy (0.5 v^2 + 0.5 w^2, per kilogram) under which the
    // body falls asleep after resting for a short while.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float energy);
    bool IsSleeping() const;
    void WakeUp();
    // Freezes rotation (upright characters).
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& radiansPerSecond);
    // Applied at the centre of mass. Force and Acceleration act over the next step;
    // Impulse (N s) and VelocityChange (m/s) at once. Ignored while kinematic.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // The body's position (the object's origin) as the simulation sees it.
    glm::vec3 position() const;

    Collider* collider() const { return collider_; }

    void Serialize(Archive& ar) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Physics internals: (re)configures the collider's body from the settings.
    void ApplyToBody();
    // Called by a collider that enables or disables under this body.
    void OnColliderChanged(Collider* collider);
    bool simulated() const;  // dynamic and in the world

private:
    Collider* FindCollider() const;
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float sleepThreshold_ = 0.005f;
    bool freezeRotation_ = false;
    Collider* collider_ = nullptr;
    int sleepyFrames_ = 0;
    friend class PhysicsWorld;
    friend class Collider;
};

}  // namespace tw
