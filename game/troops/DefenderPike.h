// A pike defender: as its class skill it charges with its team in a straight line
// through a target area, striking every raider it passes.
#pragma once

#include "troops/Defender.h"

#include "engine/tween/Sequence.h"

#include <glm/glm.hpp>

class DefenderPikeSEC;
class EffectUnit;

class DefenderPike : public Defender {
public:
    // Seconds a charge takes: the same for every pike of a team, from the team's centre
    // to the area's centre at the configured velocity (zero for a velocity of zero or
    // less, so a bad asset cannot make a charge last forever).
    static float ChargeDuration(glm::vec3 teamCenter, glm::vec3 areaCenter, float velocity);

    // param: the target area, this troop's anchor offset, the team's largest-group centre.
    void StartCastSkill(const SkillParams& param) override;

    // The running trail of a charge, or null.
    EffectUnit* trailFX() const { return _trailFX; }

private:
    const DefenderPikeSEC* _skillConfig = nullptr;
    EffectUnit* _trailFX = nullptr;
    // The running charge; a new cast replaces it.
    tw::Sequence _skillSequence;
};
