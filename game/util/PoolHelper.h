// What the game calls to take pooled instances and to give them back.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/GameObject.h"
#include "util/Poolable.h"

namespace Orvel::Util {

class PoolHelper {
public:
    // From a template already loaded by the asset loader; null (logged) when it was not.
    template <typename T>
    static T* GetPoolableObject(const tw::AssetRef& assetReference) {
        tw::GameObject* go = GetPoolableInstance(assetReference);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // From a template object held directly.
    template <typename T>
    static T* GetPoolableObject(tw::GameObject& gameObjectPrefab) {
        tw::GameObject* go = Poolable::TryGetPoolable(gameObjectPrefab);
        return go ? go->GetComponent<T>() : nullptr;
    }
    static void TryPool(tw::GameObject* gameObject) { Poolable::TryPool(gameObject); }

private:
    static tw::GameObject* GetPoolableInstance(const tw::AssetRef& assetReference);
};

}  // namespace Orvel::Util
