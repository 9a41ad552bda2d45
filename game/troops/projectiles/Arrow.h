// An archer's arrow: aimed at one troop (it hits only that troop, and sticks in it), or
// a volley arrow shot at a point (it hurts the first enemy it touches and is gone).
#pragma once

#include "troops/projectiles/Projectile.h"

class Arrow : public Projectile {
public:
    // forceHit: the arrow chases the target; otherwise it flies to a point near it.
    void SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, Troop* target,
                      bool forceHit);
    // Volley: a lob whose apex rises shootHeight above the halfway point.
    void SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, glm::vec3 targetPoint,
                      float shootHeight);

    Troop* target() const { return _target; }
    const char* KindName() const override { return "Arrow"; }

    // Radius around the target's chest a missed arrow lands in.
    static constexpr float missRadius = 5.f;

protected:
    void OnHitTroop(Troop* troop) override;
    void OnHitMap(tw::Collider* collider) override;

private:
    Troop* _attacker = nullptr;
    const AttackConfig* _attack = nullptr;
    Troop* _target = nullptr;
    Side* _attackerSide = nullptr;
};
