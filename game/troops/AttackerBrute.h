// A big, slow raider with a heavy melee blow; all in its statistics.
#pragma once

#include "troops/Attacker.h"

class AttackerBrute : public Attacker {};
