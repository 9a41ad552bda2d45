// Casting the kind's class skill; the skill itself leaves this state (OnSkillStop).
#pragma once

#include "troops/fsm/AttackerState.h"

class Troop;

namespace Battle::TroopFSM {

class AttackerSkill : public AttackerState {
public:
    enum class ESubState : int32_t { Cast = 0 };

    std::string SubStateName(int subState) const override;
    Troop* target() const { return _target; }

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnExit() override;

private:
    Troop* _target = nullptr;
};

}  // namespace Battle::TroopFSM
