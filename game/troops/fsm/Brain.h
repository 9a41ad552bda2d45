// A troop's behaviour: a finite-state machine over a fixed set of state objects, made
// once per troop set-up and dropped when the troop goes back to its pool. The attacker
// and defender brains derive from it and register their states.
//
// Transitions requested while another one is running (from an exit, an inject or an
// entry hook) wait until it has finished and then run in the order they were asked, so
// every exit precedes its entry and no entry is cut in half. Transitions requested from
// an update or a callback run at once.
#pragma once

#include "config/Identifiers.h"
#include "config/Key.h"
#include "config/TroopExtraAI.h"
#include "troops/AnimIdentifiers.h"
#include "troops/fsm/EState.h"
#include "troops/fsm/InjectData.h"
#include "troops/fsm/State.h"
#include "troops/fsm/StateToken.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AttackEffectUnit;
class Island;
class Side;
class Team;
class TroopStatConfig;

namespace Battle::TroopFSM {

class BrainHost;

enum class BrainKind : int32_t { Attacker = 0, Defender = 1 };

class Brain {
public:
    // Chained transitions beyond this many in one request are a loop between hooks.
    static constexpr int kMaxChainedTransitions = 64;

    explicit Brain(BrainKind kind);
    virtual ~Brain();
    Brain(const Brain&) = delete;
    Brain& operator=(const Brain&) = delete;

    BrainHost* troop() const { return _troop; }
    BrainKind kind() const { return _kind; }
    bool isDefenderBrain() const { return _kind == BrainKind::Defender; }
    // The attacker brain answers from its boat flag.
    virtual bool onBoat() const { return false; }
    // The defender settings states read: the defender brain takes them from its team's
    // member statistics, so a commander behaves like its members.
    virtual const TroopExtraAI::Defender* DefenderExtraAI() const;

    // All false before the first transition.
    bool InState(EState state) const;
    bool InState(EState state, int subState) const;
    bool InState(EState state, std::initializer_list<int> subStates) const;
    bool InState(std::initializer_list<EState> states) const;

    // Once per brain: reads side, team and statistics from the troop, builds the states
    // (OnSetup) and sets each up in order. Enters no state.
    void Setup(BrainHost& troop, const Key& key);

    // The last registered state of that identifier; logs and throws when there is none.
    void TransitionTo(EState nextState, int nextSubState = 0, bool isInit = false,
                      InjectPtr injectData = nullptr);
    void TransitionTo(State* nextState, int nextSubState = 0, bool isInit = false,
                      InjectPtr injectData = nullptr);

    // Each frame, from the troop, with its throttle's permission for heavy work.
    void OnUpdate(bool frequencyAllow);

    // Honoured only when the requesting state is the current one.
    void RequestChangeAnim(const State* requestingState, AnimGroup animGroup);
    void RequestChangeInhouseAnim(const State* requestingState, AnimGroup animGroup);
    void RequestChangeMoveMethod(const State* requestingState, MoveMethod moveMethod);
    void RequestMoveAgent(const State* requestingState, glm::vec3 destination, float stopRange);
    void RequestStopAgent(const State* requestingState);

    // From the troop: its agent has arrived. Reaches OnMoveArrived only when the entry
    // that asked for the walk is still current.
    void NotifyMoveArrived();

    virtual void OnStartDie() {}
    virtual void OnTakeAttackEffect(const AttackEffectUnit* /*attackEffect*/) {}
    virtual void OnRigidbodyStop() {}

    // The current entry; tokens of earlier entries and of other brains never match it.
    StateToken EntryToken() const { return StateToken(_life, _life->entry); }
    // Expires with the brain; what subscriptions hold instead of the brain itself.
    std::weak_ptr<const BrainLife> Life() const { return _life; }

    State* currentState() const { return _currentState; }
    int currentSubState() const { return _currentSubState; }
    const InjectPtr& currentInjectData() const { return _currentInjectData; }
    State* lastState() const { return _lastState; }
    int lastSubState() const { return _lastSubState; }
    AnimGroup defaultAnim() const { return _defaultAnim; }
    AnimGroup inhouseAnim() const { return _inhouseAnim; }
    MoveMethod moveMethod() const { return _moveMethod; }
    const std::vector<std::unique_ptr<State>>& allStates() const { return _allStates; }
    ::Side* side() const { return _side; }
    ::Team* team() const { return _team; }
    const Key* troopKey() const { return _troopKey ? &*_troopKey : nullptr; }
    const TroopStatConfig* stat() const { return _stat; }
    const TroopExtraAI* extraAI() const { return _extraAI; }
    ::Island* island() const { return _island; }

    int enemyMask = 0;
    int enemyMapMask = 0;
    int mapMask = 0;

protected:
    // The subclass registers its states here, with AddState.
    virtual void OnSetup() = 0;
    // Default: the current state's own arrival hook.
    virtual void OnMoveArrived();

    template <typename S, typename... Args>
    S* AddState(Args&&... args) {
        auto state = std::make_unique<S>(std::forward<Args>(args)...);
        S* raw = state.get();
        _allStates.push_back(std::move(state));
        return raw;
    }

private:
    struct Request {
        State* state;
        int subState;
        bool isInit;
        InjectPtr injectData;
    };
    void Run(const Request& request);
    void Trace(const State& state, int subState) const;

    BrainHost* _troop = nullptr;
    ::Side* _side = nullptr;
    ::Team* _team = nullptr;
    std::optional<Key> _troopKey;
    const TroopStatConfig* _stat = nullptr;
    const TroopExtraAI* _extraAI = nullptr;
    ::Island* _island = nullptr;
    State* _currentState = nullptr;
    int _currentSubState = 0;
    InjectPtr _currentInjectData;
    State* _lastState = nullptr;
    int _lastSubState = 0;
    AnimGroup _defaultAnim = static_cast<AnimGroup>(kEnumNone);
    AnimGroup _inhouseAnim = static_cast<AnimGroup>(kEnumNone);
    MoveMethod _moveMethod = static_cast<MoveMethod>(kEnumNone);
    std::vector<std::unique_ptr<State>> _allStates;

    BrainKind _kind;
    std::shared_ptr<BrainLife> _life;
    bool _transitioning = false;
    std::deque<Request> _waiting;
    // The entry whose walk may report its arrival.
    StateToken _moveToken;
};

}  // namespace Battle::TroopFSM
