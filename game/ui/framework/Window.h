// One screen or overlay of the UI frame. Windows live only while their group is active:
// the group builds them from their templates and destroys them with all their state.
// Only the owning group may show or hide a window.
#pragma once

#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace Orvel::LumoUI {

class Group;
class Pane;

class Window : public tw::Component {
public:
    enum class State : int32_t { Hide = 0, Show = 1 };

    void Setup(Group* owner, WindowID windowID);
    // Both act only when verify is the owning group.
    void Show(Group* verify);
    void Hide(Group* verify);
    // Shows that pane and hides every other shown one.
    void ShowPane(int paneIndex);
    void HideAllPanes();

    bool IsOpen() const { return state == State::Show; }
    Group* Owner() const { return owner; }
    WindowID ID() const { return windowID; }
    const std::vector<Pane*>& Panes() const { return panes; }

    void Serialize(tw::Archive& ar) override;

protected:
    virtual void OnSetup() {}
    virtual void OnShow() {}
    virtual void OnHide() {}

    bool isDebugWindow = false;
    std::vector<Pane*> panes;
    Group* owner = nullptr;
    State state = State::Hide;
    WindowID windowID = WindowID::Home;
};

}  // namespace Orvel::LumoUI
