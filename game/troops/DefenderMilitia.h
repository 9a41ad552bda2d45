// A militia defender: the first class of every team. It has no class skill; it fights
// with the plain melee blow of every troop.
#pragma once

#include "troops/Defender.h"

class DefenderMilitia : public Defender {};
