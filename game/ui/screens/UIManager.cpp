/*
 * Moves the UI between home and battle by activating a window group in the frame and then showing
 * the window of the current phase. Setup must come first: it sets up the frame and caches the
 * notification, debug and tutorial windows, which the later calls use if present. The prepare and
 * reload calls switch groups and refresh the cached battle window, while the On... calls open and
 * close windows within the flow. Without a frame, calls do nothing or report an empty result, so
 * the flow can go on without a UI.
 */
#include "ui/screens/UIManager.h"

#include "ui/screens/BattleWindow.h"
#include "ui/screens/DebugWindow.h"
#include "ui/screens/ErrorBox.h"
#include "ui/screens/FormationWindow.h"
#include "ui/screens/HomeWindow.h"
#include "ui/screens/LoadWindow.h"
#include "ui/screens/MapWindow.h"
#include "ui/screens/NotiWindow.h"
#include "ui/screens/TutorialWindow.h"

#include "flow/FlowTrace.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RunLoop.h"

void UIManager::Serialize(tw::Archive& ar) {
    ar.Field("uiFrame", uiFrame);
}

void UIManager::Setup() {
    FlowTrace::Note("UIManager.Setup");
    tw::Log("UIManager Setup");
    if (!uiFrame) {
        tw::LogError("UIManager on {0} has no UI frame: no screen can be shown",
                     gameObject().name());
        return;
    }
    uiFrame->Setup();
    // The notification window is shown before it is fetched, and its pointer is kept for the
    // wallet and messages.
    uiFrame->ShowWindow(WindowID::Noti);
    _notiWindow = uiFrame->GetWindow<NotiWindow>(WindowID::Noti);
    // These two are optional: FetchConfigured first asks whether a group contains the window, and
    // the pointer stays null if none does.
    _debugWindow = FetchConfigured<DebugWindow>(WindowID::Debug);
    _tutorialWindow = FetchConfigured<TutorialWindow>(WindowID::Tutorial);
}

tw::Task<> UIManager::PrepareHome() {
    FlowTrace::Note("UIManager.PrepareHome");
    // Both pointers belong to the battle being left, so they are dropped first, even when there is
    // no frame.
    _battleWindow = nullptr;
    _commandTeam = nullptr;
    if (!uiFrame) co_return;
    uiFrame->ActivateGroup(GroupID::Home);
    if (HomeWindow* home = uiFrame->GetWindow<HomeWindow>(WindowID::Home))
        co_await home->PrepareHome();
    if (MapWindow* map = FetchConfigured<MapWindow>(WindowID::Map)) map->PrepareHome();
}

tw::Task<> UIManager::ClearHome() {
    FlowTrace::Note("UIManager.ClearHome");
    // Only the formation window has something to clear; without it the task completes at once.
    if (FormationWindow* formation = uiFrame ? uiFrame->GetWindow<FormationWindow>(WindowID::Formation) : nullptr)
        co_await formation->ClearHome();
    co_return;
}

tw::Task<> UIManager::PrepareBattle() {
    FlowTrace::Note("UIManager.PrepareBattle");
    _commandTeam = nullptr;
    if (!uiFrame) co_return;
    uiFrame->ActivateGroup(GroupID::Battle);
    // Fetched after the group switch, so that the lookup runs with the battle group active.
    _battleWindow = uiFrame->GetWindow<BattleWindow>(WindowID::Battle);
    co_return;
}

tw::Task<> UIManager::ReloadBattle() {
    FlowTrace::Note("UIManager.ReloadBattle");
    _commandTeam = nullptr;
    if (!uiFrame) co_return;
    // A restart goes from battle to battle, so the group is activated anew rather than switched
    // to, and the window pointer is read again afterwards.
    uiFrame->ReActiveGroup(GroupID::Battle);
    _battleWindow = uiFrame->GetWindow<BattleWindow>(WindowID::Battle);
    co_return;
}

void UIManager::OnEnterHome() {
    FlowTrace::Note("UIManager.OnEnterHome");
    if (!uiFrame) return;
    uiFrame->ShowWindow(WindowID::Home);
    if (_notiWindow) _notiWindow->ShowWallet(true);
}

void UIManager::OnDeploy() {
    FlowTrace::Note("UIManager.OnDeploy");
    if (!uiFrame) return;
    uiFrame->ShowWindow(WindowID::Deploy);
    if (_notiWindow) _notiWindow->ShowWallet(false);
}

