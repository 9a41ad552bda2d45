// Striking: a defender (hit or shot at each attack-middle event, then the attack delay
// in EnemyIdle) or the target house (one torch per throw order).
#pragma once

#include "troops/fsm/AttackerState.h"

class House;
class Troop;

namespace Battle::TroopFSM {

class AttackerAttack : public AttackerState {
public:
    enum class ESubState : int32_t { House = 0, Enemy = 1, EnemyIdle = 2 };

    std::string SubStateName(int subState) const override;
    Troop* targetEnemy() const { return _targetEnemy; }
    House* targetHouse() const { return _targetHouse; }
    double backToAttackTime() const { return _backToAttackTime; }

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnUpdate(bool allowHeavyTask) override;
    void OnExit() override;

private:
    void OnAttackMid();
    void OnAttackEnd();
    void UpdateEnemyIdle();

    Troop* _targetEnemy = nullptr;
    House* _targetHouse = nullptr;
    double _backToAttackTime = 0.0;
};

}  // namespace Battle::TroopFSM
