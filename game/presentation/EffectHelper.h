// Plays a configured visual effect from the object pool, with its sound.
#pragma once

#include <glm/glm.hpp>

class EffectsConfig;
class EffectUnit;
class EffectUnitConfig;
namespace tw {
class Transform;
}

class EffectHelper {
public:
    // Takes the effects configuration of the game configuration.
    static void RuntimeSetup();
    static void RuntimeSetup(const EffectsConfig* config) { _config = config; }
    static const EffectsConfig* Config() { return _config; }

    // Under the battlefield's effects holder. Null (logged) when the template is not loaded
    // or has no particle system.
    static EffectUnit* PlayVFX(const EffectUnitConfig& unitConfig, glm::vec3 source);
    static EffectUnit* PlayVFX(const EffectUnitConfig& unitConfig, glm::vec3 source, glm::vec3 forward);
    static EffectUnit* PlayVFX(const EffectUnitConfig& unitConfig, tw::Transform* parent,
                               glm::vec3 source);

private:
    static inline const EffectsConfig* _config = nullptr;
};
