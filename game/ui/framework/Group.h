// Windows that live and die together (the home screens, the battle screens, the
// overlay). Activation builds every window from its template; deactivation destroys
// them all.
#pragma once

#include "config/Identifiers.h"
#include "ui/framework/Window.h"

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Orvel::LumoUI {

class Group : public tw::Component {
public:
    enum class State : int32_t { Inactive = 0, Active = 1 };

    GroupID ID() const { return groupID; }
    State state() const { return _state; }
    bool IsActive() const { return _state == State::Active; }
    const std::vector<WindowID>& WindowIDs() const { return windowIDs; }

    void Setup(GroupID id, std::vector<WindowID> ids, std::vector<tw::AssetRef> windowTemplates);
    void Activate();
    void Deactivate();
    void ShowWindow(WindowID windowID);
    void HideWindow(WindowID windowID);
    void HideAllWindows();

    // The live window of that identifier when it is a T; null otherwise (also while the
    // group is inactive or when its template had no window).
    template <typename T>
    T* GetWindow(WindowID windowID) const {
        auto it = windows.find(windowID);
        return it == windows.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    const std::map<WindowID, Window*>& Windows() const { return windows; }

    void Serialize(tw::Archive&) override {}

private:
    GroupID groupID = GroupID::Home;
    std::vector<WindowID> windowIDs;
    std::vector<tw::AssetRef> _windowTemplates;
    std::map<WindowID, Window*> windows;
    State _state = State::Inactive;
};

}  // namespace Orvel::LumoUI
