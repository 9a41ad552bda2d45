/*
 * Walks a raider through one of five sub-states and decides what follows each walk.
 * OnApplyInjectData stores the path, house, target or point, OnEnter starts the walk and its
 * timers from those fields, and OnUpdate polls until a condition ends the sub-state, so the inject
 * must come before the entry. OnArrival then picks the next transition. House and HouseIdle
 * alternate while pikes block the way, sharing the target house and stand point, which outlive a
 * single entry.
 */
#include "troops/fsm/AttackerRun.h"

#include "config/TroopExtraAI.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Random.h"
#include "troops/fsm/AttackerAttack.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/AttackerIdle.h"
#include "troops/fsm/BrainHost.h"
#include "util/GeoUtil.h"

#include <fmt/format.h>

#include <limits>
#include <stdexcept>
#include <utility>

namespace Battle::TroopFSM {

namespace {
using Sub = AttackerRun::ESubState;
using Orvel::Util::GeoUtil;

AnimGroup GaitAnim(MoveState gait) {
    switch (gait) {
        case MoveState::Run: return AnimGroup::Run;
        case MoveState::Walk: return AnimGroup::Walk;
        case MoveState::Idle: return AnimGroup::Idle;
    }
    // Reached by a value with no case above; running is the fallback.
    return AnimGroup::Run;
}
}  // namespace

std::string AttackerRun::SubStateName(int subState) const {
    switch (static_cast<Sub>(subState)) {
        case Sub::Depart: return "Depart";
        case Sub::House: return "House";
        case Sub::HouseIdle: return "HouseIdle";
        case Sub::Enemy: return "Enemy";
        case Sub::Backward: return "Backward";
    }
    return State::SubStateName(subState);
}

void AttackerRun::OnSetup() {
    // Rows are stored by position, so their order must follow ESubState: row 0 is Depart, row 2
    // HouseIdle, row 4 Backward. A new sub-state needs its row at the matching index. On land only
    // Depart is moved by hand; on a boat they all are.
    SetTables(EState::Run, {
                               {AnimGroup::Run, MoveMethod::Manual, MoveMethod::Manual},
                               {AnimGroup::Run, MoveMethod::Agent, MoveMethod::Manual},
                               {AnimGroup::Idle, MoveMethod::Agent, MoveMethod::Manual},
                               {AnimGroup::Run, MoveMethod::Agent, MoveMethod::Manual},
                               {AnimGroup::Backward, MoveMethod::Agent, MoveMethod::Manual},
                           });
}

void AttackerRun::OnApplyInjectData(const InjectPtr& injectData) {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Depart: {
            auto* path = InjectedAs<std::vector<glm::vec3>>(injectData);
            // Depart has no usable fallback for data of another type, so it throws, while House,
            // Enemy and Backward keep the values they already hold.
            if (!path) throw std::logic_error("AttackerRun Depart needs a path of points");
            _departPath = *path;
            break;
        }
        case Sub::House:
            if (auto* order = InjectedAs<std::pair<House*, glm::vec3>>(injectData)) {
                _targetHouse = order->first;
                _houseStandPosition = order->second;
            }
            break;
        case Sub::Enemy:
            // The stored value is itself a pointer, hence the double indirection: a null result
            // means no Troop* was injected, which differs from an injected null target.
            if (Troop** target = InjectedAs<Troop*>(injectData)) _targetEnemy = *target;
            break;
        case Sub::Backward:
            if (glm::vec3* point = InjectedAs<glm::vec3>(injectData)) _backwardPoint = *point;
            break;
        case Sub::HouseIdle:
            break;
    }
}

void AttackerRun::OnEnter() {
    _moveState = MoveState::Run;
    // The first gait check waits one period, so an agent that has not picked up speed yet is not
    // switched to the idle animation at once.
    _nextTimeCheckInhouseAnim = Now() + kCheckInhouseAnimPeriod;
    switch (static_cast<Sub>(_subState)) {
        case Sub::Depart: {
            // The path survives from an earlier Depart; without this, an entry with no data would
            // walk the old one again.
            if (!_brain->currentInjectData()) _departPath.clear();
            if (_departPath.empty()) {
                // Nowhere to walk: it stands where it should already.
                OnArrival();
                return;
            }
            // The speed is drawn anew for each walk, between 6 and 8 when there are no statistics.
            const glm::vec2 range = _stat ? _stat->DepartSpeed() : glm::vec2(6.f, 8.f);
            _troop->RequestMoveManual(key(), _departPath, Guard([this] { OnArrival(); }),
                                     tw::Random::Range(range.x, range.y));
            break;
        }
        case Sub::House: {
            RequestMoveAgent(_houseStandPosition, 0.f);
            // Starting from the largest float makes the first distance measured count as progress,
            // so a closest distance left from an earlier run cannot end this one.
            _closestStandDistance = std::numeric_limits<float>::max();
            _lastStandProgressTime = Now();
            _scanEnemyWhenRun2House = true;
            // Drawn once per run, not per update: UpdateHouse looks for pikes only if this draw
            // fell below the configured rate, which is 0 without extra AI settings.
            const float rate = _extraAI ? _extraAI->attacker().stopWhenEnemyBlockRate() : 0.f;
            _stopWhenPikeBlockWay = tw::Random::Value() < rate;
            break;
        }
        case Sub::HouseIdle:
            _houseIdleReleaseTimestamp =
                Now() + (_extraAI ? _extraAI->attacker().stopWhenEnemyBlockRedecide() : 0.f);
            break;
        case Sub::Enemy:
            // With no target nothing is started or registered; the next OnUpdate sends the raider
            // back to the house.
            if (!_targetEnemy) break;
            _host->RegisterAsHunter(_targetEnemy);
            _host->RequestMoveAgentToTarget(key(), _targetEnemy, _host->RangeAttack());
            break;
        case Sub::Backward:
            RequestMoveAgent(_backwardPoint, 0.f);
            // Facing the enemies it backs away from, once the agent stops.
            _troop->RequestRotationTo(_troop->Position() - _backwardPoint, key());
            _troop->RequestSetBackwardMode(key(), true, _extraAI ? _extraAI->backwardSpeed() : 5.f);
            // The step back lasts at most about one attack delay, or 1 second without statistics,
            // even if the point is not reached by then.
            _backwardReleaseTimestamp = Now() + (_stat ? _stat->BaseAttackDelay() : 1.f);
            break;
    }
}

