/*
 * Turns an effect configuration into a running effect: finds the template, takes an instance from
 * the pool, sets up its EffectUnit and plays the sound. The other PlayVFX overloads go through the
 * one that takes a parent. From then on the EffectUnit returns the instance to the pool.
 */
#include "presentation/EffectHelper.h"

#include "battle/Battlefield.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "flow/AssetLoader.h"
#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"
#include "presentation/EffectUnit.h"
#include "util/PoolHelper.h"
#include "util/Poolable.h"

#include <glm/gtx/norm.hpp>

#include <vector>

void EffectHelper::RuntimeSetup() {
    // Dropping the stored configuration makes Config read the live one. The result is not stored
    // here, so a later game manager's configuration is found without another set-up.
    _config = nullptr;
    if (!Config()) tw::LogError("EffectHelper.RuntimeSetup: no effects configuration");
}

const EffectsConfig* EffectHelper::Config() {
    if (_config) return _config;
    GameManager* gm = GameManager::Ins();
    const GameConfig* config = gm ? gm->Config() : nullptr;
    return config ? config->EffectsConfig() : nullptr;
}

tw::Transform* EffectHelper::EffectsHolder() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Battlefield() ? gm->Battlefield()->EffectsHolder() : nullptr;
}

std::shared_ptr<tw::ObjectTemplate> EffectHelper::TemplateOf(const EffectUnitConfig& unitConfig) {
    const tw::AssetRef& ref = unitConfig.Prefab();
    if (ref.empty()) {
        tw::LogError("Effect configuration names no template");
        return nullptr;
    }
    GameManager* gm = GameManager::Ins();
    // The loader's copy comes first; when it has none, the template is loaded on the spot below.
    if (gm && gm->Wingman())
        if (auto tmpl = gm->Wingman()->assetLoader()->GetInstantAsset(ref)) return tmpl;
    std::vector<tw::SerialError> errors;
    std::shared_ptr<tw::ObjectTemplate> tmpl = tw::Assets::LoadTemplate(ref, &errors);
    if (!tmpl) {
        std::string why = errors.empty() ? "cannot be loaded" : errors.front().ToString();
        tw::LogError("Effect template {0} is missing: {1}", ref.path, why);
    }
    return tmpl;
}

EffectUnit* EffectHelper::PlayVFX(const EffectUnitConfig& unitConfig, glm::vec3 source) {
    return PlayVFX(unitConfig, EffectsHolder(), source);
}

EffectUnit* EffectHelper::PlayVFX(const EffectUnitConfig& unitConfig, glm::vec3 source,
                                  glm::vec3 forward) {
    EffectUnit* unit = PlayVFX(unitConfig, EffectsHolder(), source);
    // A direction this short has no usable heading, so the effect keeps its rotation. The limit
    // applies to the squared length: lengths up to about 0.0001 count as zero.
    if (unit && glm::length2(forward) > 1e-8f) {
        // Turning must come after Setup, which puts the first rotation back on a reused instance.
        tw::Transform& t = unit->transform();
        // The up vector must not be parallel to forward. Within about 2.6 degrees of vertical, Z
        // replaces Y: forward (0, -5, 0) normalizes to y = -1, so up is (0, 0, 1).
        glm::vec3 up =
            std::abs(glm::normalize(forward).y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        t.LookAt(t.position() + forward, up);
    }
    return unit;
}

EffectUnit* EffectHelper::PlayVFX(const EffectUnitConfig& unitConfig, tw::Transform* parent,
                                  glm::vec3 source) {
    std::shared_ptr<tw::ObjectTemplate> tmpl = TemplateOf(unitConfig);
    if (!tmpl) return nullptr;
    tw::GameObject* instance = Orvel::Util::Poolable::TryGetPoolable(tmpl);
    if (!instance) return nullptr;
    if (!EffectUnit::FindParticleSystem(*instance)) {
        // A one-shot effect without particles would never come back to its pool.
        tw::LogError("Effect template {0} has no particle system", unitConfig.Prefab().path);
        Orvel::Util::PoolHelper::TryPool(instance);
        return nullptr;
    }
    // A reused instance still carries its EffectUnit, with the stopped callback and first scale
    // already recorded, so one is added only when absent.
    EffectUnit* unit = instance->GetComponent<EffectUnit>();
    if (!unit) unit = instance->AddComponent<EffectUnit>();
    unit->Setup(unitConfig.Type(), parent, source + glm::vec3(0.f, 1.f, 0.f) * kLift);
    GameManager* gm = GameManager::Ins();
    // Without an audio service the effect still plays, silently.
    if (gm && gm->Wingman() && gm->Wingman()->AudioService())
        gm->Wingman()->AudioService()->PlaySound(unitConfig.Sound());
    return unit;
}
