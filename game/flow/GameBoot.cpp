#include "flow/GameBoot.h"

#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "flow/GameManager.h"
#include "progress/save/LumoSave.h"

void BootGame(const tw::AppOptions& options) {
    if (!options.dataDir.empty()) {
        // The engine's data folder is created when asked for; saves go to the same place.
        tw::Platform::SetDataDir(options.dataDir);
        Orvel::LumoSave::LumoSave::UseFolder(tw::Platform::DataDir());
    }
    if (options.seed) tw::Random::Seed(*options.seed);
    std::vector<tw::SerialError> errors;
    tw::Scene* splash = tw::SceneLoader::LoadScene(tw::AssetRef(kSplashScene), &errors);
    for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
    if (!splash) {
        tw::LogError("The splash scene {0} could not be loaded", kSplashScene);
        return;
    }
    tw::World::Get().SetActiveScene(splash);
}

std::string GameStateName() {
    GameManager* gm = GameManager::Ins();
    if (!gm) return "None";
    return tw::EnumName(gm->state());
}
