/*
 * Builds one child object with a Group component for each GroupID from a UISetting, then routes
 * window requests to whichever active group lists the window. Setup must run first; until then the
 * group table is empty and requests end in a logged refusal. Show and hide requests find the group
 * by configuration, then check that the window was really built. The frame works on its own copies
 * of the two config dictionaries, taken once during Setup.
 */
#include "ui/framework/UIFrame.h"

#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

#include <algorithm>

namespace Orvel::LumoUI {

void UIFrame::Serialize(tw::Archive& ar) {
    ar.Field("setting", _settingRef);
}

void UIFrame::Setup() {
    std::shared_ptr<const UISetting> setting;
    if (_settingRef.path.empty())
        tw::LogError("UIFrame on {0} has no setting", gameObject().name());
    else
        setting = UISetting::Load(_settingRef);
    // Without a setting the frame still stands, with empty groups, so the game runs
    // and every window request is refused with its message.
    Setup(setting ? setting : std::make_shared<UISetting>());
}

void UIFrame::Setup(std::shared_ptr<const UISetting> setting) {
    // A second run would add another set of group objects under the frame and drop the pointers to
    // the first, so it is refused.
    if (_setUp) {
        tw::LogError("UIFrame is set up once");
        return;
    }
    _setUp = true;
    _setting = std::move(setting);
    _groupsConfig.CopyFrom(_setting->groupsConfig);
    _windowsConfig.CopyFrom(_setting->windowsConfig);

    // Groups are indexed by their identifier's value whatever order the file lists them
    // in, so a reordered file cannot swap the overlay with a screen group.
    const size_t groupCount = tw::EnumInfo<GroupID>::entries.size();
    // The table has one slot per enum entry and is indexed by value, so GroupID values must run
    // from 0 without gaps: with three entries, a value of 3 would write past the end.
    _groups.assign(groupCount, nullptr);
    for (const auto& entry : tw::EnumInfo<GroupID>::entries) {
        const GroupID id = entry.value;
        tw::GameObject* rect = CreateRect(tw::EnumName(id), &gameObject(), gameObject().layer());
        Group* group = rect->AddComponent<Group>();
        std::vector<WindowID> ids;
        if (const GroupConfig* config = _groupsConfig.TryGet(id)) ids = config->windows;
        std::vector<tw::AssetRef> templates;
        for (WindowID windowID : ids) {
            const WindowConfig* window = _windowsConfig.TryGet(windowID);
            // Each ID pushes exactly one template, an empty reference when the window has no
            // entry, so ids[i] and templates[i] stay a pair.
            templates.push_back(window ? window->window : tw::AssetRef{});
        }
        group->Setup(id, std::move(ids), std::move(templates));
        _groups[static_cast<size_t>(id)] = group;
    }
    _overlayGroup = _groups[static_cast<size_t>(GroupID::Overlay)];
    // The overlay never becomes _currentGroup, because ActivateGroup refuses it, so switching
    // screens leaves it active.
    _overlayGroup->Activate();

    _mainCanvas = gameObject().GetComponent<tw::Canvas>();
    _graphicRaycaster = gameObject().GetComponent<tw::GraphicRaycaster>();
}

Group* UIFrame::group(GroupID id) const {
    const size_t i = static_cast<size_t>(id);
    return i < _groups.size() ? _groups[i] : nullptr;
}

void UIFrame::ActivateGroup(GroupID groupID) {
    Group* g = group(groupID);
    if (!g || g == _currentGroup || g == _overlayGroup) {
        tw::LogError("Activate group {0} fail!", tw::EnumName(groupID));
        return;
    }
    // The old group goes down before the new one comes up, so two ordinary groups are not active
    // together. Naming the group that is already current is refused above; ReActiveGroup does that
    // rebuild.
    if (_currentGroup) _currentGroup->Deactivate();
    g->Activate();
    _currentGroup = g;
}

void UIFrame::ReActiveGroup(GroupID groupID) {
    Group* g = group(groupID);
    if (!g || g != _currentGroup || g == _overlayGroup) {
        tw::LogError("ReActiveGroup group {0} fail!", tw::EnumName(groupID));
        return;
    }
    _currentGroup->Deactivate();
    _currentGroup->Activate();
}

// Reads the configuration, not the built windows, so true means only that the group lists the ID.
bool UIFrame::Configured(const Group* g, WindowID windowID) const {
    const GroupConfig* config = _groupsConfig.TryGet(g->ID());
    return config &&
           std::find(config->windows.begin(), config->windows.end(), windowID) !=
               config->windows.end();
}

Group* UIFrame::GetActiveGroupContainWindow(WindowID windowID) const {
    if (_currentGroup && Configured(_currentGroup, windowID)) return _currentGroup;
    if (_overlayGroup && Configured(_overlayGroup, windowID)) return _overlayGroup;
    return nullptr;
}

void UIFrame::ShowWindow(WindowID windowID) {
    Group* g = GetActiveGroupContainWindow(windowID);
    if (!g) {
        tw::LogError("UIFrame show window {0} fail!", tw::EnumName(windowID));
        return;
    }
    // A configured window whose template failed to build is not in the group.
    if (!g->Windows().count(windowID)) {
        tw::LogError("UIFrame show window {0} fail!", tw::EnumName(windowID));
        return;
    }
    g->ShowWindow(windowID);
}

void UIFrame::HideWindow(WindowID windowID) {
    Group* g = GetActiveGroupContainWindow(windowID);
    if (!g || !g->Windows().count(windowID)) {
        tw::LogError("UIFrame hide window {0} fail!", tw::EnumName(windowID));
        return;
    }
    g->HideWindow(windowID);
}

void UIFrame::LogGetWindowFail(WindowID windowID) const {
    tw::LogError("UIFrame get window {0} fail!", tw::EnumName(windowID));
}

// Requests are not counted: after two blocks, one unblock turns the raycaster back on. Without a
// raycaster on the frame's object both calls do nothing.
void UIFrame::RequestBlockScreen() {
    if (_graphicRaycaster) _graphicRaycaster->SetEnabled(false);
}

void UIFrame::RequestUnblockScreen() {
    if (_graphicRaycaster) _graphicRaycaster->SetEnabled(true);
}

tw::GameObject* UIFrame::CreateRect(const std::string& name, tw::GameObject* parent, int layer) {
    tw::GameObject* object =
        tw::World::Get().CreateObject(name, parent ? &parent->transform() : nullptr);
    tw::UIRect* rect = object->AddComponent<tw::UIRect>();
    object->SetLayer(layer);
    // Anchors on opposite corners with a zero size delta make the rectangle follow the parent's
    // size, whatever it is.
    rect->SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0.f, 0.f});
    rect->SetSizeDelta({0.f, 0.f});
    return object;
}

}  // namespace Orvel::LumoUI

TW_COMPONENT_NAMED(Orvel::LumoUI::UIFrame, "UIFrame")
