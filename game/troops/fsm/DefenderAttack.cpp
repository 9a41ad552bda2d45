/*
 * Runs a defender's fight as a loop of blow and delay. The animator's mid event delivers the blow
 * and its end event closes it, leading either to a step back in Run or to EnemyIdle, where
 * OnUpdate waits out the attack delay. The target comes in as inject data and stays in
 * _targetEnemy through the delay, so the same attacker can be struck again. Once the delay is
 * over, OnUpdate strikes, chases or sends the troop home.
 */
#include "troops/fsm/DefenderAttack.h"

#include "battle/sides/Side.h"
#include "config/TroopExtraAI.h"
#include "engine/base/Time.h"
#include "troops/AgentHandler.h"
#include "troops/Attacker.h"
#include "troops/Defender.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/DefenderBrain.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"

namespace Battle::TroopFSM {

namespace {

using Sub = DefenderAttack::ESubState;
// How far from the wanted point the step back may land on the mesh.
constexpr float kBackwardMeshSearch = 100.f;

}  // namespace

std::string DefenderAttack::SubStateName(int subState) const {
    switch (static_cast<Sub>(subState)) {
        case Sub::Enemy:
            return "Enemy";
        case Sub::EnemyIdle:
            return "EnemyIdle";
    }
    return State::SubStateName(subState);
}

void DefenderAttack::OnSetup() {
    _eState = EState::Attack;
    _subStateToAnims = {AnimGroup::Attack, AnimGroup::Idle};
    _defenderSubStateToMoveMethods = {MoveMethod::Agent, MoveMethod::Agent};
    _targetEnemy = nullptr;
    _hunted = nullptr;
    if (TroopAnimator* animator = _troop ? _troop->Animator() : nullptr) {
        animator->attackMid.Add(this, "DefenderAttack.mid", WhileCurrent([this] { OnAttackMiddle(); }));
        animator->attackEnd.Add(this, "DefenderAttack.end", WhileCurrent([this] { OnAttackEnd(); }));
    }
}

void DefenderAttack::OnApplyInjectData(const InjectPtr& injectData) {
    // Data without an Attacker leaves the old target in place; OnAttackEnd enters EnemyIdle with
    // none and relies on this.
    if (auto* target = InjectedAs<Attacker*>(injectData)) _targetEnemy = *target;
}

void DefenderAttack::OnEnter() {
    if (_subState == static_cast<int>(Sub::Enemy)) {
        if (!_targetEnemy) return;
        TurnToward(_targetEnemy->Position());
        _targetEnemy->SetAsTargetNotify(defender());
        // Kept apart from _targetEnemy so that OnExit unregisters from the attacker it registered
        // with, even if the target has changed since.
        _hunted = _targetEnemy;
        return;
    }
    // The delay runs from the end of the clip, not from the blow: entering at 10.0 with a delay of
    // 1.5 allows the next attack at 11.5.
    _backToAttackTime = tw::Time::time() + attackDelay();
    // Pikes hold their stance between blows.
    const Defender* self = defender();
    if (self && self->defenderID() == DefenderID::Pike) RequestChangeInhouseAnim(AnimGroup::ReadyFight);
}

void DefenderAttack::OnExit() {
    if (_hunted) {
        _hunted->RemoveAsTargetNotify(defender());
        _hunted = nullptr;
    }
}

void DefenderAttack::OnAttackMiddle() {
    // An event that arrives after the brain has left the blow must not deal damage.
    if (!_brain->InState(EState::Attack, static_cast<int>(Sub::Enemy))) return;
    _troop->RequestPerformAttack(*_troopKey, _targetEnemy);
}

void DefenderAttack::OnAttackEnd() {
    if (!_brain->InState(EState::Attack, static_cast<int>(Sub::Enemy))) return;
    if (_extraAI && _extraAI->backwardDuringAttackDelay() && _opponentSide) {
        const glm::vec3 own = _troop->Position();
        glm::vec3 sum(0.f);
        int count = 0;
        for (Troop* t : _opponentSide->troops()) {
            if (!t || !t->IsAlive()) continue;
            // An attacker exactly at backwardHunterRange still counts towards the crowd, whether
            // or not it is fighting this troop.
            if (Orvel::Util::GeoUtil::DistanceCompare(own, t->Position(),
                                                      _extraAI->backwardHunterRange()) > 0)
                continue;
            sum += t->Position();
            ++count;
        }
        if (count > 0) {
            // Steps away from the crowd's mean position, as far as the agent covers in one attack
            // delay. With the troop at x 0, attackers at x 2 and 4, speed 2 and delay 1.5, the
            // mean is 3, the direction is -1 and the wanted point is x -3. Without an agent the
            // speed is 0 and the wanted point is the troop's own position.
            const glm::vec3 away = Orvel::Util::GeoUtil::Normalized(own - sum / static_cast<float>(count));
            const AgentHandler* agent = _troop->agentHandler();
            const float speed = agent ? agent->speed() : 0.f;
            const glm::vec3 wanted = own + away * speed * attackDelay();
            _brain->TransitionTo(EState::Run, 3, false,
                                 MakeInject(Orvel::Util::NavMeshUtil::GetNearestWalkable(
                                     wanted, kBackwardMeshSearch)));
            return;
        }
    }
    _brain->TransitionTo(EState::Attack, static_cast<int>(Sub::EnemyIdle));
}

void DefenderAttack::OnUpdate(bool) {
    if (_subState != static_cast<int>(Sub::EnemyIdle)) return;
    if (tw::Time::time() < _backToAttackTime) return;
    Attacker* previous = _targetEnemy;
    if (InRange(previous, rangeAttack(), true)) {
        _brain->TransitionTo(EState::Attack, static_cast<int>(Sub::Enemy), false, MakeInject(previous));
        return;
    }
    if (_defenderBrain->completeGather()) {
        // OnLeash is false for null, so an empty scan falls through to the walk home just like a
        // target that is too far out.
        Attacker* target =
            _defenderBrain->ScanTarget(rangeChase(), _defenderBrain->gatherCenter(), false);
        if (_defenderBrain->OnLeash(target)) {
            _brain->TransitionTo(EState::Run, 1, false, MakeInject(target));
            return;
        }
    } else if (Attacker* target = _defenderBrain->ScanTarget(rangeAttack(), glm::vec3(0.f), false)) {
        // Not yet gathered: the troop only strikes what it can reach from where it stands, and
        // does not start a chase.
        _brain->TransitionTo(EState::Attack, static_cast<int>(Sub::Enemy), false, MakeInject(target));
        return;
    }
    _defenderBrain->BackToGatherArea();
}

}  // namespace Battle::TroopFSM
