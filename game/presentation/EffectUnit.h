// Added to a pooled effect instance: a one-shot effect goes back to its pool when its
// particles stop; a looping one stays until its owner stops it.
#pragma once

#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace tw {
class ParticleSystem;
class Transform;
}  // namespace tw

class EffectUnit : public tw::Component {
public:
    void Setup(EffectType type, tw::Transform* parent, glm::vec3 position);
    // The particle system's stop report.
    void OnParticleSystemStopped();
    void StopLoopEffect();

    EffectType effectType() const { return _effectType; }
    tw::ParticleSystem* particleSystem() const { return _particleSystem; }

private:
    tw::ParticleSystem* _particleSystem = nullptr;
    EffectType _effectType = EffectType::Once;
    bool hasSetupOnce = false;
    glm::vec3 baseScale{1.f};
    bool hasCallbackCalledOnce = false;
};
