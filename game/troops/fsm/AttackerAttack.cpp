/*
 * Runs a fight as a cycle of sub-states. Enemy deals its blow on the clip's middle event, and the
 * end event then leads to EnemyIdle or, for raiders configured for it, to a Backward run.
 * EnemyIdle waits out the attack delay, then strikes the remembered target again, takes a new one
 * from the brain's scan, or falls back to the house or the boat. House throws and returns to Idle.
 * Targets arrive as injected data, which must be applied before OnEnter reads them.
 */
#include "troops/fsm/AttackerAttack.h"

#include "config/TroopExtraAI.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Log.h"
#include "troops/AnimEvent.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/AttackerIdle.h"
#include "troops/fsm/AttackerRun.h"
#include "troops/fsm/BrainHost.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"

namespace Battle::TroopFSM {

namespace {
using Sub = AttackerAttack::ESubState;
constexpr float kNearestWalkableDistance = 100.f;
}  // namespace

std::string AttackerAttack::SubStateName(int subState) const {
    switch (static_cast<Sub>(subState)) {
        case Sub::House: return "House";
        case Sub::Enemy: return "Enemy";
        case Sub::EnemyIdle: return "EnemyIdle";
    }
    return State::SubStateName(subState);
}

void AttackerAttack::OnSetup() {
    // Rows stand in the order of the ESubState values 0, 1 and 2, so a new or moved sub-state
    // needs its row moved too.
    SetTables(EState::Attack, {
                                  {AnimGroup::Throw, MoveMethod::Agent, MoveMethod::Manual},
                                  {AnimGroup::Attack, MoveMethod::Agent, MoveMethod::Manual},
                                  {AnimGroup::Idle, MoveMethod::Agent, MoveMethod::Manual},
                              });
    const AttackerAnimEvents events = _host->AnimEvents();
    if (events.attackMid)
        events.attackMid->Add(this, "AttackerAttack.attackMid",
                              WhileCurrent([this] { OnAttackMid(); }));
    if (events.attackEnd)
        events.attackEnd->Add(this, "AttackerAttack.attackEnd",
                              WhileCurrent([this] { OnAttackEnd(); }));
}

// _subState decides which type is read, so a sender must inject a House* for House and a Troop*
// for Enemy. EnemyIdle leaves _targetEnemy untouched, which is how UpdateEnemyIdle can return to
// the same target.
void AttackerAttack::OnApplyInjectData(const InjectPtr& injectData) {
    switch (static_cast<Sub>(_subState)) {
        case Sub::House: {
            House** house = InjectedAs<House*>(injectData);
            _targetHouse = house ? *house : nullptr;
            if (!_targetHouse) tw::LogError("AttackerAttack OnApplyInjectData _targetHouse == null");
            break;
        }
        case Sub::Enemy: {
            Troop** target = InjectedAs<Troop*>(injectData);
            _targetEnemy = target ? *target : nullptr;
            if (!_targetEnemy) tw::LogError("AttackerAttack OnApplyInjectData _targetEnemy == null");
            break;
        }
        case Sub::EnemyIdle:
            break;
    }
}

void AttackerAttack::OnEnter() {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Enemy:
            if (!_targetEnemy) break;
            FaceTowards(_host->TargetPosition(_targetEnemy));
            _host->RegisterAsHunter(_targetEnemy);
            break;
        case Sub::EnemyIdle:
            // A troop without stats waits 1 second. With a delay of 1.5 entered at time 20, the
            // next decision falls at 21.5.
            _backToAttackTime = Now() + (_stat ? _stat->BaseAttackDelay() : 1.f);
            break;
        case Sub::House:
            break;
    }
}

void AttackerAttack::OnExit() {
    // Undoes the registration made in OnEnter, so _targetEnemy must not change while Enemy runs.
    if (_subState == static_cast<int>(Sub::Enemy) && _targetEnemy)
        _host->UnregisterAsHunter(_targetEnemy);
}

