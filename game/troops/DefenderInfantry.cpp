/*
 * Casts the infantry's leap: after the base cast, a troop still alive with a DefenderInfantrySEC
 * drops its old sequence and keeps the one Leap builds, which is empty when the cast names no
 * area.
 */
#include "troops/DefenderInfantry.h"

#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "troops/DefenderSkillMoves.h"

#include <stdexcept>

void DefenderInfantry::StartCastSkill(const SkillParams& param) {
    Defender::StartCastSkill(param);
    if (!IsAlive()) return;
    _skillConfig = Stat() ? dynamic_cast<const DefenderInfantrySEC*>(Stat()->skillExtra()) : nullptr;
    if (!_skillConfig)
        throw std::logic_error(traceName() + ": the skill configuration is not a DefenderInfantrySEC");
    _skillSequence.Kill();
    _skillSequence = DefenderSkillMoves::Leap(*this, *_skillConfig, Stat()->attackSkill(), param);
}

TW_COMPONENT(DefenderInfantry)
