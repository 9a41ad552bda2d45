// What the executable does to start the game: options in, splash scene loaded; the
// splash screen then runs the rest of the start-up.
#pragma once

#include "engine/core/AppOptions.h"

#include <string>

inline constexpr const char* kSplashScene = "scenes/splash.scene.json";

// Sets the data folder and the seed from the options and loads the splash scene.
// False (logged) when the splash scene cannot be loaded.
void BootGame(const tw::AppOptions& options);
// The game manager's state name; "None" while there is no game manager.
std::string GameStateName();
