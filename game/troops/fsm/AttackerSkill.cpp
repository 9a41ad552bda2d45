/*
 * Keeps the raider registered as a hunter of its target while the cast lasts: the inject sets the
 * target, the entry registers and the exit unregisters.
 */
#include "troops/fsm/AttackerSkill.h"

#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/BrainHost.h"

namespace Battle::TroopFSM {

std::string AttackerSkill::SubStateName(int subState) const {
    return subState == static_cast<int>(ESubState::Cast) ? "Cast" : State::SubStateName(subState);
}

void AttackerSkill::OnSetup() {
    SetTables(EState::Skill, {{AnimGroup::Skill, MoveMethod::Manual, MoveMethod::Manual}});
}

void AttackerSkill::OnApplyInjectData(const InjectPtr& injectData) {
    Troop** target = InjectedAs<Troop*>(injectData);
    _target = target ? *target : nullptr;
}

void AttackerSkill::OnEnter() {
    if (_target) _host->RegisterAsHunter(_target);
}

void AttackerSkill::OnExit() {
    if (_target) _host->UnregisterAsHunter(_target);
    // Cleared after the unregistering, which still needs it, so target() names nobody once the
    // cast is over.
    _target = nullptr;
}

}  // namespace Battle::TroopFSM
