/*
 * Puts the engine's scene loader and world behind static calls: loading and unloading are
 * coroutines to be awaited, while the active scene is read and set directly. A failed load throws
 * into the awaiting task, but a name that matches no scene is only logged and the call ends
 * normally.
 */
#include "flow/SceneHelper.h"

#include "engine/base/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <stdexcept>

tw::Task<tw::Scene*> SceneHelper::LoadScene(tw::AssetRef sceneAR) {
    tw::Scene* scene = co_await tw::SceneLoader::LoadSceneAsync(sceneAR);
    if (!scene) throw std::runtime_error("Scene \"" + sceneAR.path + "\" failed to load");
    co_return scene;
}

tw::Task<> SceneHelper::UnloadScene(tw::Scene* scene) {
    // Null counts as nothing to unload, so the task completes without a log entry.
    if (!scene) co_return;
    co_await tw::SceneLoader::UnloadSceneAsync(scene);
}

// Taken by value, so the coroutine frame holds its own copy of the name.
tw::Task<> SceneHelper::UnloadScene(std::string sceneName) {
    tw::Scene* scene = tw::World::Get().FindScene(sceneName);
    if (!scene) {
        tw::LogError("Scene {0} not found to unload", sceneName);
        co_return;
    }
    co_await tw::SceneLoader::UnloadSceneAsync(scene);
}

tw::Scene* SceneHelper::GetActiveScene() {
    return tw::World::Get().activeScene();
}

void SceneHelper::SetActiveScene(tw::Scene* scene) {
    tw::World::Get().SetActiveScene(scene);
}

void SceneHelper::SetActiveScene(std::string_view sceneName) {
    tw::Scene* scene = tw::World::Get().FindScene(sceneName);
    if (!scene) {
        tw::LogError("Scene {0} not found to activate", sceneName);
        return;
    }
    tw::World::Get().SetActiveScene(scene);
}

std::string SceneHelper::GetIslandSceneName(std::string_view islandID) {
    return "Island-" + std::string(islandID);
}
