// An infantry defender: as its class skill it leaps into a target area and strikes
// every raider around the spot where it lands.
#pragma once

#include "troops/Defender.h"

#include "engine/tween/Sequence.h"

class DefenderInfantrySEC;

class DefenderInfantry : public Defender {
public:
    // param: the target area and this troop's anchor offset in it.
    void StartCastSkill(const SkillParams& param) override;

private:
    const DefenderInfantrySEC* _skillConfig = nullptr;
    // The running leap; a new cast replaces it.
    tw::Sequence _skillSequence;
};
