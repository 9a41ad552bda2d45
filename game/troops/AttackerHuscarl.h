// A raider with throwing axes: its class skill throws one at a defender it can see from
// afar (the skill animation's middle releases it, its end ends the skill).
#pragma once

#include "troops/Attacker.h"

class AttackerHuscarlSEC;

class AttackerHuscarl : public Attacker {
public:
    void StartCastSkill(const SkillParams& param) override;

    Troop* skillTarget() const { return _skillTarget; }

private:
    void OnSkillMid();
    void OnSkillEnd();

    Troop* _skillTarget = nullptr;
    const AttackerHuscarlSEC* _skillConfig = nullptr;
};
