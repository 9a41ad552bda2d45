/*
 * Loads scene files into the World and unloads scenes. LoadScene does the whole job in one call:
 * it checks the file, creates the scene, builds its objects with activation suspended, then
 * activates each root. The async forms wrap the immediate calls and wait a frame.
 */
#include "engine/core/SceneLoader.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/World.h"

#include <filesystem>

namespace tw {

Scene* SceneLoader::LoadScene(const AssetRef& ref, std::vector<SerialError>* errorsOut) {
    std::vector<SerialError> local;
    // Errors go to the caller's list when there is one; otherwise they gather in the local list
    // and are logged.
    std::vector<SerialError>& errors = errorsOut ? *errorsOut : local;
    std::string err;
    auto json = Assets::ReadJson(ref, &err);
    if (!json) {
        errors.push_back({ref.path, "", err});
        if (!errorsOut) LogError("{0}", errors.back().ToString());
        return nullptr;
    }
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
        errors.push_back({ref.path, "", "expected a scene: an object with an \"objects\" array"});
        if (!errorsOut) LogError("{0}", errors.back().ToString());
        return nullptr;
    }
    // The default name is the file name up to its first dot, so "levels/house.scene.json" gives
    // "house". A "name" string in the file replaces it.
    std::string name = std::filesystem::path(ref.path).filename().string();
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (it.key() == "name") {
            if (it->is_string())
                name = it->get<std::string>();
            else
                errors.push_back({ref.path, "name", "expected a string"});
        } else if (it.key() != "objects") {
            errors.push_back({ref.path, it.key(), "unknown field"});
        }
    }
    World& world = World::Get();
    Scene* scene = world.CreateScene(name);
    scene->source_ = ref;
    world.SuspendActivation();
    std::vector<GameObject*> roots;
    // Errors from here on do not fail the load: the scene is returned with whatever could be
    // built.
    ObjectBuilder::BuildAll((*json)["objects"], ref.path, scene, roots, errors);
    if (!errorsOut)
        for (const auto& e : errors) LogError("{0}", e.ToString());
    world.ResumeActivation(nullptr);
    // Awake and OnEnable run once the whole file is built and its references are set.
    for (GameObject* root : roots) world.ActivateTree(root);
    return scene;
}

// The reference is taken by value so that the coroutine holds its own copy across the wait.
Task<Scene*> SceneLoader::LoadSceneAsync(AssetRef ref) {
    // A scene becomes available on a later frame, never within the call.
    co_await NextFrame();
    co_return LoadScene(ref);
}

Task<> SceneLoader::UnloadSceneAsync(Scene* scene) {
    World::Get().UnloadScene(scene);
    co_await NextFrame();
}

}  // namespace tw
