/*
 * Launches an arrow in one of two modes and settles what a contact does. Both launch paths store
 * the attacker, attack and side, then hand a start and an aim to the base class, which flies the
 * arrow and calls back on contact. Whether _target is set decides between the aimed and the volley
 * rules.
 */
#include "troops/projectiles/Arrow.h"

#include "config/AttackConfig.h"
#include "engine/base/Random.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "troops/Troop.h"

void Arrow::SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, Troop* target,
                         bool forceHit) {
    _attacker = attacker;
    FlyAsShotOf(attacker);
    _attack = attackConfig;
    _target = target;
    _attackerSide = attacker ? attacker->Side() : nullptr;
    const glm::vec3 start = BonePosition(attacker, true);
    const float speed = attackConfig ? attackConfig->projectileSpeed() : 0.f;
    if (!target) {
        CannotShoot();
        return;
    }
    if (forceHit) {
        Projectile::SetupAndFire(start, &target->transform(), troopChest, speed);
        return;
    }
    // The offset is flattened so a stray shot still aims at chest height, up to missRadius (5)
    // away on x and z: an offset of (3, 2, -1) becomes (3, 0, -1).
    glm::vec3 miss = tw::Random::InsideUnitSphere() * missRadius;
    miss.y = 0.f;
    Projectile::SetupAndFire(start, GetTargetShootInfo(target) + miss, Orbit::Parabol, speed);
}

void Arrow::SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, glm::vec3 targetPoint,
                         float shootHeight) {
    _attacker = attacker;
    FlyAsShotOf(attacker);
    _attack = attackConfig;
    // Cleared because the object may be fired again after pooling, and a leftover target would
    // make OnHitTroop ignore everyone else.
    _target = nullptr;
    _attackerSide = attacker ? attacker->Side() : nullptr;
    const glm::vec3 start = BonePosition(attacker, true);
    const float speed = attackConfig ? attackConfig->projectileSpeed() : 0.f;
    Projectile::SetupAndFire(start, targetPoint, CalculateLobAlpha(start, targetPoint, shootHeight),
                             speed);
}

void Arrow::OnHitTroop(Troop* troop) {
    if (_target) {
        // An aimed arrow passes through everyone but its own target.
        if (troop != _target) return;
        DamageTroop(troop, _attacker, _attack);
        StickTo(troop);
        return;
    }
    if (troop->Side() == _attackerSide) return;
    DamageTroop(troop, _attacker, _attack);
    PoolThis();
}

void Arrow::OnHitMap(tw::Collider* collider) {
    StickTo(collider);
}

TW_COMPONENT(Arrow)
