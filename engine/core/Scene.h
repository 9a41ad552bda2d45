// A loaded scene: a named set of root objects. The World owns scenes and objects.
#pragma once

#include "engine/core/AssetRef.h"

#include <string>
#include <vector>

namespace tw {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    // The file it came from (empty for scenes made in code).
    const AssetRef& source() const { return source_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    friend class SceneLoader;
    explicit Scene(std::string name) : name_(std::move(name)) {}
    void RemoveRoot(GameObject* go);

    std::string name_;
    AssetRef source_;
    bool loaded_ = true;
    std::vector<GameObject*> roots_;
};

}  // namespace tw
