/*
 * Casts the pike's charge: after the base cast, a living pike with a DefenderPikeSEC clears its
 * old sequence and trail, then lets Charge build the new one and write its trail into _trailFX.
 */
#include "troops/DefenderPike.h"

#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "presentation/EffectUnit.h"
#include "troops/DefenderSkillMoves.h"

#include <stdexcept>

float DefenderPike::ChargeDuration(glm::vec3 teamCenter, glm::vec3 areaCenter, float velocity) {
    if (velocity <= 0.f) return 0.f;
    return glm::length(teamCenter - areaCenter) / velocity;
}

void DefenderPike::StartCastSkill(const SkillParams& param) {
    Defender::StartCastSkill(param);
    if (!IsAlive()) return;
    _skillConfig = Stat() ? dynamic_cast<const DefenderPikeSEC*>(Stat()->skillExtra()) : nullptr;
    if (!_skillConfig)
        throw std::logic_error(traceName() + ": the skill configuration is not a DefenderPikeSEC");
    _skillSequence.Kill();
    // A killed sequence no longer reaches its own callback that stops the trail, so the loop is
    // ended here.
    if (_trailFX && _trailFX->inUse()) _trailFX->StopLoopEffect();
    _trailFX = nullptr;
    _skillSequence = DefenderSkillMoves::Charge(*this, *_skillConfig, Stat()->attackSkill(), param,
                                                true, &_trailFX);
}

TW_COMPONENT(DefenderPike)
