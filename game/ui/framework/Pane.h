// A sub-page of a window; the window shows one pane at a time.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace Orvel::LumoUI {

class Window;

class Pane : public tw::Component {
public:
    enum class State : int32_t { Hide = 0, Show = 1 };

    void Setup(Window* owner);
    void Show();
    void Hide();

    bool IsOpen() const { return state == State::Show; }
    Window* Owner() const { return owner; }

    void Serialize(tw::Archive& ar) override;

protected:
    virtual void OnSetup() {}
    virtual void OnShow() {}
    virtual void OnHide() {}

    State state = State::Hide;
    Window* owner = nullptr;
};

}  // namespace Orvel::LumoUI
