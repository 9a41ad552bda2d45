// A raider with a bow: shoots an aimed arrow at each attack instead of striking, hitting
// its target at its kind's hit rate.
#pragma once

#include "troops/Attacker.h"

class AttackerArcher : public Attacker {
public:
    void RequestPerformAttack(const Key& key, Troop* target) override;
};
