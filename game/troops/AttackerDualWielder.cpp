/*
 * Runs a leap skill: the cast turns the raider and starts a tween to walkable ground near the
 * target, and the tween's completion deals area damage and ends the skill state. The target and
 * the configuration are stored at the cast; the landing reads the configuration again for its
 * radius.
 */
#include "troops/AttackerDualWielder.h"

#include "battle/sides/Side.h"
#include "config/PresentationConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Random.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "presentation/EffectHelper.h"
#include "troops/fsm/AttackerBrain.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"

#include <stdexcept>

namespace {
constexpr float kNearestWalkableDistance = 100.f;
}

void AttackerDualWielder::StartCastSkill(const SkillParams& param) {
    Attacker::StartCastSkill(param);
    _skillTarget = SkillTarget(param);
    _skillConfig =
        dynamic_cast<const AttackerDualWielderSEC*>(_stat ? _stat->skillExtra() : nullptr);
    if (!_skillConfig)
        throw std::logic_error("AttackerDualWielder needs an AttackerDualWielderSEC skill");
    // Without a target or a brain the cast stops here, before a skill state is entered or a tween
    // started.
    if (!_skillTarget || !attackerBrain()) return;
    attackerBrain()->OnSkillStart(_skillTarget);
    // The landing point is fixed at the cast, so a target that walks on during the hop is not
    // followed.
    const glm::vec3 end = Orvel::Util::NavMeshUtil::GetNearestWalkable(_skillTarget->Position(),
                                                                       kNearestWalkableDistance);
    RequestRotationTo(_skillTarget->Position() - Position(), selfKey());
    RequestRotationTo(end - Position(), selfKey());
    const glm::vec2 height = _skillConfig->JumpForceRange();
    tw::Tween hop = tw::DoJump(transform(), end, tw::Random::Range(height.x, height.y), 1,
                               _skillConfig->JumpDuration())
                        .SetEase(tw::Ease::Linear)
                        .OnComplete([this] { OnLanded(); });
    // Killed with the troop's life: a dead or reused raider never lands.
    TrackSequence(hop);
}

void AttackerDualWielder::OnLanded() {
    ::Side* opponents = _side ? _side->OpponentSide() : nullptr;
    if (opponents && _stat) {
        // A copy: a blow may take a defender off its side's list.
        const std::vector<Troop*> defenders = opponents->troops();
        const float aoe = _skillConfig ? _skillConfig->AoeRange() : 0.f;
        for (Troop* defender : defenders) {
            if (!defender || !defender->IsDamageable()) continue;
            // A result of zero passes, so a defender standing exactly at the radius is hit too.
            if (Orvel::Util::GeoUtil::DistanceCompare(Position(), defender->Position(), aoe) > 0)
                continue;
            defender->TakeDamageFrom(this, _stat->attackSkill());
        }
    }
    if (const EffectsConfig* effects = EffectHelper::Config())
        EffectHelper::PlayVFX(effects->SkillDualWielderGrounding(), Position());
    // Reached whether or not a blow landed, since the state entered by OnSkillStart must end even
    // after a miss.
    if (attackerBrain()) attackerBrain()->OnSkillStop();
}

TW_COMPONENT(AttackerDualWielder)
