/*
 * Loads troop animation configurations and keeps one shared copy per asset path. Load answers from
 * the process-wide map when it can, and otherwise goes through Read, which bypasses the map.
 */
#include "troops/TroopAnimConfig.h"

#include "engine/base/Log.h"

#include <map>

namespace {

std::map<std::string, std::shared_ptr<const TroopAnimConfig>>& Cache() {
    static std::map<std::string, std::shared_ptr<const TroopAnimConfig>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<TroopAnimConfig> TroopAnimConfig::Read(const std::filesystem::path& root,
                                                       const tw::AssetRef& ref,
                                                       std::vector<tw::SerialError>& errors) {
    // The list may already hold errors from other files, so only growth counts as failure: 3
    // before and 3 after keeps the config, 3 before and 4 after gives null.
    const size_t before = errors.size();
    ConfigLoader loader(root, &errors);
    std::shared_ptr<TroopAnimConfig> config = loader.Load<TroopAnimConfig>(ref);
    return errors.size() == before ? config : nullptr;
}

std::shared_ptr<const TroopAnimConfig> TroopAnimConfig::Load(const tw::AssetRef& ref,
                                                             std::vector<tw::SerialError>* errors) {
    auto& cache = Cache();
    if (auto it = cache.find(ref.path); it != cache.end()) return it->second;
    std::vector<tw::SerialError> local;
    std::shared_ptr<const TroopAnimConfig> config = Read("", ref, errors ? *errors : local);
    if (!config) {
        for (const tw::SerialError& e : local) tw::LogError("{0}", e.ToString());
        return nullptr;
    }
    // Only a good config gets here, so a file that failed is read again on the next Load.
    cache[ref.path] = config;
    return config;
}

void TroopAnimConfig::ReleaseAll() {
    Cache().clear();
}
