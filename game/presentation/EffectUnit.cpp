#include "presentation/EffectUnit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "util/PoolHelper.h"

#include <vector>

tw::ParticleSystem* EffectUnit::FindParticleSystem(tw::GameObject& instance) {
    if (auto* own = instance.GetComponent<tw::ParticleSystem>()) return own;
    return instance.GetComponentInChildren<tw::ParticleSystem>(true);
}

void EffectUnit::Setup(EffectType type, tw::Transform* parent, glm::vec3 position) {
    _effectType = type;
    transform().SetParent(parent, true);
    transform().SetPosition(position);
    hasCallbackCalledOnce = false;
    _inUse = true;
    if (!hasSetupOnce) {
        _particleSystem = FindParticleSystem(gameObject());
        if (_particleSystem)
            _particleSystem->SetStoppedCallback(
                [this](tw::ParticleSystem&) { OnParticleSystemStopped(); });
        hasSetupOnce = true;
        baseScale = transform().localScale();
        baseRotation = transform().localRotation();
    } else {
        // A previous user may have scaled or turned this instance.
        transform().SetLocalScale(baseScale);
        transform().SetLocalRotation(baseRotation);
    }
    // A recycled instance must start its particles anew, not carry on a finished run.
    std::vector<tw::ParticleSystem*> systems;
    gameObject().GetComponentsInChildren(systems, true);
    for (tw::ParticleSystem* ps : systems) {
        ps->Clear();
        ps->Play();
    }
}

void EffectUnit::OnParticleSystemStopped() {
    // A system replayed by someone else may report again; the instance is already back.
    if (_effectType == EffectType::Once && !hasCallbackCalledOnce) ReturnToPool();
    hasCallbackCalledOnce = true;
}

void EffectUnit::StopLoopEffect() {
    if (_effectType == EffectType::Loop) ReturnToPool();
}

void EffectUnit::ReturnToPool() {
    // A second stop of the same use (an owner stopping twice) must not return it twice.
    if (!_inUse) return;
    _inUse = false;
    Orvel::Util::PoolHelper::TryPool(&gameObject());
}

TW_COMPONENT(EffectUnit)
