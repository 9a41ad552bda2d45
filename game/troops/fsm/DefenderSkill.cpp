/*
 * Setup ties the single Cast sub-state to the skill animation and to manual movement, so no agent
 * or rigidbody method is selected.
 */
#include "troops/fsm/DefenderSkill.h"

namespace Battle::TroopFSM {

std::string DefenderSkill::SubStateName(int subState) const {
    return subState == static_cast<int>(ESubState::Cast) ? "Cast" : State::SubStateName(subState);
}

void DefenderSkill::OnSetup() {
    _eState = EState::Skill;
    _subStateToAnims = {AnimGroup::Skill};
    _defenderSubStateToMoveMethods = {MoveMethod::Manual};
}

}  // namespace Battle::TroopFSM
