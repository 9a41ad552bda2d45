// Object templates by asset reference, loaded once and cached until released.
// Pools and attack teams take templates with GetInstantAsset, so whatever they use
// must have been loaded with GetAsset first.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/AssetRef.h"

#include <map>
#include <memory>

namespace tw {
class ObjectTemplate;
}

class AssetLoader {
public:
    void Setup();
    // The cached template, or a load that stores it; null (logged) when it cannot be loaded.
    tw::Task<std::shared_ptr<tw::ObjectTemplate>> GetAsset(tw::AssetRef assetRef);
    // Cached template or null; never loads.
    std::shared_ptr<tw::ObjectTemplate> GetInstantAsset(const tw::AssetRef& assetRef) const;
    // Releases and forgets a cached template; nothing for one never loaded.
    void RequestReleaseAsset(const tw::AssetRef& assetRef);

    size_t loadedCount() const { return loadedAssets.size(); }

private:
    std::map<tw::AssetRef, std::shared_ptr<tw::ObjectTemplate>> loadedAssets;
};
