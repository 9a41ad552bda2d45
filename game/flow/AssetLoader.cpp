/*
 * Keeps one shared template per asset reference in a map: the awaited load fills it, the instant
 * lookup only reads it and a release removes the entry.
 */
#include "flow/AssetLoader.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"

void AssetLoader::Setup() {
    loadedAssets.clear();
}

// Taken by value, since a reference to the caller's argument could dangle once the coroutine
// suspends.
tw::Task<std::shared_ptr<tw::ObjectTemplate>> AssetLoader::GetAsset(tw::AssetRef assetRef) {
    if (auto it = loadedAssets.find(assetRef); it != loadedAssets.end()) co_return it->second;
    std::shared_ptr<tw::ObjectTemplate> tmpl = co_await tw::Assets::LoadTemplateAsync(assetRef);
    // A failure is not cached, so the next call tries the load again.
    if (!tmpl) {
        tw::LogError("AssetReference failed to load.");
        co_return nullptr;
    }
    // Two loads of one reference may overlap; the first one stored wins.
    auto [it, inserted] = loadedAssets.emplace(assetRef, tmpl);
    co_return it->second;
}

std::shared_ptr<tw::ObjectTemplate> AssetLoader::GetInstantAsset(
    const tw::AssetRef& assetRef) const {
    auto it = loadedAssets.find(assetRef);
    return it == loadedAssets.end() ? nullptr : it->second;
}

void AssetLoader::RequestReleaseAsset(const tw::AssetRef& assetRef) {
    auto it = loadedAssets.find(assetRef);
    if (it == loadedAssets.end()) return;
    loadedAssets.erase(it);
    tw::Assets::ReleaseTemplate(assetRef);
}
