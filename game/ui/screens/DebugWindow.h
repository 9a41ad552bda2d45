// The hidden debug overlay (cheats and speed controls); the battle screen shows its
// debug zone while this window is up.
#pragma once

#include "ui/framework/Window.h"

class DebugWindow : public Orvel::LumoUI::Window {};
