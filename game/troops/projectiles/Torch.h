// A raider's torch: lobbed high at a burn point of a house, spinning. Only the target
// house's own colliders stop it; landing there costs the house a point of health.
#pragma once

#include "troops/projectiles/Projectile.h"

class Attacker;
class House;

class Torch : public Projectile {
public:
    void SetupAndFire(Attacker* attacker, House* house);

    House* house() const { return _house; }
    glm::vec3 burnPoint() const { return _burnPoint; }
    const char* KindName() const override { return "Torch"; }
    void Serialize(tw::Archive& ar) override;

    // How far the lob's apex rises above the burn point, halfway to it.
    static constexpr float apexRise = 7.5f;

protected:
    void OnUpdated() override;
    void OnHitMap(tw::Collider* collider) override;

private:
    Attacker* _attacker = nullptr;
    House* _house = nullptr;
    glm::vec3 _burnPoint{0.f};
    float _projectileSpeed = 7.5f;
    float _rotationSpeed = 1080.f;  // degrees per second
    glm::vec3 _euler{0.f};
};
