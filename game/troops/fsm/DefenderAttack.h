// Fighting one attacker: a blow on each attack animation, then the attack delay (idle,
// a pike in its stance, or stepping back from the crowd), then the next blow or a new
// decision.
#pragma once

#include "troops/fsm/DefenderState.h"

class Attacker;

namespace Battle::TroopFSM {

class DefenderAttack : public DefenderState {
public:
    enum class ESubState : int32_t { Enemy = 0, EnemyIdle = 1 };

    std::string SubStateName(int subState) const override;
    Attacker* targetEnemy() const { return _targetEnemy; }
    double backToAttackTime() const { return _backToAttackTime; }

    // Animation events of the attack clip.
    void OnAttackMiddle();
    void OnAttackEnd();

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnUpdate(bool allowHeavyTask) override;
    void OnExit() override;

private:
    Attacker* _targetEnemy = nullptr;
    // The hunter registration of this entry, undone on exit.
    Attacker* _hunted = nullptr;
    double _backToAttackTime = 0.0;
};

}  // namespace Battle::TroopFSM
