// An armoured raider; differs from the militia only in its statistics and looks.
#pragma once

#include "troops/Attacker.h"

class AttackerInfantry : public Attacker {};
