/*
 * Launches a straight flight from the attacker's hand to the target's chest, then lets the base
 * class's hit callbacks decide who is hurt and when it ends.
 */
#include "troops/projectiles/Spear.h"

#include "config/AttackConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "troops/Troop.h"

void Spear::SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, Troop* target) {
    _attacker = attacker;
    FlyAsShotOf(attacker);
    _attack = attackConfig;
    _attackerSide = attacker ? attacker->Side() : nullptr;
    // The object is pooled, so entries from an earlier flight would spare those troops and use up
    // the limit.
    _hittedTroops.clear();
    _maxTroopCanHit = maxTroopCanHit;
    if (!target) {
        CannotShoot();
        return;
    }
    const auto [start, end] = GetHunterTargetShootInfo(attacker, target);
    Projectile::SetupAndFire(start, end, Orbit::Line,
                             attackConfig ? attackConfig->projectileSpeed() : 0.f);
}

void Spear::OnHitTroop(Troop* troop) {
    if (troop->Side() == _attackerSide) return;
    // A repeated touch of the same troop fails to insert, so it neither hurts nor counts.
    if (!_hittedTroops.insert(troop).second) return;
    DamageTroop(troop, _attacker, _attack);
    if (static_cast<int>(_hittedTroops.size()) >= _maxTroopCanHit) PoolThis();
}

void Spear::OnHitMap(tw::Collider* collider) {
    StickTo(collider);
}

TW_COMPONENT(Spear)
