// Plays a configured visual effect from the object pool, with its sound.
//
// The template is taken from the asset loader when a battle loaded it; otherwise it is
// loaded at once, so the first fire of a battle still shows. A template that cannot be
// loaded, or has no particle system, is logged with its file and gives null.
#pragma once

#include <glm/glm.hpp>

#include <memory>

class EffectsConfig;
class EffectUnit;
class EffectUnitConfig;
namespace tw {
class ObjectTemplate;
class Transform;
}  // namespace tw

class EffectHelper {
public:
    // Takes the effects configuration of the game configuration.
    static void RuntimeSetup();
    // A configuration given here (tests, tools) is used instead of the game's.
    static void RuntimeSetup(const EffectsConfig* config) { _config = config; }
    // The given configuration, else the live game configuration's: never one that went
    // away with an earlier game manager.
    static const EffectsConfig* Config();

    // Under the battlefield's effects holder (none outside a battle).
    static EffectUnit* PlayVFX(const EffectUnitConfig& unitConfig, glm::vec3 source);
    // Also turned to face forward.
    static EffectUnit* PlayVFX(const EffectUnitConfig& unitConfig, glm::vec3 source,
                               glm::vec3 forward);
    static EffectUnit* PlayVFX(const EffectUnitConfig& unitConfig, tw::Transform* parent,
                               glm::vec3 source);

    // Lifted this far above the source (world units) so ground effects do not flicker
    // through the ground.
    static constexpr float kLift = 0.01f;

private:
    static std::shared_ptr<tw::ObjectTemplate> TemplateOf(const EffectUnitConfig& unitConfig);
    static tw::Transform* EffectsHolder();

    static inline const EffectsConfig* _config = nullptr;
};
