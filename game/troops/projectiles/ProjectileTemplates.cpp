/*
 * Gathers the configured projectile templates into one list, which loading and releasing both
 * walk, so the two match as long as the configuration is unchanged.
 */
#include "troops/projectiles/ProjectileTemplates.h"

#include "config/GameConfig.h"
#include "flow/AssetLoader.h"

std::vector<tw::AssetRef> ProjectileTemplates::Refs(const GameConfig& config) {
    std::vector<tw::AssetRef> refs;
    for (const tw::AssetRef* ref :
         {&config.ArrowPrefab(), &config.TorchPrefab(), &config.AxePrefab(), &config.SpearPrefab(),
          &config.BombPrefab(), &config.MinePrefab()})
        if (!ref->empty()) refs.push_back(*ref);
    return refs;
}

// Loads one template after another. The loader and the configuration are held by reference and
// must outlive the task.
tw::Task<> ProjectileTemplates::LoadAll(AssetLoader& loader, const GameConfig& config) {
    for (const tw::AssetRef& ref : Refs(config)) co_await loader.GetAsset(ref);
}

void ProjectileTemplates::ReleaseAll(AssetLoader& loader, const GameConfig& config) {
    for (const tw::AssetRef& ref : Refs(config)) loader.RequestReleaseAsset(ref);
}
