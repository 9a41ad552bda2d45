/*
 * Switches a pane between hidden and shown, changing the object's active flag and the state
 * together before the matching hook runs, so a hook sees the new IsOpen() value.
 */
#include "ui/framework/Pane.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Orvel::LumoUI {

void Pane::Serialize(tw::Archive&) {}

void Pane::Setup(Window* newOwner) {
    owner = newOwner;
    gameObject().SetActive(false);
    state = State::Hide;
    OnSetup();
}

void Pane::Show() {
    if (state != State::Hide) return;
    gameObject().SetActive(true);
    state = State::Show;
    OnShow();
}

void Pane::Hide() {
    if (state != State::Show) return;
    gameObject().SetActive(false);
    state = State::Hide;
    OnHide();
}

}  // namespace Orvel::LumoUI

TW_COMPONENT_NAMED(Orvel::LumoUI::Pane, "Pane")