void AttackerAttack::OnUpdate(bool) {
    if (_subState == static_cast<int>(Sub::EnemyIdle)) UpdateEnemyIdle();
}

void AttackerAttack::OnAttackMid() {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Enemy:
            if (_targetEnemy) _troop->RequestPerformAttack(key(), _targetEnemy);
            break;
        case Sub::House:
            if (_targetHouse) _host->RequestAttack(key(), _targetHouse);
            break;
        case Sub::EnemyIdle:
            break;
    }
}

void AttackerAttack::OnAttackEnd() {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Enemy: {
            if (!_attackerBrain->onBoat() && _extraAI && _extraAI->backwardDuringAttackDelay()) {
                const auto near = _host->LivingEnemiesWithin(_extraAI->backwardHunterRange(), false);
                // This check also keeps the average below from dividing by zero. With nobody near,
                // the raider takes the ordinary delay in EnemyIdle.
                if (!near.empty()) {
                    glm::vec3 average(0.f);
                    for (const glm::vec3& p : near) average += p;
                    average /= static_cast<float>(near.size());
                    const glm::vec3 position = _troop->Position();
                    const glm::vec3 away = Orvel::Util::GeoUtil::Normalized(position - average);
                    const float delay = _stat ? _stat->BaseAttackDelay() : 1.f;
                    // Backs off as far as the agent covers in one attack delay. With enemies at x
                    // 1 and 3, the raider at 0, speed 3 and delay 0.5, the average is 2, away is
                    // -1 and the point before snapping is x -1.5.
                    const glm::vec3 point = Orvel::Util::NavMeshUtil::GetNearestWalkable(
                        position + away * _host->AgentSpeed() * delay, kNearestWalkableDistance);
                    _brain->TransitionTo(EState::Run,
                                         static_cast<int>(AttackerRun::ESubState::Backward), false,
                                         MakeInject(point));
                    return;
                }
            }
            _brain->TransitionTo(EState::Attack, static_cast<int>(Sub::EnemyIdle));
            break;
        }
        case Sub::House:
            // The house may have fallen during the throw, and then there is nothing left to wait
            // at.
            if (_targetHouse && _host->IsHouseAlive(_targetHouse))
                _brain->TransitionTo(EState::Idle,
                                     static_cast<int>(AttackerIdle::ESubState::WaitAttackHouse),
                                     false, MakeInject(_targetHouse));
            else
                _brain->TransitionTo(EState::Idle, static_cast<int>(AttackerIdle::ESubState::Idle));
            break;
        case Sub::EnemyIdle:
            break;
    }
}

void AttackerAttack::UpdateEnemyIdle() {
    if (Now() < _backToAttackTime) return;
    // The old target is tried before the scan, so no skill is considered here while it lives and
    // stays in range.
    if (_targetEnemy && _host->IsTargetAlive(_targetEnemy) && InAttackRange(_targetEnemy, true)) {
        _brain->TransitionTo(EState::Attack, static_cast<int>(Sub::Enemy), false,
                             MakeInject(_targetEnemy));
        return;
    }
    const auto choice = _attackerBrain->ScanSkillOrNormal(_host->RangeAttack());
    // A transition after this point would cut off the cast that has just started.
    if (choice.skill) return;
    if (choice.target) {
        // Aboard, the range test is skipped, so a distant target does not send the raider running
        // off its boat.
        if (_attackerBrain->onBoat() || InAttackRange(choice.target, true))
            _brain->TransitionTo(EState::Attack, static_cast<int>(Sub::Enemy), false,
                                 MakeInject(choice.target));
        else
            _brain->TransitionTo(EState::Run, static_cast<int>(AttackerRun::ESubState::Enemy),
                                 false, MakeInject(choice.target));
        return;
    }
    if (_attackerBrain->onBoat())
        _brain->TransitionTo(EState::Idle, static_cast<int>(AttackerIdle::ESubState::Idle));
    else
        _attackerBrain->BackToAttackHouse();
}

}  // namespace Battle::TroopFSM
