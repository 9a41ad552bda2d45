/*
 * Registers the persistent root as a component; its behaviour comes from the singleton base.
 */
#include "flow/PersistentObjects.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(PersistentObjects)
