// Additive scene loading and unloading as tasks, and active-scene switching.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/AssetRef.h"

#include <string>
#include <string_view>

namespace tw {
class Scene;
}

class SceneHelper {
public:
    // Loads next to the scenes already loaded; completes on a later frame with the scene.
    // A scene that cannot be loaded ends the task with an error, so the transition
    // awaiting it stops instead of carrying on with no scene.
    static tw::Task<tw::Scene*> LoadScene(tw::AssetRef sceneAR);
    // Completes once the scene's objects are gone.
    static tw::Task<> UnloadScene(tw::Scene* scene);
    static tw::Task<> UnloadScene(std::string sceneName);
    static tw::Scene* GetActiveScene();
    static void SetActiveScene(tw::Scene* scene);
    static void SetActiveScene(std::string_view sceneName);
    // "Island-" followed by the identifier: the island scene's name and its map object's.
    static std::string GetIslandSceneName(std::string_view islandID);
};
