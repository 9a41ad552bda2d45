/*
 * Plays the death clip that matches the sub-state and tells the troop when it ends. The brain
 * picks the sub-state, and no transition leads out of here.
 */
#include "troops/fsm/AttackerDie.h"

#include "troops/AnimEvent.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/BrainHost.h"

namespace Battle::TroopFSM {

std::string AttackerDie::SubStateName(int subState) const {
    switch (static_cast<ESubState>(subState)) {
        case ESubState::Standing: return "Standing";
        case ESubState::Lying: return "Lying";
    }
    return State::SubStateName(subState);
}

void AttackerDie::OnSetup() {
    SetTables(EState::Die, {
                               {AnimGroup::DieStand, MoveMethod::Manual, MoveMethod::Manual},
                               {AnimGroup::DieLie, MoveMethod::Manual, MoveMethod::Manual},
                           });
    // Reset only at setup, so one setup lets through one death end.
    _ended = false;
    // Without this event nothing calls OnDieEnd, and the troop is not told.
    if (AnimEvent* dieEnd = _host->AnimEvents().dieEnd)
        dieEnd->Add(this, "AttackerDie.dieEnd", WhileCurrent([this] { OnDieEnd(); }));
}

void AttackerDie::OnDieEnd() {
    // A clip that raises its end twice must not pool the troop twice.
    if (_ended) return;
    _ended = true;
    _troop->OnDieAnimEnd(key());
}

}  // namespace Battle::TroopFSM
