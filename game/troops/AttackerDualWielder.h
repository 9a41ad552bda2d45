// A raider with two blades: its class skill hops onto a defender it sees from afar and
// strikes every defender around the landing point at once.
#pragma once

#include "troops/Attacker.h"

class AttackerDualWielderSEC;

class AttackerDualWielder : public Attacker {
public:
    void StartCastSkill(const SkillParams& param) override;

    Troop* skillTarget() const { return _skillTarget; }

private:
    void OnLanded();

    Troop* _skillTarget = nullptr;
    const AttackerDualWielderSEC* _skillConfig = nullptr;
};
