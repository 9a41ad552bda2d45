// Held by a class or commander skill while it runs; the skill's own code enters and
// leaves it.
#pragma once

#include "troops/fsm/DefenderState.h"

namespace Battle::TroopFSM {

class DefenderSkill : public DefenderState {
public:
    enum class ESubState : int32_t { Cast = 0 };
    std::string SubStateName(int subState) const override;
    // An animation change inside the skill (the skill's own clips), honoured only while
    // this state is current.
    void RequestSkillAnim(AnimGroup animGroup) { RequestChangeInhouseAnim(animGroup); }

protected:
    void OnSetup() override;
};

}  // namespace Battle::TroopFSM
