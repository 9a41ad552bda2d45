/*
 * Registers AttackerInfantry as a component; its behaviour is Attacker's, unchanged.
 */
#include "troops/AttackerInfantry.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(AttackerInfantry)
