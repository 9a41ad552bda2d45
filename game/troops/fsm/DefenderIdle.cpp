/*
 * Decides, on updates that allow heavy work, what a standing defender does about the nearest
 * threat its scan finds: attack, run at it, face it ready, or go home. It stays in Idle or
 * ReadyFight itself and leaves fighting and moving to the Attack and Run states, handing them the
 * target as inject data.
 */
#include "troops/fsm/DefenderIdle.h"

#include "config/TroopExtraAI.h"
#include "troops/Attacker.h"
#include "troops/fsm/DefenderBrain.h"
#include "util/GeoUtil.h"

namespace Battle::TroopFSM {

std::string DefenderIdle::SubStateName(int subState) const {
    switch (static_cast<ESubState>(subState)) {
        case ESubState::Idle:
            return "Idle";
        case ESubState::ReadyFight:
            return "ReadyFight";
    }
    return State::SubStateName(subState);
}

void DefenderIdle::OnSetup() {
    _eState = EState::Idle;
    _subStateToAnims = {AnimGroup::Idle, AnimGroup::ReadyFight};
    _defenderSubStateToMoveMethods = {MoveMethod::Manual, MoveMethod::Manual};
}

void DefenderIdle::OnUpdate(bool allowHeavyTask) {
    if (!allowHeavyTask) return;
    // Attackers still on boats are included so that a melee defender can turn to face them before
    // they land.
    Attacker* target = _defenderBrain->ScanTarget(rangeSight(), _defenderBrain->gatherCenter(), true);
    if (!target) {
        // A ready troop first drops its stance; the walk home is considered on a later scan that
        // still finds nobody.
        if (_subState == static_cast<int>(ESubState::ReadyFight))
            _brain->TransitionTo(EState::Idle, static_cast<int>(ESubState::Idle));
        else
            _defenderBrain->BackToGatherArea();
        return;
    }

    // A troop without settings counts as melee, matching the default in ScanTarget.
    const bool melee = !_extraAI || _extraAI->scanType() != ScanType::Range;
    if (!melee || !target->onBoat()) {
        if (InRange(target, rangeAttack(), false)) {
            _brain->TransitionTo(EState::Attack, 0, false, MakeInject(target));
            return;
        }
        // The chase range, like the scan and the leash, counts from the area's centre.
        const bool runAtIt = _extraAIDefender && _extraAIDefender->runToTargetWhenInLine();
        if (runAtIt && _defenderBrain->OnLeash(target)) {
            _brain->TransitionTo(EState::Run, 1, false, MakeInject(target));
            return;
        }
    }
    // Out of reach, or still on its boat for a melee defender: face it, ready.
    TurnToward(target->Position());
    // Only Idle changes stance, so a troop already in ReadyFight does not enter it again on each
    // scan.
    if (_subState == static_cast<int>(ESubState::Idle))
        _brain->TransitionTo(EState::Idle, static_cast<int>(ESubState::ReadyFight));
}

}  // namespace Battle::TroopFSM
