/*
 * Moves a window between hidden and shown for its owning group and switches its panes. Setup must
 * come first, since it records the owner that Show and Hide compare with; calls from another group
 * or in the wrong state are silently ignored. State changes before the hooks run.
 */
#include "ui/framework/Window.h"

#include "ui/framework/Pane.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Orvel::LumoUI {

void Window::Serialize(tw::Archive& ar) {
    ar.Field("isDebugWindow", isDebugWindow);
    ar.Field("panes", panes);
}

void Window::Setup(Group* newOwner, WindowID id) {
    owner = newOwner;
    windowID = id;
    // Panes first: the window's own set-up may already show one.
    for (Pane* pane : panes)
        if (pane) pane->Setup(this);
    gameObject().SetActive(false);
    state = State::Hide;
    OnSetup();
}

void Window::Show(Group* verify) {
    if (verify != owner || state != State::Hide) return;
    gameObject().SetActive(true);
    state = State::Show;
    OnShow();
}

void Window::Hide(Group* verify) {
    if (verify != owner || state != State::Show) return;
    gameObject().SetActive(false);
    state = State::Hide;
    OnHide();
}

// An index outside the list, such as -1, matches no pane and so hides them all. Null entries are
// skipped but still use up their index.
void Window::ShowPane(int paneIndex) {
    for (int i = 0; i < static_cast<int>(panes.size()); ++i) {
        Pane* pane = panes[static_cast<size_t>(i)];
        if (!pane) continue;
        if (i == paneIndex && !pane->IsOpen())
            pane->Show();
        else if (i != paneIndex && pane->IsOpen())
            pane->Hide();
    }
}

void Window::HideAllPanes() {
    for (Pane* pane : panes)
        if (pane && pane->IsOpen()) pane->Hide();
}

}  // namespace Orvel::LumoUI

TW_COMPONENT_NAMED(Orvel::LumoUI::Window, "Window")
