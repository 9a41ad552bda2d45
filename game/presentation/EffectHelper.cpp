#include "presentation/EffectHelper.h"

void EffectHelper::RuntimeSetup() {}
EffectUnit* EffectHelper::PlayVFX(const EffectUnitConfig&, glm::vec3) { return nullptr; }
EffectUnit* EffectHelper::PlayVFX(const EffectUnitConfig&, glm::vec3, glm::vec3) { return nullptr; }
EffectUnit* EffectHelper::PlayVFX(const EffectUnitConfig&, tw::Transform*, glm::vec3) { return nullptr; }
