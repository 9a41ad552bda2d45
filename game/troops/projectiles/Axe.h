// A huscarl's thrown axe: straight at the target's chest, spinning end over end; it
// sticks in the first enemy it meets, or in the ground.
#pragma once

#include "troops/projectiles/Projectile.h"

class Axe : public Projectile {
public:
    void SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, Troop* target);

    const char* KindName() const override { return "Axe"; }
    void Serialize(tw::Archive& ar) override;

protected:
    void OnUpdated() override;
    void OnHitTroop(Troop* troop) override;
    void OnHitMap(tw::Collider* collider) override;

private:
    Troop* _attacker = nullptr;
    const AttackConfig* _attack = nullptr;
    float _rotationSpeed = 1440.f;  // degrees per second
    glm::vec3 _euler{0.f};
    Side* _attackerSide = nullptr;
};
