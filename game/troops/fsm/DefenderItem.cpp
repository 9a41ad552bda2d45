/*
 * Holds the defender while it uses an item. Warhammer and Bomb need only their clip and move
 * method here; Mines also walks to a target and runs a stored action on arrival.
 */
#include "troops/fsm/DefenderItem.h"

#include "troops/fsm/DefenderBrain.h"

namespace Battle::TroopFSM {

std::string DefenderItem::SubStateName(int subState) const {
    switch (static_cast<ESubState>(subState)) {
        case ESubState::Warhammer:
            return "Warhammer";
        case ESubState::Bomb:
            return "Bomb";
        case ESubState::Mines:
            return "Mines";
    }
    return State::SubStateName(subState);
}

void DefenderItem::OnSetup() {
    _eState = EState::Item;
    _subStateToAnims = {AnimGroup::ItemWarhammer, AnimGroup::ItemBomb, AnimGroup::ItemMines};
    _defenderSubStateToMoveMethods = {MoveMethod::Manual, MoveMethod::Agent, MoveMethod::Agent};
}

void DefenderItem::OnApplyInjectData(const InjectPtr& injectData) {
    // Relies on _subState already being the one that is entered when the data is applied.
    if (_subState != static_cast<int>(ESubState::Mines)) return;
    if (auto* order = InjectedAs<MinesOrder>(injectData)) {
        _minesTarget = order->first;
        _minesOnReachPlacePoint = order->second;
    }
}

void DefenderItem::OnEnter() {
    if (_subState == static_cast<int>(ESubState::Mines))
        RequestMoveAgent(_minesTarget, kMinesStopRange);
}

void DefenderItem::OnExit() {
    if (_subState == static_cast<int>(ESubState::Mines)) {
        // An interrupted carry never throws: the mine stays in the carrier's hands.
        _minesOnReachPlacePoint = nullptr;
        RequestStopAgent();
    }
}

void DefenderItem::OnMoveArrived() {
    OnMinesArrived();
}

void DefenderItem::OnMinesArrived() {
    if (!_brain->InState(EState::Item, static_cast<int>(ESubState::Mines))) return;
    // The action is taken out and the member cleared before the call. A second arrival then finds
    // nothing to run, and an action that leaves this state, where OnExit clears the member, does
    // not destroy the function while it is running.
    std::function<void()> action = std::move(_minesOnReachPlacePoint);
    _minesOnReachPlacePoint = nullptr;
    if (action) action();
}

}  // namespace Battle::TroopFSM
