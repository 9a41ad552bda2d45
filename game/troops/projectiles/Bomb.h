// A commander's bomb: lobbed at a point, spinning; it blows up on the ground or on the
// first enemy it touches, hurting and pushing every enemy within its range.
#pragma once

#include "troops/projectiles/Projectile.h"

class Bomb : public Projectile {
public:
    // shootHeight: the item's throw height, the lob's apex above the halfway point.
    void SetupAndFire(Troop* attacker, const AttackConfig* attackConfig, glm::vec3 targetPoint,
                      float shootHeight);
    void Explosive();

    float explosiveRange() const { return _explosiveRange; }
    const char* KindName() const override { return "Bomb"; }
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
    float _explosiveRange = 5.f;
    Side* _attackerSide = nullptr;
};