void AttackerRun::OnExit() {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Depart:
            // Reported however Depart ends, so a departure cut short by another transition counts
            // as done too.
            _attackerBrain->ReportDepartDone();
            break;
        case Sub::Enemy:
            // Balances the registration in OnEnter. Brain::Run exits the old entry before the new
            // one gets its data, so when one enemy follows another this is still the old target.
            if (_targetEnemy) _host->UnregisterAsHunter(_targetEnemy);
            break;
        case Sub::Backward:
            _troop->RequestSetBackwardMode(key(), false, 0.f);
            break;
        default:
            break;
    }
    RequestStopAgent();
}

void AttackerRun::OnUpdate(bool allowHeavyTask) {
    // Checked without waiting for the heavy-task turn, so a raider does not keep running after a
    // dead target.
    if (_subState == static_cast<int>(Sub::Enemy) &&
        (!_targetEnemy || !_host->IsTargetAlive(_targetEnemy))) {
        _attackerBrain->BackToAttackHouse();
        // The rest of this update belongs to whatever sub-state is current now.
        if (!IsCurrent()) return;
    }
    switch (static_cast<Sub>(_subState)) {
        case Sub::House:
            CheckGait();
            UpdateHouse(allowHeavyTask);
            break;
        case Sub::HouseIdle:
            CheckGait();
            UpdateHouseIdle(allowHeavyTask);
            break;
        case Sub::Enemy:
            CheckGait();
            break;
        case Sub::Backward:
            // OnArrival scans for targets here, which is heavy work, so an elapsed delay still
            // waits for the throttle.
            if (allowHeavyTask && Now() >= _backwardReleaseTimestamp) OnArrival();
            break;
        case Sub::Depart:
            break;
    }
}

void AttackerRun::CheckGait() {
    if (Now() < _nextTimeCheckInhouseAnim) return;
    _nextTimeCheckInhouseAnim = Now() + kCheckInhouseAnimPeriod;
    const glm::vec3 v = _host->AgentVelocity();
    const float speed2 = glm::dot(v, v);
    const float idle = _stat ? _stat->move().idleThreshold() : 0.1f;
    const float walk = _stat ? _stat->move().walkThreshold() : 3.f;
    MoveState gait = MoveState::Run;
    if (speed2 <= idle * idle)
        gait = MoveState::Idle;
    else if (speed2 <= walk * walk)
        gait = MoveState::Walk;
    // Only a change of gait is passed on, so the running animation is not requested again at each
    // check.
    if (gait == _moveState) return;
    _moveState = gait;
    RequestChangeInhouseAnim(GaitAnim(gait));
}

// The order sets the priority: blocking pikes first, then arrival by stalling, then enemies. Each
// transition asked for here runs at once, so the method returns straight after it rather than act
// on a state already left.
void AttackerRun::UpdateHouse(bool allowHeavyTask) {
    if (!allowHeavyTask) return;
    if (_stopWhenPikeBlockWay && ArePikesBlockingTheWay()) {
        _brain->TransitionTo(EState::Run, static_cast<int>(Sub::HouseIdle));
        return;
    }
    if (StalledNearStand()) {
        OnArrival();
        return;
    }
    if (!_scanEnemyWhenRun2House) return;
    const bool combative = _extraAI && _extraAI->scanType() == ScanType::MeleeCombative;
    // Combative raiders look as far as the chase range and may pick a defender they must first run
    // to; the others look only within attack range.
    const auto choice = _attackerBrain->ScanSkillOrNormal(combative ? _host->RangeChase()
                                                                    : _host->RangeAttack());
    // When the skill branch owns the decision no transition is made here, even if it found no
    // target.
    if (choice.skill || !choice.target) return;
    if (InAttackRange(choice.target, false))
        _brain->TransitionTo(EState::Attack, static_cast<int>(AttackerAttack::ESubState::Enemy),
                             false, MakeInject(choice.target));
    else
        _brain->TransitionTo(EState::Run, static_cast<int>(Sub::Enemy), false,
                             MakeInject(choice.target));
}

