/*
 * Returns the shop to its first pane each time it is shown, whichever pane was up before. The back
 * button hides it by window ID through the UI manager's frame, and does nothing if a link on the
 * way there is missing.
 */
#include "ui/screens/ShopWindow.h"

#include "ui/framework/UIFrame.h"
#include "ui/screens/UIManager.h"

#include "flow/GameManager.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"

void ShopWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_backBtn", _backBtn);
}

void ShopWindow::OnSetup() {
    Window::OnSetup();
    if (_backBtn) _backBtn->onClick.AddListener([this] { BackBtnPressed(); });
}

void ShopWindow::OnShow() {
    Window::OnShow();
    ShowPane(0);
}

void ShopWindow::BackBtnPressed() {
    GameManager* gm = GameManager::Ins();
    if (gm && gm->UIManager() && gm->UIManager()->frame())
        gm->UIManager()->frame()->HideWindow(WindowID::Shop);
}

TW_COMPONENT(ShopWindow)
