// The root of the game's UI: one canvas holding a group per GroupID. At most one
// ordinary group (home or battle screens) is current; the overlay group is always
// active above it. Every refused request is logged and changes nothing.
#pragma once

#include "config/Identifiers.h"
#include "ui/framework/Group.h"
#include "ui/framework/UISetting.h"

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace tw {
class Canvas;
class GameObject;
class GraphicRaycaster;
}  // namespace tw

namespace Orvel::LumoUI {

class UIFrame : public tw::Component {
public:
    // Builds every group and activates the overlay. Once.
    void Setup();
    // Same with a setting given directly (tests, tools).
    void Setup(std::shared_ptr<const UISetting> setting);

    void ActivateGroup(GroupID groupID);
    // Destroys the current group's windows and builds them afresh.
    void ReActiveGroup(GroupID groupID);
    void ShowWindow(WindowID windowID);
    void HideWindow(WindowID windowID);

    template <typename T>
    T* GetWindow(WindowID windowID) const {
        Group* group = GetActiveGroupContainWindow(windowID);
        if (!group) {
            LogGetWindowFail(windowID);
            return nullptr;
        }
        return group->GetWindow<T>(windowID);
    }

    // No pointer input reaches the UI while blocked.
    void RequestBlockScreen();
    void RequestUnblockScreen();

    // The current group when its configured windows hold the ID, else the overlay when
    // its do, else null.
    Group* GetActiveGroupContainWindow(WindowID windowID) const;

    // A rectangle stretched over the whole parent.
    static tw::GameObject* CreateRect(const std::string& name, tw::GameObject* parent, int layer);

    Group* currentGroup() const { return _currentGroup; }
    Group* overlayGroup() const { return _overlayGroup; }
    Group* group(GroupID id) const;
    tw::Canvas* mainCanvas() const { return _mainCanvas; }
    const UISetting* setting() const { return _setting.get(); }

    void Serialize(tw::Archive& ar) override;

private:
    void LogGetWindowFail(WindowID windowID) const;
    bool Configured(const Group* group, WindowID windowID) const;

    tw::AssetRef _settingRef;
    std::shared_ptr<const UISetting> _setting;
    tw::Canvas* _mainCanvas = nullptr;
    tw::GraphicRaycaster* _graphicRaycaster = nullptr;
    GroupsConfig _groupsConfig;
    WindowsConfig _windowsConfig;
    // Indexed by the GroupID value.
    std::vector<Group*> _groups;
    Group* _currentGroup = nullptr;
    Group* _overlayGroup = nullptr;
    bool _setUp = false;
};

}  // namespace Orvel::LumoUI