void UIManager::OnStartBattle() {
    FlowTrace::Note("UIManager.OnStartBattle");
    if (uiFrame) uiFrame->ShowWindow(WindowID::Battle);
}

void UIManager::OnBattleEnd(bool isWin) {
    FlowTrace::Note(isWin ? "UIManager.OnBattleEnd(True)" : "UIManager.OnBattleEnd(False)");
    // Cleared before the frame check, so battleCommandUIOn turns false however the battle ended.
    _commandTeam = nullptr;
    if (!uiFrame) return;
    uiFrame->HideWindow(WindowID::Battle);
    uiFrame->ShowWindow(isWin ? WindowID::Win : WindowID::Lose);
    if (_notiWindow) _notiWindow->ShowWallet(true);
}

void UIManager::TurnBattleCommandUI(bool isOn, DefenseTeam* team) {
    // Switching off stores null whatever team is passed, which keeps battleCommandUIOn and
    // commandTeam in agreement. The team is stored even when no battle window can show it.
    _commandTeam = isOn ? team : nullptr;
    if (BattleWindow* battle = battleWindow()) battle->TurnCommandUI(isOn, team);
}

void UIManager::RequestOpenWindow(WindowID windowID) {
    if (uiFrame) uiFrame->ShowWindow(windowID);
}

void UIManager::RequestHideWindow(WindowID windowID) {
    FlowTrace::Note("UIManager.RequestHideWindow");
    if (uiFrame) uiFrame->HideWindow(windowID);
}

void UIManager::RequestShowMessage(const std::string& message) {
    if (_notiWindow) _notiWindow->ShowMessage(message);
}

tw::Task<> UIManager::OpenLoadWindowAndFill() {
    FlowTrace::Note("UIManager.OpenLoadWindowAndFill");
    if (!uiFrame) co_return;
    uiFrame->ShowWindow(WindowID::Load);
    // Without a configured loading window there is no bar to wait for, and the task completes
    // straight away.
    if (LoadWindow* load = FetchConfigured<LoadWindow>(WindowID::Load)) co_await load->StartFill();
}

void UIManager::HideLoadWindow() {
    FlowTrace::Note("UIManager.HideLoadWindow");
    if (uiFrame) uiFrame->HideWindow(WindowID::Load);
}

void UIManager::HideLoadWindowIfOpen() {
    if (IsWindowOpen(WindowID::Load)) HideLoadWindow();
}

void UIManager::ShowErrorBox(const std::string& headline, const std::string& detail,
                             std::function<void()> onOk) {
    FlowTrace::Note("UIManager.ShowErrorBox");
    // A loading screen left up would sit there for ever behind the box.
    HideLoadWindowIfOpen();
    // onOk is handed over here and not run by this method; a false result means that no box came
    // up.
    if (!ErrorBox::Show(headline, detail, std::move(onOk)))
        // Nothing can tell the player: end the run rather than leave it waiting.
        tw::RunLoop::RequestQuit();
}

Orvel::LumoUI::Window* UIManager::FindWindow(WindowID windowID) const {
    if (!uiFrame) return nullptr;
    // Asking for the group first lets a window out of reach come back as null, which IsWindowOpen
    // reports as closed.
    Orvel::LumoUI::Group* group = uiFrame->GetActiveGroupContainWindow(windowID);
    return group ? group->GetWindow<Orvel::LumoUI::Window>(windowID) : nullptr;
}

bool UIManager::IsWindowOpen(WindowID windowID) const {
    Orvel::LumoUI::Window* window = FindWindow(windowID);
    return window && window->IsOpen();
}

std::optional<GroupID> UIManager::currentGroup() const {
    if (!uiFrame || !uiFrame->currentGroup()) return std::nullopt;
    return uiFrame->currentGroup()->ID();
}

bool UIManager::walletVisible() const {
    return _notiWindow && _notiWindow->walletVisible();
}

float UIManager::loadFill() const {
    // The cast gives null both for a missing window and for one of another type, and either reads
    // as an empty bar.
    auto* load = dynamic_cast<LoadWindow*>(FindWindow(WindowID::Load));
    return load ? load->fill() : 0.f;
}

BattleWindow* UIManager::battleWindow() const {
    // The cached pointer is handed out only while the battle group is current, so callers cannot
    // reach the battle window from home.
    if (!uiFrame || !uiFrame->currentGroup() || uiFrame->currentGroup()->ID() != GroupID::Battle)
        return nullptr;
    return _battleWindow;
}

TW_COMPONENT(UIManager)
