/*
 * Registers AttackerMilitia as a component, adding nothing to Attacker's behaviour.
 */
#include "troops/AttackerMilitia.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(AttackerMilitia)
