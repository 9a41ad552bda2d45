/*
 * Plays the death clip for the sub-state that DefenderBrain::OnStartDie chose, then reports the
 * clip's end to the troop.
 */
#include "troops/fsm/DefenderDie.h"

#include "troops/TroopAnimator.h"
#include "troops/fsm/BrainHost.h"

namespace Battle::TroopFSM {

std::string DefenderDie::SubStateName(int subState) const {
    switch (static_cast<ESubState>(subState)) {
        case ESubState::Standing:
            return "Standing";
        case ESubState::Lying:
            return "Lying";
    }
    return State::SubStateName(subState);
}

void DefenderDie::OnSetup() {
    _eState = EState::Die;
    _subStateToAnims = {AnimGroup::DieStand, AnimGroup::DieLie};
    _defenderSubStateToMoveMethods = {MoveMethod::Manual, MoveMethod::Manual};
    // A host without an animator gets no end event, so the report to the troop then depends on a
    // direct call to OnDieAnimEnd.
    if (TroopAnimator* animator = _troop ? _troop->Animator() : nullptr)
        animator->dieEnd.Add(this, "DefenderDie.dieEnd", WhileCurrent([this] { OnDieAnimEnd(); }));
}

void DefenderDie::OnDieAnimEnd() {
    if (_troop && _troopKey) _troop->OnDieAnimEnd(*_troopKey);
}

}  // namespace Battle::TroopFSM
