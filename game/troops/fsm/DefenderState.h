// What every defender state shares: the typed brain and troop, and the few questions
// each of them asks (its ranges, whether a target is still worth fighting).
#pragma once

#include "troops/fsm/State.h"

#include <glm/glm.hpp>

class Attacker;
class Defender;

namespace Battle::TroopFSM {

class DefenderBrain;

class DefenderState : public State {
public:
    void Setup(Brain& brain, const Key& key) override;

protected:
    Defender* defender() const;
    float rangeAttack() const;
    float rangeChase() const;
    float rangeSight() const;
    // The pause between two blows (a commander of archers or pikes has its own).
    float attackDelay() const;
    // Alive and within the range of the defender (strictly when asked).
    bool InRange(const Attacker* target, float range, bool strictly) const;
    void TurnToward(glm::vec3 point);
    void TurnTo(glm::vec3 direction);

    DefenderBrain* _defenderBrain = nullptr;
};

}  // namespace Battle::TroopFSM
