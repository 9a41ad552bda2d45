/*
 * Registers AttackerBrute as a component; its behaviour all comes from Attacker.
 */
#include "troops/AttackerBrute.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(AttackerBrute)
