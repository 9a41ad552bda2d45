/*
 * Builds a set of windows under this object and opens or closes them by identifier. Setup only
 * stores the identifiers and templates; Activate must follow before ShowWindow or HideWindow will
 * act. The map holds plain pointers to components owned by the child objects, so Deactivate
 * empties it when it destroys them.
 */
#include "ui/framework/Group.h"

#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Orvel::LumoUI {

void Group::Setup(GroupID id, std::vector<WindowID> ids, std::vector<tw::AssetRef> templates) {
    groupID = id;
    windowIDs = std::move(ids);
    _windowTemplates = std::move(templates);
    _state = State::Inactive;
}

void Group::Activate() {
    // Only the map is emptied here, not the child objects, so a group that is already active needs
    // Deactivate first.
    windows.clear();
    for (size_t i = 0; i < windowIDs.size(); ++i) {
        // Identifiers and templates pair up by position. An identifier beyond the last template
        // gets an empty reference, which is logged and skipped below.
        const tw::AssetRef& ref = i < _windowTemplates.size() ? _windowTemplates[i] : tw::AssetRef{};
        std::shared_ptr<const tw::ObjectTemplate> tmpl =
            ref.path.empty() ? nullptr : tw::Assets::LoadTemplate(ref);
        if (!tmpl) {
            tw::LogError("Windows setup fail. {0} could not be loaded for window {1}!",
                         ref.path.empty() ? std::string("(no template)") : ref.path,
                         tw::EnumName(windowIDs[i]));
            continue;
        }
        tw::GameObject* object = tw::Instantiate(*tmpl, &transform());
        if (!object) continue;
        Window* window = object->GetComponent<Window>();
        if (!window) {
            tw::LogError("Windows setup fail. {0} dont have Window component!", tmpl->name());
            // The object just made remains a child without an entry in the map; Deactivate still
            // removes it because it goes through the children.
            continue;
        }
        window->Setup(this, windowIDs[i]);
        windows[windowIDs[i]] = window;
    }
    // The group becomes active even if some windows failed to build.
    _state = State::Active;
}

void Group::Deactivate() {
    // Children of a transform change while they are destroyed: destroy a copy.
    std::vector<tw::GameObject*> children;
    for (tw::Transform* child : transform().children()) children.push_back(&child->gameObject());
    for (tw::GameObject* child : children) tw::GameObject::Destroy(child);
    windows.clear();
    _state = State::Inactive;
}

void Group::ShowWindow(WindowID windowID) {
    if (_state != State::Active) {
        tw::LogError("Show window {0} fail because it's group inactive", tw::EnumName(windowID));
        return;
    }
    // at() throws std::out_of_range for an identifier with no built window, so use GetWindow first
    // where a window may be missing.
    Window* window = windows.at(windowID);
    if (window->IsOpen()) {
        tw::LogError("Show window {0} fail because it already open!", tw::EnumName(windowID));
        return;
    }
    window->Show(this);
}

void Group::HideWindow(WindowID windowID) {
    if (_state != State::Active) {
        tw::LogError("Hide window {0} fail because it's group inactive", tw::EnumName(windowID));
        return;
    }
    Window* window = windows.at(windowID);
    if (!window->IsOpen()) {
        tw::LogError("Hide window {0} fail because it already hide!", tw::EnumName(windowID));
        return;
    }
    window->Hide(this);
}

void Group::HideAllWindows() {
    // There is no state check: after Deactivate the map is empty and the loop does nothing.
    for (auto& [id, window] : windows)
        if (window->IsOpen()) window->Hide(this);
}

}  // namespace Orvel::LumoUI

TW_COMPONENT_NAMED(Orvel::LumoUI::Group, "Group")
