// A mine of the commander's Mines item: carried in both hands to its spot, tossed down,
// then armed. The first enemy that touches an armed mine sets it off, and the blast
// hurts and pushes every enemy within its range. Harmless while carried or in the air.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <cstdint>

class AttackConfig;
class DefenderCommander;
class Side;
class Troop;
namespace tw {
class Transform;
}

class Mine : public tw::Component, public tw::ITriggerListener {
public:
    enum class State : int32_t { Carrying = 0, Throwing = 1, Lying = 2 };
    static constexpr State kNoState = static_cast<State>(-1);

    // Held above the carrier's hands by this much while carried.
    static constexpr float carryLift = 2.f;
    static constexpr float throwJumpPower = 3.f;
    static constexpr float throwSeconds = 0.45f;

    void Setup(DefenderCommander* carrier, const AttackConfig* attack);
    void Throw(glm::vec3 target);

    State state() const { return _state; }
    bool armed() const { return _state == State::Lying; }
    float explosiveRange() const { return _explosiveRange; }
    DefenderCommander* carrier() const { return _carrier; }

    void Serialize(tw::Archive& ar) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(tw::Collider& other) override;

private:
    void Explode();
    void PoolThis();

    tw::Collider* _collider = nullptr;
    DefenderCommander* _carrier = nullptr;
    const AttackConfig* _attack = nullptr;
    tw::Transform* _carrierLeftHand = nullptr;
    tw::Transform* _carrierRightHand = nullptr;
    State _state = kNoState;
    tw::Tween _throwTween;
    float _explosiveRange = 5.f;
    // The carrier's side, kept from set-up: the carrier may be gone by the time it blows.
    Side* _side = nullptr;
};
