/*
 * Reads configuration JSON from a folder or through the asset system, and keeps two per-thread
 * stacks: the active loader and the active clone scope. Each constructor saves the current pointer
 * and installs itself, and each destructor puts the saved one back, so instances must end in the
 * reverse order of their creation, as local variables do. Reading problems go to the caller's
 * error list, which has to outlive the loader.
 */
#include "config/ConfigRef.h"

#include "engine/core/Assets.h"

#include <fstream>
#include <sstream>

namespace {
thread_local ConfigLoader* gCurrentLoader = nullptr;
thread_local ConfigCloneScope* gCurrentScope = nullptr;
}  // namespace

ConfigLoader::ConfigLoader(std::filesystem::path root, std::vector<tw::SerialError>* errors)
    : root_(std::move(root)), errors_(errors), previous_(gCurrentLoader) {
    gCurrentLoader = this;
}

ConfigLoader::~ConfigLoader() {
    gCurrentLoader = previous_;
}

ConfigLoader* ConfigLoader::Current() {
    return gCurrentLoader;
}

std::vector<std::string> ConfigLoader::LoadedPaths() const {
    std::vector<std::string> paths;
    // Failed loads stay in the cache as null and are left out.
    for (auto& [path, asset] : cache_)
        if (asset) paths.push_back(path);
    return paths;
}

std::optional<tw::Json> ConfigLoader::ReadJson(const tw::AssetRef& ref) {
    if (!tw::IsSafeAssetPath(ref.path)) {
        errors_->push_back({ref.path, "",
                            "not a safe asset path (relative, forward slashes, no "
                            "empty, \".\" or \"..\" parts)"});
        return std::nullopt;
    }
    // An empty root hands the lookup to the asset system; otherwise the file is read from root_
    // alone.
    if (root_.empty()) {
        std::string error;
        auto json = tw::Assets::ReadJson(ref, &error);
        if (!json) errors_->push_back({ref.path, "", error});
        return json;
    }
    std::filesystem::path file = root_ / ref.path;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors_->push_back({ref.path, "", "file not found in " + root_.string()});
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return tw::Json::parse(text.str());
    } catch (const tw::Json::exception& e) {
        // Also out_of_range: a number too large for a double ("1e999") is not a parse_error.
        errors_->push_back({ref.path, "", std::string("not valid JSON: ") + e.what()});
        return std::nullopt;
    }
}

ConfigCloneScope::ConfigCloneScope() : previous_(gCurrentScope) {
    gCurrentScope = this;
}

ConfigCloneScope::~ConfigCloneScope() {
    gCurrentScope = previous_;
}

ConfigCloneScope* ConfigCloneScope::Current() {
    return gCurrentScope;
}

std::string ConfigCloneScope::Remember(const tw::AssetRef& ref,
                                       std::shared_ptr<ConfigAsset> asset) {
    // The map size makes a token unique because each token adds an entry: a first object without a
    // path becomes "#0", and a second object under a taken path becomes "#1:path". The leading #
    // tells the reader to restore an empty path.
    std::string written = ref.empty() ? fmt::format("#{}", objects_.size()) : ref.path;
    // Two different objects under one path (a runtime copy next to its source) stay apart.
    auto it = objects_.find(written);
    if (it != objects_.end() && it->second != asset)
        written = fmt::format("#{}:{}", objects_.size(), ref.path);
    objects_[written] = std::move(asset);
    return written;
}

std::shared_ptr<ConfigAsset> ConfigCloneScope::Recall(const std::string& written) const {
    auto it = objects_.find(written);
    return it == objects_.end() ? nullptr : it->second;
}
