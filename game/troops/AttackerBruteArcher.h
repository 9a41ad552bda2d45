// A brute that throws spears: each attack sends one through up to three defenders.
#pragma once

#include "troops/Attacker.h"

class AttackerBruteArcher : public Attacker {
public:
    void RequestPerformAttack(const Key& key, Troop* target) override;
};
