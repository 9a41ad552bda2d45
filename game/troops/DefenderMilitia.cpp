/*
 * Registers the militia as a component; its behaviour is all inherited.
 */
#include "troops/DefenderMilitia.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(DefenderMilitia)
