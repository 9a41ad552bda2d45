/*
 * Picks a burn point on the house, lobs the torch at it through the base class and spins it while
 * it flies. The house, attacker and burn point are stored at launch because the map hit comes
 * later and needs all three.
 */
#include "troops/projectiles/Torch.h"

#include "battle/House.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "flow/BattleTrace.h"
#include "flow/ColliderHelper.h"
#include "troops/Attacker.h"

#include <cmath>

void Torch::Serialize(tw::Archive& ar) {
    Projectile::Serialize(ar);
    ar.Field("_projectileSpeed", _projectileSpeed);
    ar.Field("_rotationSpeed", _rotationSpeed);
}

void Torch::SetupAndFire(Attacker* attacker, House* house) {
    _attacker = attacker;
    FlyAsShotOf(attacker);
    _house = house;
    if (!house) {
        CannotShoot();
        return;
    }
    // A house with every burn point used still burns: the torch goes for its middle.
    if (std::optional<glm::vec3> point = house->GetRandomBurnablePoint()) {
        _burnPoint = *point;
    } else {
        tw::LogWarning("{0} has no burn point left: torch aimed at its centre",
                       house->gameObject().name());
        _burnPoint = house->center();
    }
    const glm::vec3 hand = BonePosition(attacker, false);
    const float halfDistance =
        glm::length(glm::vec2(_burnPoint.x - hand.x, _burnPoint.z - hand.z)) * 0.5f;
    // Elevation towards a spot apexRise above the burn point, halfway there: with the point level
    // with the hand and 15 units away, atan2(7.5, 7.5) gives 45 degrees.
    const float alpha = glm::degrees(std::atan2(_burnPoint.y - hand.y + apexRise, halfDistance));

    if (BattleTrace::On())
        BattleTrace::Emit("torch_thrown", {{"troop", attacker ? attacker->traceName() : ""},
                                           {"house", house->gameObject().name()}});
    Projectile::SetupAndFire(hand, _burnPoint, alpha, _projectileSpeed);
    if (state() != State::Fly) return;
    SetForward(_burnPoint - hand);
    // The spin accumulates in this copy, because Euler angles read back from a rotation are not
    // unique and could jump once the pitch passes 90 degrees.
    _euler = transform().eulerAngles();
}

void Torch::OnUpdated() {
    if (state() != State::Fly) return;
    // At the default 1080 degrees per second this is three turns a second, whatever the frame
    // rate.
    _euler.x += tw::Time::deltaTime() * _rotationSpeed;
    transform().SetEulerAngles(_euler);
}

void Torch::OnHitMap(tw::Collider* collider) {
    // Other buildings, trees and the ground are flown through.
    House* hit = ColliderHelper::GetOnParent<House>(collider);
    if (!hit && collider) hit = collider->gameObject().GetComponentInParent<House>(true);
    if (!hit || hit != _house) return;
    _house->OnAttacked(_attacker, _burnPoint);
    PoolThis();
}

TW_COMPONENT(Torch)
