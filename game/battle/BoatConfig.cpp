/*
 * Reads the ram settings from content once per path and hands the same immutable object to later
 * callers. A failed read is not cached, so the next Load for that path tries the file again.
 */
#include "battle/BoatConfig.h"

#include "engine/base/Log.h"

#include <map>
#include <string>

namespace {

std::map<std::string, std::shared_ptr<const BoatConfig>>& Cache() {
    static std::map<std::string, std::shared_ptr<const BoatConfig>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const BoatConfig> BoatConfig::Load(const tw::AssetRef& ref,
                                                   std::vector<tw::SerialError>* errors) {
    auto& cache = Cache();
    if (auto it = cache.find(ref.path); it != cache.end()) return it->second;
    std::vector<tw::SerialError> local;
    std::vector<tw::SerialError>& sink = errors ? *errors : local;
    // The caller's list may already hold errors from other files, so only growth past this count
    // fails the load.
    const size_t before = sink.size();
    std::shared_ptr<BoatConfig> config;
    {
        ConfigLoader loader("", &sink);
        config = loader.Load<BoatConfig>(ref);
    }
    if (!config || sink.size() != before) {
        for (const tw::SerialError& e : local) tw::LogError("{0}", e.ToString());
        return nullptr;
    }
    cache[ref.path] = config;
    return config;
}

void BoatConfig::ReleaseAll() {
    // Whoever still holds a config keeps it alive through the shared_ptr.
    Cache().clear();
}

std::shared_ptr<const BoatConfig> BoatConfig::Defaults() {
    static const std::shared_ptr<const BoatConfig> defaults = std::make_shared<BoatConfig>();
    return defaults;
}
