// Which windows make up each group of the UI frame, and the template of each window.
// Read from one configuration file ("config/ui-setting.json").
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::LumoUI {

class GroupConfig {
public:
    std::vector<WindowID> windows;

    void Serialize(tw::Archive& ar) { ar.Field("windows", windows); }
};

class WindowConfig {
public:
    // The window's object template; its root carries a component derived from Window.
    tw::AssetRef window;

    void Serialize(tw::Archive& ar) { ar.Field("window", window); }
};

// One entry per group, in the order the groups are declared, so that the frame can
// index its groups by the identifier's value.
class GroupsConfig : public Orvel::Util::SerializableDictionary<GroupID, GroupConfig> {
public:
    GroupsConfig();
};

class WindowsConfig : public Orvel::Util::SerializableDictionary<WindowID, WindowConfig> {
public:
    WindowsConfig();
};

class UISetting : public ConfigAsset {
public:
    GroupsConfig groupsConfig;
    WindowsConfig windowsConfig;

    void Serialize(tw::Archive& ar) {
        ar.Field("groupsConfig", groupsConfig);
        ar.Field("windowsConfig", windowsConfig);
    }

    // Read once and kept; null (with the errors logged, naming file and field) when the
    // file is missing or broken.
    static std::shared_ptr<const UISetting> Load(const tw::AssetRef& ref);
    // Every problem of the file, for the content check.
    static std::vector<tw::SerialError> Check(const tw::AssetRef& ref);
    static void ReleaseAll();
};

}  // namespace Orvel::LumoUI
