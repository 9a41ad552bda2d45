// Standing: aboard and watching the shore, idle on land waiting for orders, or waiting
// at the target house for the team to call a throw.
#pragma once

#include "troops/fsm/AttackerState.h"

class House;
class Island;

namespace Battle::TroopFSM {

class AttackerIdle : public AttackerState {
public:
    enum class ESubState : int32_t { Idle = 0, ReadyFight = 1, WaitAttackHouse = 2 };

    std::string SubStateName(int subState) const override;
    House* targetHouse() const { return _targetHouse; }

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnUpdate(bool allowHeavyTask) override;
    void OnExit() override;

private:
    void UpdateIdle();
    void UpdateReadyFight();
    void UpdateWaitAttackHouse();
    // Attack or chase what the scan found; false when it found nothing.
    bool EngageScanned(float range);

    ::Island* _island = nullptr;
    House* _targetHouse = nullptr;
};

}  // namespace Battle::TroopFSM
