/*
 * Holds a defender that has been hit until it can act again. The physics body ends PushBack and
 * FlyBack through the brain's OnRigidbodyStop, while this state ends Stun by the clock and GetUp
 * by its animation event. Both of those finish in ResumeAfterKnockBack, which carries out a
 * waiting order or goes idle.
 */
#include "troops/fsm/DefenderPassive.h"

#include "engine/base/Time.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/BrainHost.h"
#include "troops/fsm/DefenderBrain.h"
#include "troops/fsm/DefenderIdle.h"

namespace Battle::TroopFSM {

std::string DefenderPassive::SubStateName(int subState) const {
    switch (static_cast<ESubState>(subState)) {
        case ESubState::PushBack:
            return "PushBack";
        case ESubState::Stun:
            return "Stun";
        case ESubState::FlyBack:
            return "FlyBack";
        case ESubState::GetUp:
            return "GetUp";
    }
    return State::SubStateName(subState);
}

void DefenderPassive::OnSetup() {
    _eState = EState::Passive;
    _subStateToAnims = {AnimGroup::PushBack, AnimGroup::Stun, AnimGroup::Fly, AnimGroup::GetUp};
    // Physics moves the body while it is pushed or flying; the agent takes over again for the stun
    // and for getting up.
    _defenderSubStateToMoveMethods = {MoveMethod::Rigidbody, MoveMethod::Agent,
                                      MoveMethod::Rigidbody, MoveMethod::Agent};
    if (TroopAnimator* animator = _troop ? _troop->Animator() : nullptr)
        animator->getUpEnd.Add(this, "DefenderPassive.getUpEnd", WhileCurrent([this] { OnGetUpEnd(); }));
}

void DefenderPassive::OnApplyInjectData(const InjectPtr& injectData) {
    if (_subState != static_cast<int>(ESubState::Stun)) return;
    const float* duration = InjectedAs<float>(injectData);
    _stunDuration = duration ? *duration : 0.f;
    // A stun of 1.5 entered at 20.0 ends at the first update from 21.5 on. Missing data counts as
    // 0, so the troop is not left stunned.
    _nextStunRelease = tw::Time::time() + _stunDuration;
}

void DefenderPassive::OnUpdate(bool) {
    if (_subState != static_cast<int>(ESubState::Stun)) return;
    if (tw::Time::time() >= _nextStunRelease) static_cast<DefenderBrain*>(_brain)->ResumeAfterKnockBack();
}

void DefenderPassive::OnGetUpEnd() {
    // If another hit has interrupted the getting up, a late clip event must not end the new
    // knock-back.
    if (!_brain->InState(EState::Passive, static_cast<int>(ESubState::GetUp))) return;
    static_cast<DefenderBrain*>(_brain)->ResumeAfterKnockBack();
}

}  // namespace Battle::TroopFSM
