/*
 * Registers the debug option, turns the parsed command line into global settings and loads the
 * splash scene. BootGame puts the data folder, the seed and the start options in place before the
 * load, so the scene never starts without them. A splash scene that fails to load goes through
 * GameManager's error report, and StartupFailure later reads the error kept there.
 */
#include "flow/GameBoot.h"

#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Random.h"
#include "engine/core/RunLoop.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "flow/GameManager.h"
#include "progress/save/LumoSave.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>

namespace {

// The game's own start-up options; registered before main parses the command line.
const bool kBootOptionsRegistered = [] {
    tw::AppOptions::RegisterOption("--debug", "",
                                   "open the debug window (frame counter, cheats, double "
                                   "speed in battle); F3 toggles it");
    return true;
}();

}  // namespace

void BootGame(const tw::AppOptions& options) {
    (void)kBootOptionsRegistered;
    if (!options.dataDir.empty()) {
        // The engine's data folder is created when asked for; saves go to the same place.
        tw::Platform::SetDataDir(options.dataDir);
        Orvel::LumoSave::LumoSave::UseFolder(tw::Platform::DataDir());
    }
    // The seed is optional, so 0 given on the command line still counts; without one the generator
    // is left as it is.
    if (options.seed) tw::Random::Seed(*options.seed);
    GameManager::SetStartOptions({options.Has("--debug"), options.fullscreen});
    // This also drops the listener, so it has to come before the headless one is set.
    GameManager::ResetFlowError();
    // Nobody reads a message box in a headless run: end it, and main tells why.
    if (options.headless)
        GameManager::SetFlowErrorListener([](const FlowError&) { tw::RunLoop::RequestQuit(); });
    std::vector<tw::SerialError> errors;
    tw::Scene* splash = tw::SceneLoader::LoadScene(tw::AssetRef(kSplashScene), &errors);
    if (!splash) {
        std::vector<std::string> lines;
        for (const tw::SerialError& e : errors) lines.push_back(e.ToString());
        // Makes sure the report has a text even when the loader gave no reason.
        if (lines.empty()) lines.push_back(fmt::format("{0} could not be loaded", kSplashScene));
        GameManager::ReportFlowError(
            GameManager::kStartFailed,
            std::make_exception_ptr(std::runtime_error(fmt::format("{0}", fmt::join(lines, "\n")))),
            true, false);
        return;
    }
    // The scene did load, so these errors are only logged and the start-up goes on.
    for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
    tw::World::Get().SetActiveScene(splash);
}

std::string GameStateName() {
    GameManager* gm = GameManager::Ins();
    if (!gm) return "None";
    return tw::EnumName(gm->state());
}

std::string StartupFailure() {
    const std::optional<FlowError>& error = GameManager::flowError();
    if (!error) return "";
    return (error->atStartup ? "start-up failed: " : "scene change failed: ") + error->detail;
}
