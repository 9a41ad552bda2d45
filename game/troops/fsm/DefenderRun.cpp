/*
 * Carries a defender along one of four walks: to its gather area, after an attacker, into a house
 * or backwards. OnApplyInjectData stores the destination, OnEnter starts the walk from it,
 * OnUpdate looks for reasons to end it, and OnExit undoes what the entry switched on. Arrivals
 * come from OnUpdate or from the agent through OnMoveArrived, and both meet in OnArrived, which
 * decides what follows. The object is reused between entries, so OnEnter must reset the timers and
 * flags that the later checks read.
 */
#include "troops/fsm/DefenderRun.h"

#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/sides/DefenseTeam.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "troops/AgentHandler.h"
#include "troops/Attacker.h"
#include "troops/Defender.h"
#include "troops/fsm/DefenderBrain.h"
#include "util/GeoUtil.h"

#include <cmath>
#include <utility>

namespace Battle::TroopFSM {

namespace {

using Sub = DefenderRun::ESubState;

AnimGroup GaitAnim(MoveState gait) {
    switch (gait) {
        case MoveState::Run:
            return AnimGroup::Run;
        case MoveState::Walk:
            return AnimGroup::Walk;
        case MoveState::Idle:
            return AnimGroup::Idle;
    }
    // Reached only by a value outside the cases above, which then shows as running.
    return AnimGroup::Run;
}

}  // namespace

std::string DefenderRun::SubStateName(int subState) const {
    switch (static_cast<Sub>(subState)) {
        case Sub::Gather:
            return "Gather";
        case Sub::Enemy:
            return "Enemy";
        case Sub::House:
            return "House";
        case Sub::Backward:
            return "Backward";
    }
    return State::SubStateName(subState);
}

void DefenderRun::OnSetup() {
    _eState = EState::Run;
    // Both tables are indexed by sub-state, so their order must follow ESubState; Backward, number
    // 3, takes the last entry.
    _subStateToAnims = {AnimGroup::Run, AnimGroup::Run, AnimGroup::Run, AnimGroup::Backward};
    _defenderSubStateToMoveMethods = {MoveMethod::Agent, MoveMethod::Agent, MoveMethod::Agent,
                                      MoveMethod::Agent};
    _nextTimeCheckInhouseAnim = std::numeric_limits<double>::lowest();
}

// The payload's type must match exactly what the sender gave to MakeInject. For any other type
// InjectedAs returns null and the field keeps its value from an earlier entry.
void DefenderRun::OnApplyInjectData(const InjectPtr& injectData) {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Gather:
            if (auto* order = InjectedAs<std::pair<GatherArea*, glm::vec3>>(injectData)) {
                _gatherArea = order->first;
                _gatherAreaOffset = order->second;
            }
            break;
        case Sub::Enemy:
            if (auto* target = InjectedAs<Attacker*>(injectData)) _targetEnemy = *target;
            break;
        case Sub::House:
            if (auto* house = InjectedAs<::House*>(injectData)) _retreatHouse = *house;
            break;
        case Sub::Backward:
            if (auto* point = InjectedAs<glm::vec3>(injectData)) _backwardTarget = *point;
            break;
    }
}

