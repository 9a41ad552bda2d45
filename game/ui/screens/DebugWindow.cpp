#include "ui/screens/DebugWindow.h"

#include "engine/core/ComponentRegistry.h"

TW_COMPONENT(DebugWindow)
