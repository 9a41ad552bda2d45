#include "presentation/EffectUnit.h"

#include "engine/core/ComponentRegistry.h"

void EffectUnit::Setup(EffectType type, tw::Transform*, glm::vec3) { _effectType = type; }
void EffectUnit::OnParticleSystemStopped() {}
void EffectUnit::StopLoopEffect() {}

TW_COMPONENT(EffectUnit)
