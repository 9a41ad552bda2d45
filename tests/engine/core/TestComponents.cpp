/*
 * Registers the test components by plain names that scene files can use.
 */
#include "TestComponents.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT_NAMED(coretest::Recorder, "Recorder")
TW_COMPONENT_NAMED(coretest::Counter, "Counter")
TW_COMPONENT_NAMED(coretest::Linker, "Linker")