bool AttackerRun::StalledNearStand() {
    // Raiders of a team crowd the same house: the agents push each other off their stand
    // points and would wait there for ever. One that has stopped getting closer, near
    // enough, has arrived.
    const float distance = glm::distance(_troop->Position(), _houseStandPosition);
    // Progress is measured against the closest distance so far, not the last one, so small steps
    // add up. From a closest of 1.0, reaching 0.95 changes nothing, but 0.85 lies below 0.9,
    // becomes the new closest and restarts the timer.
    if (distance < _closestStandDistance - kStandProgressStep) {
        _closestStandDistance = distance;
        _lastStandProgressTime = Now();
        return false;
    }
    // Both conditions are needed: a raider held up farther than 1.5 units away has not arrived,
    // however long it stands.
    return distance <= kStandSettleReach && Now() - _lastStandProgressTime >= kStandStallSeconds;
}

void AttackerRun::UpdateHouseIdle(bool allowHeavyTask) {
    if (!allowHeavyTask || Now() < _houseIdleReleaseTimestamp) return;
    const float rate = _extraAI ? _extraAI->attacker().stopWhenEnemyBlockRate() : 0.f;
    // The draw comes first and spares the path search when it fails. Each wait ends in a new draw,
    // so a raider may run on although the pikes still stand there.
    if (tw::Random::Value() < rate && ArePikesBlockingTheWay()) {
        _houseIdleReleaseTimestamp = Now() + _extraAI->attacker().stopWhenEnemyBlockRedecide();
        return;
    }
    // This is a full new House entry: the stall timing starts over and the choice to stop for
    // pikes is drawn again.
    _brain->TransitionTo(EState::Run, static_cast<int>(Sub::House), false,
                         MakeInject(std::make_pair(_targetHouse, _houseStandPosition)));
}

void AttackerRun::OnArrival() {
    switch (static_cast<Sub>(_subState)) {
        case Sub::Depart:
            _attackerBrain->OnDepartArrived();
            break;
        case Sub::House:
            _brain->TransitionTo(EState::Idle,
                                 static_cast<int>(AttackerIdle::ESubState::WaitAttackHouse), false,
                                 MakeInject(_targetHouse));
            break;
        case Sub::HouseIdle:
            break;
        case Sub::Enemy:
            _brain->TransitionTo(EState::Attack, static_cast<int>(AttackerAttack::ESubState::Enemy),
                                 false, MakeInject(_targetEnemy));
            break;
        case Sub::Backward: {
            const auto choice = _attackerBrain->ScanSkillOrNormal(_host->RangeAttack());
            // The raider stays in Backward here. If the skill branch starts no cast, the next
            // heavy update finds the delay still elapsed and scans again.
            if (choice.skill) return;
            if (choice.target)
                _brain->TransitionTo(EState::Attack,
                                     static_cast<int>(AttackerAttack::ESubState::Enemy), false,
                                     MakeInject(choice.target));
            else if (_attackerBrain->onBoat())
                _brain->TransitionTo(EState::Idle, static_cast<int>(AttackerIdle::ESubState::Idle));
            else
                _attackerBrain->BackToAttackHouse();
            break;
        }
    }
}

// Follows the path segment by segment and measures how far along it the point nearest the pikes
// lies. With corners at x = 0, 4 and 12 and pikes at x = 7, 2 units aside, the first segment gives
// 4, short of the default stretch of 5 to 8. The second gives 4 + 3 = 7, and 2 is under 3.5, so
// the way is blocked.
bool AttackerRun::ArePikesBlockingTheWay() const {
    const std::optional<glm::vec3> centroid = _host->NearestInlinePikeCentroid();
    if (!centroid) return false;
    const std::optional<std::vector<glm::vec3>> path = _host->AgentCompletePath();
    if (!path) return false;
    const glm::vec2 stretch =
        _extraAI ? _extraAI->attacker().stopWhenEnemyBlockDistance() : glm::vec2(5.f, 8.f);
    float travelled = 0.f;
    // Writing i + 1 < size keeps an empty or one-point path out of the loop, where size - 1 would
    // wrap around on an empty one.
    for (size_t i = 0; i + 1 < path->size() && travelled < stretch.y; ++i) {
        const glm::vec3 a = (*path)[i];
        const glm::vec3 b = (*path)[i + 1];
        const glm::vec3 nearest = GeoUtil::NearestPointOnFiniteLine(a, b, *centroid);
        const float along = travelled + glm::distance(a, nearest);
        if (along > stretch.x && along < stretch.y &&
            GeoUtil::DistanceCompare(*centroid, nearest, kPikeBlockDistance) < 0)
            return true;
        travelled += glm::distance(a, b);
    }
    return false;
}

}  // namespace Battle::TroopFSM
