/*
 * Decides what a standing raider does next, by scanning on the updates that allow heavy work.
 * Aboard, it switches between Idle and ReadyFight as enemies come into and leave sight. Ashore,
 * Idle engages only after all houses are destroyed, while WaitAttackHouse engages defenders who
 * come near during the wait for a throw. Target choice goes through the brain's ScanSkillOrNormal,
 * which may itself start a skill and so change the state during the call.
 */
#include "troops/fsm/AttackerIdle.h"

#include "config/TroopExtraAI.h"
#include "troops/fsm/AttackerAttack.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/AttackerRun.h"
#include "troops/fsm/BrainHost.h"

namespace Battle::TroopFSM {

namespace {
using Sub = AttackerIdle::ESubState;
}

std::string AttackerIdle::SubStateName(int subState) const {
    switch (static_cast<Sub>(subState)) {
        case Sub::Idle: return "Idle";
        case Sub::ReadyFight: return "ReadyFight";
        case Sub::WaitAttackHouse: return "WaitAttackHouse";
    }
    return State::SubStateName(subState);
}

void AttackerIdle::OnSetup() {
    _island = _brain->island();
    // Rows follow the ESubState values: Idle, ReadyFight, WaitAttackHouse.
    SetTables(EState::Idle, {
                                {AnimGroup::Idle, MoveMethod::Manual, MoveMethod::Manual},
                                {AnimGroup::ReadyFight, MoveMethod::Agent, MoveMethod::Manual},
                                {AnimGroup::Idle, MoveMethod::Agent, MoveMethod::Manual},
                            });
}

void AttackerIdle::OnApplyInjectData(const InjectPtr& injectData) {
    // Only the wait carries a house. The other sub-states leave _targetHouse as it was.
    if (_subState != static_cast<int>(Sub::WaitAttackHouse)) return;
    House** house = InjectedAs<House*>(injectData);
    _targetHouse = house ? *house : nullptr;
}

void AttackerIdle::OnEnter() {
    if (_subState != static_cast<int>(Sub::WaitAttackHouse)) return;
    _host->OnStartWaitingAttackHouse();
    if (_targetHouse) FaceTowards(_host->HouseCenter(_targetHouse));
}

void AttackerIdle::OnExit() {
    // Pairs with the start notice in OnEnter, whichever way the wait ends: a throw, a fight, a
    // knock-back or death.
    if (_subState == static_cast<int>(Sub::WaitAttackHouse)) _host->OnStopWaitingAttackHouse();
}

void AttackerIdle::OnUpdate(bool allowHeavyTask) {
    // The scans below look through the enemies, so they are left to the updates that allow it, and
    // a reaction can come some updates late.
    if (!allowHeavyTask) return;
    switch (static_cast<Sub>(_subState)) {
        case Sub::Idle: UpdateIdle(); break;
        case Sub::ReadyFight: UpdateReadyFight(); break;
        case Sub::WaitAttackHouse: UpdateWaitAttackHouse(); break;
    }
}

void AttackerIdle::UpdateIdle() {
    if (_attackerBrain->onBoat()) {
        // Uses the same range and strictness as the way back in UpdateReadyFight, so an enemy
        // standing still cannot make the raider flip between the two. One exactly at sight range
        // does not count.
        if (!_host->LivingEnemiesWithin(_host->RangeSight(), true).empty())
            _brain->TransitionTo(EState::Idle, static_cast<int>(Sub::ReadyFight));
        return;
    }
    // While houses stand, an idle raider on land waits for its team's orders.
    if (_host->AllHousesDestroyed()) EngageScanned(_host->RangeAttack());
}

void AttackerIdle::UpdateReadyFight() {
    if (!_attackerBrain->onBoat()) return;
    const auto choice = _attackerBrain->ScanSkillOrNormal(_host->RangeAttack());
    // The brain is already in Skill, and the sight check below could pull it back to Idle.
    if (choice.skill) return;
    // Only shooters fight from the boat; the others wait to land.
    if (_extraAI && _extraAI->scanType() == ScanType::Range && choice.target) {
        _brain->TransitionTo(EState::Attack, static_cast<int>(AttackerAttack::ESubState::Enemy),
                             false, MakeInject(choice.target));
        return;
    }
    if (_host->LivingEnemiesWithin(_host->RangeSight(), true).empty())
        _brain->TransitionTo(EState::Idle, static_cast<int>(Sub::Idle));
}

void AttackerIdle::UpdateWaitAttackHouse() {
    // No throw can follow once the houses are gone. Idle then takes over and hunts the remaining
    // defenders.
    if (_host->AllHousesDestroyed()) {
        _brain->TransitionTo(EState::Idle, static_cast<int>(Sub::Idle));
        return;
    }
    // Shooters look only as far as they can shoot, others as far as they will chase. With attack
    // range 1 and chase range 6, a melee raider notices a defender at 4 and runs at him.
    const bool ranged = _extraAI && _extraAI->scanType() == ScanType::Range;
    EngageScanned(ranged ? _host->RangeAttack() : _host->RangeChase());
}

bool AttackerIdle::EngageScanned(float range) {
    const auto choice = _attackerBrain->ScanSkillOrNormal(range);
    if (choice.skill) return true;
    if (!choice.target) return false;
    // The scan may reach further than the weapon, so a target found is not yet one that can be
    // hit.
    if (InAttackRange(choice.target, false))
        _brain->TransitionTo(EState::Attack, static_cast<int>(AttackerAttack::ESubState::Enemy),
                             false, MakeInject(choice.target));
    else
        _brain->TransitionTo(EState::Run, static_cast<int>(AttackerRun::ESubState::Enemy), false,
                             MakeInject(choice.target));
    return true;
}

}  // namespace Battle::TroopFSM
