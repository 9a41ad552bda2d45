/*
 * Drives one troop state through set-up, entry, updates and exit, calling the concrete state's
 * hooks at fixed points. Setup has to come first: it stores the key that the other three check and
 * the brain they use. An entry looks up the animation and move method by sub-state before its
 * hooks run, and marks the next update as heavy.
 */
#include "troops/fsm/State.h"

#include "battle/sides/Side.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "troops/fsm/Brain.h"

namespace Battle::TroopFSM {

void State::Setup(Brain& brain, const Key& key) {
    _brain = &brain;
    _troopKey = key;
    _troop = brain.troop();
    _stat = brain.stat();
    _extraAI = brain.extraAI();
    _extraAIDefender = brain.DefenderExtraAI();
    _mySide = brain.side();
    _opponentSide = _mySide ? _mySide->OpponentSide() : nullptr;
    _enterFramestamp = kNeverEntered;
    _heavyPending = false;
    OnSetup();
}

void State::Enter(const Key& key, int subState, const InjectPtr& injectData) {
    if (!KeyOk(key)) return;
    const int64_t frame = tw::Time::frameCount();
    if (_enterFramestamp == frame && _subState == subState && !injectData)
        tw::LogError("Loop state detected");

    // The tables are indexed by sub-state; a sub-state outside them is a programming error.
    const auto index = static_cast<size_t>(subState);
    // at() throws for a sub-state outside the table, before _subState or the entry stamp has
    // changed.
    _brain->RequestChangeAnim(this, _subStateToAnims.at(index));
    const MoveMethod method =
        _brain->isDefenderBrain()
            ? _defenderSubStateToMoveMethods.at(index)
            : _attackerSubStateToMoveMethods.at(index)[_brain->onBoat() ? 1 : 0];
    _brain->RequestChangeMoveMethod(this, method);

    _subState = subState;
    if (injectData) {
        // The data is held only during this hook and released before OnEnter, so a state must take
        // out what it needs there.
        _injectData = injectData;
        OnApplyInjectData(injectData);
        _injectData.reset();
    }
    // Stamped before OnEnter, so a nested entry from there into the same sub-state in this frame,
    // without data, is reported as a loop.
    _enterFramestamp = frame;
    _heavyPending = true;
    OnEnter();
}

void State::Update(const Key& key, bool frequencyAllow) {
    if (!KeyOk(key)) return;
    const bool heavy =
        frequencyAllow || _heavyPending || _enterFramestamp == tw::Time::frameCount();
    // Cleared before OnUpdate: if that re-enters this state, the flag set by Enter survives and
    // the next update is heavy too.
    _heavyPending = false;
    OnUpdate(heavy);
}

void State::Exit(const Key& key) {
    if (!KeyOk(key)) return;
    OnExit();
}

std::string State::SubStateName(int subState) const {
    return std::to_string(subState);
}

bool State::IsCurrent() const {
    return _brain && _brain->currentState() == this;
}

StateToken State::EntryToken() const {
    return IsCurrent() ? _brain->EntryToken() : StateToken();
}

std::weak_ptr<const BrainLife> State::BrainLifeOf() const {
    return _brain ? _brain->Life() : std::weak_ptr<const BrainLife>();
}

void State::RequestChangeAnim(AnimGroup animGroup) {
    if (_brain) _brain->RequestChangeAnim(this, animGroup);
}

void State::RequestChangeInhouseAnim(AnimGroup animGroup) {
    if (_brain) _brain->RequestChangeInhouseAnim(this, animGroup);
}

void State::RequestChangeMoveMethod(MoveMethod moveMethod) {
    if (_brain) _brain->RequestChangeMoveMethod(this, moveMethod);
}

void State::RequestMoveAgent(glm::vec3 destination, float stopRange) {
    if (_brain) _brain->RequestMoveAgent(this, destination, stopRange);
}

void State::RequestStopAgent() {
    if (_brain) _brain->RequestStopAgent(this);
}

}  // namespace Battle::TroopFSM
