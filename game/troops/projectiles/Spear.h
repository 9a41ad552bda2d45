// A brute archer's spear: straight at the target's chest, through up to three enemies
// (each hurt once), then gone; it sticks in the ground it reaches first.
#pragma once

#include "troops/projectiles/Projectile.h"

#include <unordered_set>

class Spear : public Projectile {
public:
    void SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, Troop* target);

    const char* KindName() const override { return "Spear"; }
    int hitCount() const { return static_cast<int>(_hittedTroops.size()); }

    static constexpr int maxTroopCanHit = 3;

protected:
    void OnHitTroop(Troop* troop) override;
    void OnHitMap(tw::Collider* collider) override;

private:
    Troop* _attacker = nullptr;
    const AttackConfig* _attack = nullptr;
    int _maxTroopCanHit = maxTroopCanHit;
    std::unordered_set<Troop*> _hittedTroops;
    Side* _attackerSide = nullptr;
};
