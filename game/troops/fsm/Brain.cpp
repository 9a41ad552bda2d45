/*
 * Runs a troop's state machine. Setup binds the brain to its troop and builds the states;
 * TransitionTo then queues or runs a change, and Run carries it out: exit, switch, enter. Each
 * entry takes a new number, kept in the shared BrainLife, and tokens holding that number tell a
 * current callback from a late one. Setup must precede the first transition, since Run needs the
 * troop's key.
 */
#include "troops/fsm/Brain.h"

#include "battle/sides/Side.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Log.h"
#include "flow/BattleTrace.h"
#include "flow/LayerHelper.h"
#include "troops/fsm/BrainHost.h"

#include <algorithm>
#include <stdexcept>

namespace Battle::TroopFSM {

namespace {
// Shared by all brains so that an entry number never comes back, not even in a brain
// that reuses the memory of one that is gone.
uint64_t lastEntry = 0;
}  // namespace

Brain::Brain(BrainKind kind) : _kind(kind), _life(std::make_shared<BrainLife>()) {}

Brain::~Brain() = default;

const TroopExtraAI::Defender* Brain::DefenderExtraAI() const {
    return isDefenderBrain() && _extraAI ? &_extraAI->defender() : nullptr;
}

bool Brain::InState(EState state) const {
    return _currentState && _currentState->eState() == state;
}

bool Brain::InState(EState state, int subState) const {
    return InState(state) && _currentSubState == subState;
}

bool Brain::InState(EState state, std::initializer_list<int> subStates) const {
    return InState(state) &&
           std::find(subStates.begin(), subStates.end(), _currentSubState) != subStates.end();
}

bool Brain::InState(std::initializer_list<EState> states) const {
    return _currentState &&
           std::find(states.begin(), states.end(), _currentState->eState()) != states.end();
}

void Brain::Setup(BrainHost& troop, const Key& key) {
    if (_troop) throw std::logic_error("Brain set up twice");
    _troop = &troop;
    _troopKey = key;
    _side = troop.Side();
    _team = troop.Team();
    _stat = troop.Stat();
    _extraAI = _stat ? &_stat->ExtraAI() : nullptr;
    _island = _side ? _side->island() : nullptr;
    // Side, statistics and masks are filled in before OnSetup and the states' own Setup, so both
    // can read them.
    enemyMask = isDefenderBrain() ? LayerHelper::attackerMask : LayerHelper::defenderMask;
    mapMask = LayerHelper::mapMask;
    enemyMapMask = enemyMask | mapMask;
    OnSetup();
    for (auto& state : _allStates) state->Setup(*this, key);
}

void Brain::TransitionTo(EState nextState, int nextSubState, bool isInit, InjectPtr injectData) {
    // Searched from the back, so a state registered later takes the place of an earlier one with
    // the same identifier.
    for (auto it = _allStates.rbegin(); it != _allStates.rend(); ++it)
        if ((*it)->eState() == nextState)
            return TransitionTo(it->get(), nextSubState, isInit, std::move(injectData));
    tw::LogError("TransitionTo {0} fail!", nextState);
    throw std::logic_error(fmt::format("TransitionTo {0} fail!", nextState));
}

void Brain::TransitionTo(State* nextState, int nextSubState, bool isInit, InjectPtr injectData) {
    if (!nextState) throw std::invalid_argument("TransitionTo a missing state");
    Request request{nextState, nextSubState, isInit, std::move(injectData)};
    if (_transitioning) {
        _waiting.push_back(std::move(request));
        return;
    }
    Run(request);
    int chained = 0;
    while (!_waiting.empty()) {
        // The count belongs to this one outer request: 64 queued transitions may run, and if
        // another still waits the queue is dropped. The troop then stays in the state entered
        // last.
        if (++chained > kMaxChainedTransitions) {
            tw::LogError("Loop state detected");
            _waiting.clear();
            break;
        }
        Request next = std::move(_waiting.front());
        _waiting.pop_front();
        Run(next);
    }
}

void Brain::Run(const Request& r) {
    // Nothing leaves Die.
    if (InState(EState::Die)) return;
    // A repeat of the current entry with the same data is dropped without exit or entry; isInit
    // forces it through.
    if (!r.isInit && r.state == _currentState && r.subState == _currentSubState &&
        r.injectData == _currentInjectData)
        return;

    // The destructor lowers the flag even when a hook throws; left raised, it would make later
    // requests queue without ever running.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(_transitioning);

    _lastState = _currentState;
    _lastSubState = _currentSubState;
    // The exit runs while _currentState is still the old state, so requests it makes from its exit
    // hook pass the current-state check.
    if (_currentState) _currentState->Exit(*_troopKey);

    _currentState = r.state;
    _currentSubState = r.subState;
    _currentInjectData = r.injectData;
    _life->state = r.state;
    // Numbered before Enter, so tokens taken inside the entry hook already belong to the new
    // entry.
    _life->entry = ++lastEntry;
    // A walk asked for by the entry just left must not report to the new one.
    _moveToken = StateToken();
    Trace(*r.state, r.subState);

    r.state->Enter(*_troopKey, r.subState, r.injectData);
    _inhouseAnim = static_cast<AnimGroup>(kEnumNone);
}

void Brain::Trace(const State& state, int subState) const {
    // Leaves before the names are built, so tracing costs almost nothing when off.
    if (!BattleTrace::StatesOn()) return;
    BattleTrace::Emit("troop_state", {{"troop", _troop ? _troop->traceName() : std::string()},
                                      {"state", tw::EnumName(state.eState())},
                                      {"sub", state.SubStateName(subState)}});
}

void Brain::OnUpdate(bool frequencyAllow) {
    if (_currentState) _currentState->Update(*_troopKey, frequencyAllow);
}

void Brain::RequestChangeAnim(const State* requestingState, AnimGroup animGroup) {
    // Drops requests from a state that has already been left, which would otherwise overwrite the
    // animation of its successor.
    if (!requestingState || requestingState != _currentState) return;
    _defaultAnim = animGroup;
    _troop->RequestChangeAnim(animGroup, *_troopKey);
}

void Brain::RequestChangeInhouseAnim(const State* requestingState, AnimGroup animGroup) {
    if (!requestingState || requestingState != _currentState) return;
    _inhouseAnim = animGroup;
    _troop->RequestChangeAnim(animGroup, *_troopKey);
}

void Brain::RequestChangeMoveMethod(const State* requestingState, MoveMethod moveMethod) {
    if (!requestingState || requestingState != _currentState) return;
    _moveMethod = moveMethod;
    _troop->RequestChangeMoveMethod(*_troopKey, moveMethod);
}

void Brain::RequestMoveAgent(const State* requestingState, glm::vec3 destination, float stopRange) {
    if (!requestingState || requestingState != _currentState) return;
    // Set before the troop is asked, so an arrival reported from within that call still counts.
    _moveToken = EntryToken();
    _troop->RequestMoveAgent(*_troopKey, destination, stopRange);
}

void Brain::RequestStopAgent(const State* requestingState) {
    if (!requestingState || requestingState != _currentState) return;
    // An empty token makes NotifyMoveArrived ignore an arrival reported after the stop.
    _moveToken = StateToken();
    _troop->RequestStopAgent(*_troopKey);
}

void Brain::NotifyMoveArrived() {
    if (!_moveToken.IsCurrent()) return;
    // Cleared before the hook, so one walk reports once and a walk started inside the hook keeps
    // its own token.
    _moveToken = StateToken();
    OnMoveArrived();
}

void Brain::OnMoveArrived() {
    if (_currentState) _currentState->OnMoveArrived();
}

}  // namespace Battle::TroopFSM
