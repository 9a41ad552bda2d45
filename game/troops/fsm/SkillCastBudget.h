// How often an attacker kind with a class skill may still cast it: at most MaxCastTime
// casts per battle, Cooldown seconds apart, and from a boat only when the skill allows.
#pragma once

#include <limits>

class SkillExtraConfig;

namespace Battle::TroopFSM {

class SkillCastBudget {
public:
    bool CanCast(const SkillExtraConfig* skill, double now, bool onBoat) const;
    void OnCast(double now);

    double castSkillLastTime() const { return _castSkillLastTime; }
    int castSkillCount() const { return _castSkillCount; }

private:
    // So low that the first cast never waits for a cooldown.
    double _castSkillLastTime = std::numeric_limits<double>::lowest();
    int _castSkillCount = 0;
};

}  // namespace Battle::TroopFSM
