/*
 * Drives a troop's engine animator and passes clip events on to gameplay. Setup has to come first:
 * it binds the troop and its configuration, clears old subscribers, installs the kind's clips and
 * picks the run sound. After that SetAnimation stores a state hash with its animation type and
 * plays it, while events arrive by name in OnAnimationEvent and go out through the AnimEvent
 * members or, for footsteps, to the audio service.
 */
#include "troops/TroopAnimator.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/TroopStatConfig.h"
#include "flow/AudioService.h"
#include "flow/Shortcut.h"
#include "troops/Troop.h"

#include "engine/anim/AnimationClip.h"
#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

#include <algorithm>

TW_COMPONENT(TroopAnimator)

bool TroopAnimator::HandlesEvent(std::string_view function) {
    return std::find(kEventNames.begin(), kEventNames.end(), function) != kEventNames.end();
}

const AnimHashHolder& TroopAnimator::hashHolder() {
    static const AnimHashHolder holder;
    return holder;
}

void TroopAnimator::Serialize(tw::Archive& ar) {
    ar.Field("animator", _animatorRef);
}

void TroopAnimator::Awake() {
    // Looks for the animator only when serialization has not already supplied one.
    if (!_animatorRef) _animatorRef = gameObject().GetComponent<tw::Animator>();
}

void TroopAnimator::Setup(Troop* troop, std::shared_ptr<const TroopAnimConfig> animConfig) {
    Setup(troop, std::move(animConfig), Shortcut::Config());
}

void TroopAnimator::Setup(Troop* troop, std::shared_ptr<const TroopAnimConfig> animConfig,
                          const GameConfig* gameConfig) {
    // The result is ignored; the call makes sure the shared tables are built now and not at the
    // first animation.
    hashHolder();
    _troop = troop;
    _config = std::move(animConfig);
    for (AnimEvent* e :
         {&attackMid, &attackEnd, &dieEnd, &getUpEnd, &skillMid, &skillEnd, &itemMid, &itemEnd})
        e->Clear();
    if (!_animatorRef) _animatorRef = gameObject().GetComponent<tw::Animator>();
    if (_animatorRef && _animatorRef->applyRootMotion()) {
        // The troop's handlers move it; a clip's travel would fight them.
        tw::LogError("Animator for {0} applyRootMotion not set right",
                     troop ? troop->gameObject().name() : gameObject().name());
        _animatorRef->SetApplyRootMotion(false);
    }
    ApplyClips();
    // Cleared before the lookup, so a reused troop that finds no sounds does not keep the run
    // sound of its previous life.
    _runClip = tw::AssetRef();
    const TroopsSoundConfig* sounds = nullptr;
    if (gameConfig && gameConfig->Audio()) sounds = gameConfig->Audio()->sound.troops.get();
    if (sounds && troop && troop->Stat())
        _runClip = sounds->GetTroop(troop->Stat()->Classify()).Run();
}

void TroopAnimator::ApplyClips() {
    if (!_animatorRef || !_config) return;
    for (const auto& [type, unit] : _config->anims) {
        if (unit.OverrideClip().empty()) continue;
        std::vector<tw::SerialError> errors;
        // A clip that fails to load is logged and skipped, and the remaining overrides are still
        // applied.
        auto clip = tw::AnimationClip::Load(unit.OverrideClip(), &errors);
        if (!clip) {
            for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
            continue;
        }
        _animatorRef->SetOverrideClip(hashHolder().HashOf(type), std::move(clip));
    }
}

void TroopAnimator::SetAnimation(AnimGroup animGroup) {
    _hashAnimTuple = hashHolder().GetAnimHash(animGroup);
    SetAnimation();
}

void TroopAnimator::SetAnimation() {
    if (!_animatorRef) return;
    // The pair is split: the hash selects the state to fade to, and the type looks up the speed.
    // Without a configuration the fade still happens and the speed stays as it was.
    _animatorRef->CrossFade(_hashAnimTuple.first, CROSS_FADE_TIME);
    if (!_config) return;
    const float speed = (*_config)[_hashAnimTuple.second].Speed();
    if (_animatorRef->speed() != speed) _animatorRef->SetSpeed(speed);
}

// Lasts only until the next SetAnimation, which puts the configured speed back if there is a
// configuration.
void TroopAnimator::SetSpeed(float speed) {
    if (_animatorRef) _animatorRef->SetSpeed(speed);
}

tw::Transform* TroopAnimator::GetBone(tw::HumanBone bone) const {
    return _animatorRef ? _animatorRef->GetBoneTransform(bone) : nullptr;
}

void TroopAnimator::RunMid() {
    if (_runClip.empty()) return;
    if (AudioService* audio = Shortcut::Audio()) audio->PlaySound(_runClip);
}

void TroopAnimator::OnAnimationEvent(std::string_view function) {
    using Entry = void (TroopAnimator::*)();
    // Matched to kEventNames by position: "DieEnd" is at index 2 and so is its method. Change both
    // lists together, because a name added without a method leaves a null entry at the end.
    static constexpr std::array<Entry, kEventNames.size()> entries{
        &TroopAnimator::AttackMid, &TroopAnimator::AttackEnd, &TroopAnimator::DieEnd,
        &TroopAnimator::GetUpEnd,  &TroopAnimator::SkillMid,  &TroopAnimator::SkillEnd,
        &TroopAnimator::ItemMid,   &TroopAnimator::ItemEnd,   &TroopAnimator::RunMid};
    for (size_t i = 0; i < kEventNames.size(); ++i)
        if (kEventNames[i] == function) {
            (this->*entries[i])();
            return;
        }
    tw::LogError("Animation event {0} of {1} has no handler", function, gameObject().name());
}
