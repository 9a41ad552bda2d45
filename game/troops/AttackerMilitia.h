// The plainest raider: a melee hit at the middle of each attack.
#pragma once

#include "troops/Attacker.h"

class AttackerMilitia : public Attacker {};