void DefenderRun::OnEnter() {
    _moveState = MoveState::Run;
    // The first gait check waits one period, so a troop still picking up speed is not switched
    // from running to idle at once.
    _nextTimeCheckInhouseAnim = tw::Time::time() + kCheckInhouseAnimPeriod;
    const double now = tw::Time::time();
    // Starting from the largest float makes the first measured distance count as progress,
    // whatever the previous entry left behind.
    _closestDistance = std::numeric_limits<float>::max();
    _lastProgressTime = now;
    const float stopRange =
        _troop->agentHandler() ? _troop->agentHandler()->defaultStopRange() : 0.f;
    switch (static_cast<Sub>(_subState)) {
        case Sub::Gather: {
            if (_gatherArea)
                RequestMoveAgent(_gatherArea->position() + _gatherAreaOffset, stopRange);
            const float rate = _extraAIDefender ? _extraAIDefender->stopWhenGatheringRate() : 0.f;
            // Rolled once per entry, so a troop either may or may not break off this walk for a
            // fight; the choice does not flicker between updates.
            canStopWhenGathering_ = tw::Random::Value() < rate;
            if (canStopWhenGathering_)
                stopWhenGatheringMinTime_ =
                    now + (_extraAIDefender ? _extraAIDefender->stopWhenGatheringMinTime() : 0.f);
            break;
        }
        case Sub::Enemy:
            if (_targetEnemy) {
                // Paired with RemoveAsTargetNotify in OnExit. The move request below goes out only
                // if the brain is still in Run after this call.
                _targetEnemy->SetAsTargetNotify(defender());
                if (_troop && _troopKey && _brain->InState(EState::Run))
                    _troop->RequestMoveAgent(*_troopKey, &_targetEnemy->transform(), rangeAttack());
            }
            break;
        case Sub::House:
            // Cleared on each entry so that OnArrived can report this visit too.
            _reachedHouse = false;
            if (_retreatHouse) {
                _doorMin = _retreatHouse->doorMin();
                _doorMax = _retreatHouse->doorMax();
                const glm::vec3 door = _retreatHouse->door()
                                           ? _retreatHouse->door()->transform().position()
                                           : _retreatHouse->position();
                RequestMoveAgent(door, stopRange);
            }
            break;
        case Sub::Backward:
            RequestMoveAgent(_backwardTarget, stopRange);
            // Faces away from the destination: at x = 0 with the target at x = -5 the direction is
            // +5, so the troop backs towards it.
            TurnTo(_troop->Position() - _backwardTarget);
            _troop->RequestSetBackwardMode(*_troopKey, true,
                                           _extraAI ? _extraAI->backwardSpeed() : 5.f);
            _backwardReleaseTimestamp = now + attackDelay();
            _backwardLastPosition = _troop->Position();
            break;
    }
}

void DefenderRun::OnUpdate(bool allowHeavyTask) {
    const double now = tw::Time::time();
    switch (static_cast<Sub>(_subState)) {
        case Sub::Gather:
            // Scanning is kept to heavy updates. The zero vector passed as source stands for the
            // defender's own point.
            if (allowHeavyTask && canStopWhenGathering_ && now >= stopWhenGatheringMinTime_) {
                if (Attacker* target =
                        _defenderBrain->ScanTarget(rangeAttack(), glm::vec3(0.f), false)) {
                    _brain->TransitionTo(EState::Attack, 0, false, MakeInject(target));
                    return;
                }
            }
            if (_gatherArea) {
                const float left =
                    glm::distance(_troop->Position(), _gatherArea->position() + _gatherAreaOffset);
                // Stalled comes first because it also records progress; behind the reach test it
                // would start watching only within kSettleReach. A troop stuck 0.6 from its anchor
                // settles after half a second, one stuck 2 away keeps trying.
                if (Stalled(left) && left <= kSettleReach) {
                    OnArrived();
                    return;
                }
            }
            break;
        case Sub::Enemy: {
            if (!_defenderBrain->OnLeash(_targetEnemy)) {
                _defenderBrain->BackToGatherArea();
                return;
            }
            // The brain hears arrivals only of walks to a point; a chase ends by reach.
            if (InRange(_targetEnemy, rangeAttack(), false)) {
                OnArrived();
                return;
            }
            break;
        }
        case Sub::House:
            if (InsideDoor() || (Stalled(DistanceToDoor()) && DistanceToDoor() <= kDoorReach)) {
                OnArrived();
                return;
            }
            break;
        case Sub::Backward:
            // Both the release time and the turning wait for a heavy update, so the walk can last
            // slightly longer than attackDelay.
            if (!allowHeavyTask) return;
            if (now >= _backwardReleaseTimestamp) {
                OnArrived();
                return;
            }
            // Without a real move the difference would be close to zero and give no usable
            // direction. After a step from x = 0 to x = -1 it is +1, which keeps the troop's back
            // to its movement.
            if (!AgentHandler::IsApproximatePosition(_troop->Position(), _backwardLastPosition)) {
                TurnTo(_backwardLastPosition - _troop->Position());
                _backwardLastPosition = _troop->Position();
            }
            return;  // a troop walking backwards keeps its gait
    }
    if (IsCurrent()) CheckGait();
}

void DefenderRun::OnExit() {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Enemy:
            if (_targetEnemy) _targetEnemy->RemoveAsTargetNotify(defender());
            break;
        case Sub::Backward:
            // Backward mode is set on the troop, not on this state, so it has to be switched off
            // here or it would outlast the walk.
            _troop->RequestSetBackwardMode(*_troopKey, false, 0.f);
            break;
        default:
            break;
    }
    // Still current while it exits, so the stop is honoured.
    RequestStopAgent();
}

