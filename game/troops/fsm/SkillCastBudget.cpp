/*
 * CanCast only reads the budget; the caller must report each cast through OnCast, or neither limit
 * takes effect.
 */
#include "troops/fsm/SkillCastBudget.h"

#include "config/SkillExtraConfig.h"

namespace Battle::TroopFSM {

bool SkillCastBudget::CanCast(const SkillExtraConfig* skill, double now, bool onBoat) const {
    if (!skill) return false;
    if (_castSkillCount >= skill->MaxCastTime()) return false;
    // Strict: with a cooldown of 5, a cast at 10 blocks 15 itself.
    if (!(now > _castSkillLastTime + skill->Cooldown())) return false;
    return skill->RangeScanEvenOnBoat() || !onBoat;
}

void SkillCastBudget::OnCast(double now) {
    ++_castSkillCount;
    _castSkillLastTime = now;
}

}  // namespace Battle::TroopFSM
