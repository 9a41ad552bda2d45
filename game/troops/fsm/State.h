// One state of a troop's brain (idle, run, attack, ...). Each state object is made once
// per brain and entered again and again; entering a sub-state sets the troop's animation
// and move method from the state's tables, so concrete states only make decisions.
#pragma once

#include "config/Identifiers.h"
#include "config/Key.h"
#include "config/TroopExtraAI.h"
#include "troops/AnimIdentifiers.h"
#include "troops/fsm/EState.h"
#include "troops/fsm/InjectData.h"
#include "troops/fsm/StateToken.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Side;
class TroopStatConfig;

namespace Battle::TroopFSM {

class Brain;
class BrainHost;

class State {
public:
    static constexpr int64_t kNeverEntered = std::numeric_limits<int32_t>::min();

    State() = default;
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    EState eState() const { return _eState; }
    // The sub-state of the last entry.
    int subState() const { return _subState; }
    int64_t enterFramestamp() const { return _enterFramestamp; }

    // Framework operations; the last three do nothing for a foreign key.
    virtual void Setup(Brain& brain, const Key& key);
    void Enter(const Key& key, int subState, const InjectPtr& injectData);
    void Update(const Key& key, bool frequencyAllow);
    void Exit(const Key& key);

    // For the trace; concrete states name their sub-states, others show the number.
    virtual std::string SubStateName(int subState) const;

    bool IsCurrent() const;
    // The entry now running; not current once this state has been left.
    StateToken EntryToken() const;
    // Wraps a callback (tween end, timer) so that it runs only while the entry that made
    // it is still current: a callback of a state left in the meantime does nothing.
    template <typename F>
    auto Guard(F fn) const {
        return [token = EntryToken(), fn = std::move(fn)](auto&&... args) mutable {
            if (token.IsCurrent()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Wraps a handler subscribed once at set-up (an animation event) so that it runs only
    // while this state is current and its brain still exists: the handlers of a brain the
    // pool dropped stay silent even if the event outlives it.
    template <typename F>
    auto WhileCurrent(F fn) const {
        return [life = BrainLifeOf(), self = this, fn = std::move(fn)](auto&&... args) mutable {
            auto l = life.lock();
            if (l && l->state == self) fn(std::forward<decltype(args)>(args)...);
        };
    }

protected:
    virtual void OnSetup() {}
    virtual void OnApplyInjectData(const InjectPtr&) {}
    virtual void OnEnter() {}
    virtual void OnUpdate(bool /*allowHeavyTask*/) {}
    virtual void OnExit() {}
    // The agent reached the point this entry asked for.
    virtual void OnMoveArrived() {}

    // Requests made as this state; the brain drops them once this state is not current.
    void RequestChangeAnim(AnimGroup animGroup);
    void RequestChangeInhouseAnim(AnimGroup animGroup);
    void RequestChangeMoveMethod(MoveMethod moveMethod);
    void RequestMoveAgent(glm::vec3 destination, float stopRange);
    void RequestStopAgent();

    Brain* _brain = nullptr;
    ::Side* _mySide = nullptr;
    ::Side* _opponentSide = nullptr;
    BrainHost* _troop = nullptr;
    std::optional<Key> _troopKey;
    int _subState = 0;
    int64_t _enterFramestamp = kNeverEntered;
    const TroopStatConfig* _stat = nullptr;
    const TroopExtraAI* _extraAI = nullptr;
    const TroopExtraAI::Defender* _extraAIDefender = nullptr;
    EState _eState = EState::Idle;
    std::vector<AnimGroup> _subStateToAnims;
    std::vector<MoveMethod> _defenderSubStateToMoveMethods;
    // [sub-state][0 on land, 1 on a boat]
    std::vector<std::array<MoveMethod, 2>> _attackerSubStateToMoveMethods;
    InjectPtr _injectData;

private:
    friend class Brain;
    std::weak_ptr<const BrainLife> BrainLifeOf() const;
    bool KeyOk(const Key& key) const { return _troopKey && *_troopKey == key; }

    // The first update after an entry is heavy, also when the entry came after this
    // frame's update (from an animation event or a nested transition).
    bool _heavyPending = false;
};

}  // namespace Battle::TroopFSM
