/*
 * Puts WavesConfig into the engine's component registry with one file-scope macro.
 */
#include "config/WavesConfig.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(WavesConfig)