void DefenderRun::CheckGait() {
    const double now = tw::Time::time();
    if (now < _nextTimeCheckInhouseAnim) return;
    // The timer advances even if the agent or the stats are absent, so those cases are retried
    // once per period.
    _nextTimeCheckInhouseAnim = now + kCheckInhouseAnimPeriod;
    const AgentHandler* agent = _troop->agentHandler();
    if (!agent || !_stat) return;
    const glm::vec3 v = agent->velocity();
    const float speed2 = glm::dot(v, v);
    const float idle = _stat->move().idleThreshold();
    const float walk = _stat->move().walkThreshold();
    // Compares squares to avoid a root, and a speed equal to a threshold takes the slower gait.
    // With thresholds 0.5 and 2, speed 1 gives 1 > 0.25 and 1 <= 4, so Walk.
    const MoveState gait = speed2 <= idle * idle   ? MoveState::Idle
                           : speed2 <= walk * walk ? MoveState::Walk
                                                   : MoveState::Run;
    if (gait == _moveState) return;
    _moveState = gait;
    RequestChangeInhouseAnim(GaitAnim(gait));
}

float DefenderRun::DistanceToDoor() const {
    // With no house the distance can never fall within kDoorReach, so a stall alone does not count
    // as arrival.
    if (!_retreatHouse) return std::numeric_limits<float>::max();
    const glm::vec3 p = _troop->Position();
    // Clamping gives the nearest point of the box, so the result is 0 inside it. For a box
    // spanning x 0 to 2, a troop at x = 3 and otherwise within bounds is 1 away.
    return glm::distance(glm::clamp(p, _doorMin, _doorMax), p);
}

bool DefenderRun::Stalled(float distance) {
    const double now = tw::Time::time();
    // Measured against the best distance so far, so slow creeping adds up: from 2.00, reaching
    // 1.97 is no progress but 1.94 is. Moving away never resets the clock.
    if (distance < _closestDistance - kProgressStep) {
        _closestDistance = distance;
        _lastProgressTime = now;
        return false;
    }
    return now - _lastProgressTime >= kStallSeconds;
}

bool DefenderRun::InsideDoor() const {
    if (!_retreatHouse) return false;
    const glm::vec3 p = _troop->Position();
    return p.x >= _doorMin.x && p.x <= _doorMax.x && p.y >= _doorMin.y && p.y <= _doorMax.y &&
           p.z >= _doorMin.z && p.z <= _doorMax.z;
}

void DefenderRun::OnArrived() {
    // A late arrival, after the brain has moved on, must not trigger another transition.
    if (!IsCurrent()) return;
    Defender* self = defender();
    DefenseTeam* team = self ? self->defenseTeam() : nullptr;
    switch (static_cast<Sub>(_subState)) {
        case Sub::Gather: {
            // Copied before the transition, since a new entry into this state could overwrite the
            // field.
            GatherArea* area = _gatherArea;
            _brain->TransitionTo(EState::Idle, 0);
            if (team && self) team->OnMemberGatherDone(self);
            _defenderBrain->SetCompleteGather(true);
            if (self) _defenderBrain->SetRestPosition(self->Position());
            if (area) TurnTo(area->arrow());
            // Only an arrival on the area the team still holds marks it held.
            if (self && self->IsCommander() && area && team && team->gatherArea() == area)
                area->OnCommanderReached();
            return;
        }
        case Sub::Enemy:
            _brain->TransitionTo(EState::Attack, 0, false, MakeInject(_targetEnemy));
            return;
        case Sub::House: {
            // Whichever way the troop got in (door box or the agent's arrival), the house
            // and the team hear of it once.
            if (_reachedHouse) return;
            // This branch makes no transition itself, so later updates inside the door can call it
            // again. The flag is set before the house and team are told, which also covers a
            // repeated call from within them.
            _reachedHouse = true;
            // OnExit has not run at this point, so the agent is stopped explicitly.
            RequestStopAgent();
            ::House* house = _retreatHouse;
            if (house && self) house->DefenderNofityEnter(self);
            if (team && self) team->OnTroopReachedHouse(self, house);
            return;
        }
        case Sub::Backward: {
            // The pause between blows is over: fight whoever is in range, otherwise return to the
            // area.
            if (Attacker* target =
                    _defenderBrain->ScanTarget(rangeAttack(), glm::vec3(0.f), false)) {
                _brain->TransitionTo(EState::Attack, 0, false, MakeInject(target));
                return;
            }
            _defenderBrain->BackToGatherArea();
            return;
        }
    }
}

}  // namespace Battle::TroopFSM
