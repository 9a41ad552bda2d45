/*
 * Lobs a spinning bomb and turns its first contact with an enemy or the ground into one blast. The
 * base class flies it and reports contacts; both handlers lead to Explosive, which deals the
 * damage, plays the effect and pools the object.
 */
#include "troops/projectiles/Bomb.h"

#include "config/AttackConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "presentation/EffectHelper.h"
#include "troops/Troop.h"

#include <cstdint>

void Bomb::Serialize(tw::Archive& ar) {
    Projectile::Serialize(ar);
    ar.Field("_rotationSpeed", _rotationSpeed);
    ar.Field("_explosiveRange", _explosiveRange, 0.f, 100.f);
}

void Bomb::SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, glm::vec3 targetPoint,
                        float shootHeight) {
    _attacker = attacker;
    FlyAsShotOf(attacker);
    _attack = attackConfig;
    _attackerSide = attacker ? attacker->Side() : nullptr;
    const glm::vec3 start = BonePosition(attacker, false);
    Projectile::SetupAndFire(start, targetPoint, CalculateLobAlpha(start, targetPoint, shootHeight),
                             attackConfig ? attackConfig->projectileSpeed() : 0.f);
    // CannotShoot may have pooled the bomb during the call above; only a flying one gets a start
    // rotation for the spin.
    if (state() != State::Fly) return;
    SetForward(targetPoint - start);
    _euler = transform().eulerAngles();
}

void Bomb::OnUpdated() {
    if (state() != State::Fly) return;
    _euler.x += tw::Time::deltaTime() * _rotationSpeed;
    transform().SetEulerAngles(_euler);
}

void Bomb::OnHitTroop(Troop* troop) {
    // Friends are flown past.
    if (troop->Side() == _attackerSide) return;
    // The touched troop gets no damage of its own here: it is hurt only through the blast, like
    // the others in range.
    Explosive();
}

void Bomb::OnHitMap(tw::Collider* collider) {
    tw::Log("Bomb OnHitMap {0} {1}", collider ? collider->gameObject().name() : std::string(),
            collider ? reinterpret_cast<uintptr_t>(&collider->gameObject()) : uintptr_t{0});
    Explosive();
}

void Bomb::Explosive() {
    // Lets one flight explode once: PoolThis resets the state, so a second contact afterwards
    // stops here.
    if (state() != State::Fly) return;
    const glm::vec3 position = transform().position();
    const int hits = ExplodeAt(position, _attackerSide, _attack, _explosiveRange);
    if (const EffectsConfig* effects = EffectHelper::Config())
        EffectHelper::PlayVFX(effects->BombExplosive(), position);
    TraceExplosion(KindName(), hits);
    PoolThis();
}

TW_COMPONENT(Bomb)
