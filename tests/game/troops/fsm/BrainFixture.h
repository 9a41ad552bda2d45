// A brain hosted without a troop: a host that records what the brain asks of it, states
// that record their hooks and can be told to transition from inside them, and a brain
// that registers them.
#pragma once

#include "config/Key.h"
#include "troops/fsm/Brain.h"
#include "troops/fsm/BrainHost.h"
#include "troops/fsm/State.h"
#include "tests/game/troops/fsm/HostStub.h"
#include "util/FrequencyAgent.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace fsmtest {

using namespace Battle::TroopFSM;

struct Host : HostStub {
    glm::vec3 Position() const override { return position; }
    const std::string& traceName() const override { return name; }
    void RequestChangeAnim(AnimGroup a, const Key& k) override {
        if (k == key) anims.push_back(a);
    }
    void RequestChangeMoveMethod(const Key& k, MoveMethod m) override {
        if (k == key) methods.push_back(m);
    }
    void RequestMoveAgent(const Key& k, glm::vec3 d, float) override {
        if (k == key) moves.push_back(d);
    }
    void RequestStopAgent(const Key& k) override {
        if (k == key) ++stops;
    }

    Key key{4242};
    std::string name = "Militia#1";
    glm::vec3 position{0.f};
    std::vector<AnimGroup> anims;
    std::vector<MoveMethod> methods;
    std::vector<glm::vec3> moves;
    int stops = 0;
    Orvel::Util::FrequencyAgent agent;
};

// Sub-states 0..2 play Idle, Run, Attack; defenders use Manual, Agent, Rigidbody; on land
// an attacker uses the same, on a boat Manual, Manual, Rigidbody.
class ProbeState : public State {
public:
    ProbeState(EState e, std::vector<std::string>& log) : _e(e), _log(log) {}

    std::function<void()> onEnter, onExit, onApply;
    std::function<void(bool)> onUpdate;
    std::function<void()> onArrived;
    std::vector<bool> heavyUpdates;

    using State::Guard;
    using State::RequestChangeAnim;
    using State::RequestChangeInhouseAnim;
    using State::RequestMoveAgent;
    using State::RequestStopAgent;

protected:
    void OnSetup() override {
        _eState = _e;
        _subStateToAnims = {AnimGroup::Idle, AnimGroup::Run, AnimGroup::Attack};
        _defenderSubStateToMoveMethods = {MoveMethod::Manual, MoveMethod::Agent,
                                          MoveMethod::Rigidbody};
        _attackerSubStateToMoveMethods = {{MoveMethod::Manual, MoveMethod::Manual},
                                          {MoveMethod::Agent, MoveMethod::Manual},
                                          {MoveMethod::Rigidbody, MoveMethod::Rigidbody}};
    }
    void OnApplyInjectData(const InjectPtr&) override {
        _log.push_back(fmt::format("inject {0}", tw::EnumName(_eState)));
        if (onApply) Take(onApply)();
    }
    void OnEnter() override {
        _log.push_back(fmt::format("enter {0}/{1}", tw::EnumName(_eState), _subState));
        if (onEnter) Take(onEnter)();
    }
    void OnExit() override {
        _log.push_back(fmt::format("exit {0}", tw::EnumName(_eState)));
        if (onExit) Take(onExit)();
    }
    void OnUpdate(bool heavy) override {
        heavyUpdates.push_back(heavy);
        if (onUpdate) onUpdate(heavy);
    }
    void OnMoveArrived() override {
        _log.push_back(fmt::format("arrived {0}", tw::EnumName(_eState)));
        if (onArrived) onArrived();
    }

private:
    // Hooks set by a test fire once, so a hook that transitions cannot chain forever.
    template <typename F>
    static F Take(F& f) {
        F out = std::move(f);
        f = nullptr;
        return out;
    }
    EState _e;
    std::vector<std::string>& _log;
};

class TestBrain : public Brain {
public:
    explicit TestBrain(BrainKind kind = BrainKind::Defender) : Brain(kind) {}
    ProbeState* idle = nullptr;
    ProbeState* run = nullptr;
    ProbeState* attack = nullptr;
    ProbeState* die = nullptr;
    std::vector<std::string> log;
    bool boat = false;
    bool onBoat() const override { return boat; }

protected:
    void OnSetup() override {
        idle = AddState<ProbeState>(EState::Idle, log);
        run = AddState<ProbeState>(EState::Run, log);
        attack = AddState<ProbeState>(EState::Attack, log);
        die = AddState<ProbeState>(EState::Die, log);
    }
};

}  // namespace fsmtest
