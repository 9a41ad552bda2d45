// Scene files: loading additively by reference and unloading, as tasks.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <vector>

namespace tw {

class Scene;

class SceneLoader {
public:
    // Loads the scene next to those already loaded; completes on a later frame with the
    // scene, or null (errors logged with file and path) when the file cannot be read.
    static Task<Scene*> LoadSceneAsync(AssetRef ref);
    // Completes on a later frame once the scene's objects are gone.
    static Task<> UnloadSceneAsync(Scene* scene);
    // Immediate load (tools, tests); errors are appended.
    static Scene* LoadScene(const AssetRef& ref, std::vector<SerialError>* errors = nullptr);
};

}  // namespace tw
