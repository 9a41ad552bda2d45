/*
 * Throws along a straight line and turns the axe about its x axis in flight. The base class moves
 * it and points it along its path each frame, then OnUpdated overwrites that rotation with the
 * accumulated _euler.
 */
#include "troops/projectiles/Axe.h"

#include "config/AttackConfig.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "troops/Troop.h"

void Axe::Serialize(tw::Archive& ar) {
    Projectile::Serialize(ar);
    ar.Field("_rotationSpeed", _rotationSpeed);
}

void Axe::SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, Troop* target) {
    _attacker = attacker;
    FlyAsShotOf(attacker);
    _attack = attackConfig;
    _attackerSide = attacker ? attacker->Side() : nullptr;
    if (!target) {
        CannotShoot();
        return;
    }
    const auto [start, end] = GetHunterTargetShootInfo(attacker, target);
    Projectile::SetupAndFire(start, end, Orbit::Line,
                             attackConfig ? attackConfig->projectileSpeed() : 0.f);
    // A failed launch has already pooled the object, so its rotation is left alone.
    if (state() != State::Fly) return;
    SetForward(end - start);
    _euler = transform().eulerAngles();
}

void Axe::OnUpdated() {
    if (state() != State::Fly) return;
    // 1440 degrees per second is four turns a second: a 0.01 s frame adds 14.4 degrees, while y
    // and z keep their launch values.
    _euler.x += tw::Time::deltaTime() * _rotationSpeed;
    transform().SetEulerAngles(_euler);
}

void Axe::OnHitTroop(Troop* troop) {
    if (troop->Side() == _attackerSide) return;
    DamageTroop(troop, _attacker, _attack);
    StickTo(troop);
}

void Axe::OnHitMap(tw::Collider* collider) {
    StickTo(collider);
}

TW_COMPONENT(Axe)
