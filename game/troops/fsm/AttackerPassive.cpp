/*
 * Carries a raider through a knock-back until it can act again. The brain chooses each sub-state,
 * moving on from PushBack and FlyBack when the body stops, while Stun ends by its timer and GetUp
 * by its clip event. Both of these finish through ResumeNormalBehaviour.
 */
#include "troops/fsm/AttackerPassive.h"

#include "troops/AnimEvent.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/BrainHost.h"

namespace Battle::TroopFSM {

namespace {
using Sub = AttackerPassive::ESubState;
}

std::string AttackerPassive::SubStateName(int subState) const {
    switch (static_cast<Sub>(subState)) {
        case Sub::PushBack: return "PushBack";
        case Sub::Stun: return "Stun";
        case Sub::FlyBack: return "FlyBack";
        case Sub::GetUp: return "GetUp";
    }
    return State::SubStateName(subState);
}

void AttackerPassive::OnSetup() {
    SetTables(EState::Passive, {
                                   {AnimGroup::PushBack, MoveMethod::Rigidbody, MoveMethod::Rigidbody},
                                   {AnimGroup::Stun, MoveMethod::Agent, MoveMethod::Manual},
                                   {AnimGroup::Fly, MoveMethod::Rigidbody, MoveMethod::Rigidbody},
                                   {AnimGroup::GetUp, MoveMethod::Agent, MoveMethod::Manual},
                               });
    if (AnimEvent* getUpEnd = _host->AnimEvents().getUpEnd)
        getUpEnd->Add(this, "AttackerPassive.getUpEnd", WhileCurrent([this] { OnGetUpEnd(); }));
}

void AttackerPassive::OnApplyInjectData(const InjectPtr& injectData) {
    // Only Stun carries a payload, a float in seconds already reduced by resistance. Without one
    // the stun lasts 0 and ends at the next update.
    if (_subState != static_cast<int>(Sub::Stun)) return;
    const float* duration = InjectedAs<float>(injectData);
    _stunDuration = duration ? *duration : 0.f;
}

void AttackerPassive::OnEnter() {
    // Relies on the duration having been injected before entry.
    if (_subState == static_cast<int>(Sub::Stun)) _nextStunRelease = Now() + _stunDuration;
}

void AttackerPassive::OnUpdate(bool) {
    if (_subState == static_cast<int>(Sub::Stun) && Now() >= _nextStunRelease)
        _attackerBrain->ResumeNormalBehaviour();
}

void AttackerPassive::OnGetUpEnd() {
    // A get-up event that arrives during another sub-state, such as a new push, must not end it
    // early.
    if (_brain->InState(EState::Passive, static_cast<int>(Sub::GetUp)))
        _attackerBrain->ResumeNormalBehaviour();
}

}  // namespace Battle::TroopFSM
