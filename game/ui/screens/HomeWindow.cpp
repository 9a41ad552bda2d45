#include "ui/screens/HomeWindow.h"

#include "flow/GameManager.h"
#include "ui/framework/Group.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/UIManager.h"

#include "engine/core/ComponentRegistry.h"

tw::Task<> HomeWindow::PrepareHome() {
    co_return;
}

void HomeWindow::OnShow() {
    Window::OnShow();
    OnPlayBtnPressed();
}

void HomeWindow::OnPlayBtnPressed() {
    // The map belongs to the same group; while the group has no map this window stays
    // up, so the home screen is never left empty.
    Orvel::LumoUI::Group* group = Owner();
    if (!group || !group->GetWindow<Orvel::LumoUI::Window>(WindowID::Map)) return;
    group->HideWindow(ID());
    group->ShowWindow(WindowID::Map);
}

TW_COMPONENT(HomeWindow)
