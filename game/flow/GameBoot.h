// What the executable does to start the game: options in, splash scene loaded; the
// splash screen then runs the rest of the start-up.
#pragma once

#include "engine/core/AppOptions.h"

#include <string>

inline constexpr const char* kSplashScene = "scenes/splash.scene.json";

// Sets the data folder and the seed from the options and loads the splash scene. An
// error in the start-up or a later scene change is shown to the player in a message box;
// a headless run quits on it instead (see StartupFailure()).
void BootGame(const tw::AppOptions& options);
// The game manager's state name; "None" while there is no game manager.
std::string GameStateName();
// What ended the run, for stderr: "start-up failed: <first line of the error>" (or
// "scene change failed: ..."); empty when nothing failed or the player was brought
// back home since.
std::string StartupFailure();
