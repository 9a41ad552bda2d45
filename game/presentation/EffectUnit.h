// Added to a pooled effect instance: a one-shot effect goes back to its pool when its
// particles stop; a looping one stays until its owner stops it.
#pragma once

#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tw {
class ParticleSystem;
class Transform;
}  // namespace tw

class EffectUnit : public tw::Component {
public:
    // Attaches to parent (none: a root of its scene), moves to position
    // (world) and plays every particle system of the instance from the start.
    void Setup(EffectType type, tw::Transform* parent, glm::vec3 position);
    // The particle system's stop report.
    void OnParticleSystemStopped();
    void StopLoopEffect();

    EffectType effectType() const { return _effectType; }
    tw::ParticleSystem* particleSystem() const { return _particleSystem; }
    bool setupOnce() const { return hasSetupOnce; }
    glm::vec3 firstScale() const { return baseScale; }
    // True from Setup until the instance went back to its pool.
    bool inUse() const { return _inUse; }

    // The instance's particle system: its own, else the first one below it.
    static tw::ParticleSystem* FindParticleSystem(tw::GameObject& instance);

private:
    void ReturnToPool();

    tw::ParticleSystem* _particleSystem = nullptr;
    EffectType _effectType = EffectType::Once;
    bool hasSetupOnce = false;
    glm::vec3 baseScale{1.f};
    glm::quat baseRotation{1.f, 0.f, 0.f, 0.f};
    bool hasCallbackCalledOnce = false;
    bool _inUse = false;
};
