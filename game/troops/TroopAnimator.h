// The troop's side of the engine animator: behaviour asks for an animation group, this
// picks one of the group's animations, cross-fades to its state and sets the kind's
// speed for it; the clips' events (by function name) become the events below, which the
// brain's states and the skills subscribe to. Also the humanoid bones, as launch and
// stick points. Lives on the troop object next to its Animator, whose skeleton's root
// bone is the troop's model (so the model's bones are the animated ones).
#pragma once

#include "troops/AnimEvent.h"
#include "troops/AnimHashHolder.h"
#include "troops/TroopAnimConfig.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>

class Troop;
class GameConfig;

class TroopAnimator : public tw::Component, public tw::IAnimationEventReceiver {
public:
    static constexpr float CROSS_FADE_TIME = 0.15f;  // seconds of game time

    // The event function names clips may use, in the order of the entry points below.
    static constexpr std::array<std::string_view, 9> kEventNames{
        "AttackMid", "AttackEnd", "DieEnd",  "GetUpEnd", "SkillMid",
        "SkillEnd",  "ItemMid",   "ItemEnd", "RunMid"};
    static bool HandlesEvent(std::string_view function);

    // Shared tables, built when the first troop animator needs them.
    static const AnimHashHolder& hashHolder();

    // Also drops every subscription of the troop's previous life: a reused troop's old
    // states must not act on its new one. The sound comes from the game configuration
    // reached through Shortcut (none without a game manager).
    void Setup(Troop* troop, std::shared_ptr<const TroopAnimConfig> animConfig);
    void Setup(Troop* troop, std::shared_ptr<const TroopAnimConfig> animConfig,
               const GameConfig* gameConfig);

    void SetAnimation(AnimGroup animGroup);
    // Plays the last chosen animation again, with its fade and speed.
    void SetAnimation();
    void SetSpeed(float speed);
    // LastBone answers the hips; null before the animator has its controller.
    tw::Transform* GetBone(tw::HumanBone bone) const;

    // Entry points of the clips' events.
    void AttackMid() { attackMid.Invoke(); }
    void AttackEnd() { attackEnd.Invoke(); }
    void DieEnd() { dieEnd.Invoke(); }
    void GetUpEnd() { getUpEnd.Invoke(); }
    void SkillMid() { skillMid.Invoke(); }
    void SkillEnd() { skillEnd.Invoke(); }
    void ItemMid() { itemMid.Invoke(); }
    void ItemEnd() { itemEnd.Invoke(); }
    // A footstep: the kind's run sound.
    void RunMid();

    void OnAnimationEvent(std::string_view function) override;

    tw::Animator* animator() const { return _animatorRef; }
    const TroopAnimConfig* config() const { return _config.get(); }
    Troop* troop() const { return _troop; }
    const std::pair<int, AnimType>& hashAnimTuple() const { return _hashAnimTuple; }
    const tw::AssetRef& runClip() const { return _runClip; }

    // Subscribe with Add(owner, &Owner::Method), unsubscribe with Remove.
    AnimEvent attackMid, attackEnd, dieEnd, getUpEnd, skillMid, skillEnd, itemMid, itemEnd;

    void Serialize(tw::Archive& ar) override;
    void Awake() override;

private:
    void ApplyClips();

    tw::Animator* _animatorRef = nullptr;
    std::shared_ptr<const TroopAnimConfig> _config;
    Troop* _troop = nullptr;
    tw::AssetRef _runClip;
    std::pair<int, AnimType> _hashAnimTuple{tw::Animator::StringToHash("Idle"), AnimType::Idle};
};
