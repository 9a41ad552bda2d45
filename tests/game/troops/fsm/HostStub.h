// The parts of a brain host a test does not care about, answered with nothing: a test
// host derives from this and overrides what it records.
#pragma once

#include "troops/fsm/BrainHost.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace fsmtest {

// Implements the BrainHost interface with inert answers, so that a brain can run in a test without
// a real troop behind it. Queries return null pointers or fixed values: a living host at the
// origin, facing +z, hunted by nobody. Requests and notifications have empty bodies, so nothing a
// brain asks for changes what the queries say next.
struct HostStub : Battle::TroopFSM::BrainHost {
    ::Side* Side() const override { return nullptr; }
    ::Team* Team() const override { return nullptr; }
    const TroopStatConfig* Stat() const override { return nullptr; }
    glm::vec3 Position() const override { return glm::vec3(0.f); }
    glm::vec3 Forward() const override { return {0.f, 0.f, 1.f}; }
    const std::string& traceName() const override {
        // The caller gets a reference, so the string has to outlive the call; a plain local would
        // leave it dangling.
        static const std::string name = "Host";
        return name;
    }
    ::Troop* AsTroop() override { return nullptr; }
    ::TroopAnimator* Animator() const override { return nullptr; }
    ::AgentHandler* agentHandler() override { return nullptr; }
    tw::Transform* GetBone(tw::HumanBone) const override { return nullptr; }
    bool IsAlive() const override { return true; }
    int HunterCount() const override { return 0; }
    // Goes through the virtual Position(), so a derived host that overrides the position moves
    // this point too.
    glm::vec3 ColliderHittable() const override { return Position() + glm::vec3(0.f, 2.f, 0.f); }

    void RequestChangeAnim(AnimGroup, const Key&) override {}
    void RequestSetTransformParent(tw::Transform*, const Key&) override {}
    void RequestSetPosition(glm::vec3, const Key&, bool) override {}
    void RequestRotationTo(glm::vec3, const Key&) override {}
    void RequestChangeMoveMethod(const Key&, MoveMethod) override {}
    void RequestMoveAgent(const Key&, glm::vec3, float) override {}
    void RequestMoveAgent(const Key&, const tw::Transform*, float) override {}
    void RequestStopAgent(const Key&) override {}
    void RequestSetBackwardMode(const Key&, bool, float) override {}
    // The callback is dropped uncalled; a test that depends on it has to override this.
    void RequestMoveManual(const Key&, const std::vector<glm::vec3>&, std::function<void()>,
                           float) override {}
    void RequestPerformAttack(const Key&, ::Troop*) override {}
    void StartCastSkill(const SkillParams&) override {}
    void OnDieAnimEnd(const Key&) override {}
    void SetAsTargetNotify(::Troop*) override {}
    void RemoveAsTargetNotify(::Troop*) override {}
    void TrackSequence(tw::Tween) override {}
    void TrackStop(std::function<void()>) override {}
};

}  // namespace fsmtest
