// The projectile and mine templates the game configuration names, loaded through the
// asset loader before a battle so that pools can take them at once (PoolHelper only
// takes templates the loader already holds).
#pragma once

#include "engine/async/Task.h"
#include "engine/core/AssetRef.h"

#include <vector>

class AssetLoader;
class GameConfig;

class ProjectileTemplates {
public:
    // Arrow, torch, axe, spear, bomb and mine; the empty ones left out.
    static std::vector<tw::AssetRef> Refs(const GameConfig& config);
    static tw::Task<> LoadAll(AssetLoader& loader, const GameConfig& config);
    static void ReleaseAll(AssetLoader& loader, const GameConfig& config);
};
