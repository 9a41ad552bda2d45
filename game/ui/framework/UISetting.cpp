/*
 * Loads UI settings from file, keeps the good ones in a cache keyed by path, and lists a file's
 * problems for the content check. Load and Check share Read, but Check does not use the cache.
 */
#include "ui/framework/UISetting.h"

#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"

#include <map>

namespace Orvel::LumoUI {

GroupsConfig::GroupsConfig() {
    for (const auto& entry : tw::EnumInfo<GroupID>::entries) Set(entry.value, GroupConfig{});
}

WindowsConfig::WindowsConfig() {
    for (const auto& entry : tw::EnumInfo<WindowID>::entries) Set(entry.value, WindowConfig{});
}

namespace {

std::map<std::string, std::shared_ptr<const UISetting>>& Cache() {
    static std::map<std::string, std::shared_ptr<const UISetting>> cache;
    return cache;
}

std::shared_ptr<UISetting> Read(const tw::AssetRef& ref, std::vector<tw::SerialError>& errors) {
    const size_t before = errors.size();
    ConfigLoader loader("", &errors);
    std::shared_ptr<UISetting> setting = loader.Load<UISetting>(ref);
    // Compares counts rather than testing for an empty list, so errors the caller already had do
    // not fail this read; one new error does, even when an object was built.
    return errors.size() == before ? setting : nullptr;
}

}  // namespace

std::shared_ptr<const UISetting> UISetting::Load(const tw::AssetRef& ref) {
    auto& cache = Cache();
    if (auto it = cache.find(ref.path); it != cache.end()) return it->second;
    std::vector<tw::SerialError> errors;
    std::shared_ptr<const UISetting> setting = Read(ref, errors);
    if (!setting) {
        for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
        if (errors.empty()) tw::LogError("{0}: the UI setting could not be read", ref.path);
        return nullptr;
    }
    // Only a good read is stored, so a failed path is read again on the next Load.
    cache[ref.path] = setting;
    return setting;
}

std::vector<tw::SerialError> UISetting::Check(const tw::AssetRef& ref) {
    std::vector<tw::SerialError> errors;
    std::shared_ptr<UISetting> setting = Read(ref, errors);
    if (!setting) return errors;
    for (const auto& [id, window] : setting->windowsConfig) {
        const std::string at = fmt::format("windowsConfig.{0}.window", tw::EnumName(id));
        if (window.window.path.empty())
            errors.push_back({ref.path, at, "no template given"});
        else if (!tw::Assets::Exists(window.window))
            errors.push_back({ref.path, at, "template " + window.window.path + " not found"});
    }
    return errors;
}

// Settings still held elsewhere, such as by a UIFrame, stay alive through their shared pointers;
// the next Load reads the file again.
void UISetting::ReleaseAll() {
    Cache().clear();
}

}  // namespace Orvel::LumoUI
