#include "ui/screens/UIManager.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "flow/FlowTrace.h"
#include "flow/Tweening.h"
#include "engine/tween/Tween.h"
#include "engine/core/RunLoop.h"
#include "ui/screens/ErrorBox.h"

GroupID UIManager::GroupOf(WindowID windowID) {
    switch (windowID) {
        case WindowID::Home:
        case WindowID::Map:
        case WindowID::Formation:
        case WindowID::Shop:
            return GroupID::Home;
        case WindowID::Deploy:
        case WindowID::Battle:
        case WindowID::Win:
        case WindowID::Lose:
        case WindowID::Pause:
            return GroupID::Battle;
        case WindowID::Noti:
        case WindowID::Tutorial:
        case WindowID::Load:
        case WindowID::Debug:
            return GroupID::Overlay;
    }
    return GroupID::Overlay;
}

bool UIManager::ShowWindow(WindowID windowID) {
    GroupID group = GroupOf(windowID);
    if (group != GroupID::Overlay && group != _currentGroup) {
        tw::LogError("UIFrame show window {0} fail!", windowID);
        return false;
    }
    if (!_openWindows.insert(windowID).second) {
        tw::LogError("Show window {0} fail because it already open!", windowID);
        return false;
    }
    return true;
}

bool UIManager::HideWindow(WindowID windowID) {
    if (_openWindows.erase(windowID) == 0) {
        tw::LogError("UIFrame hide window {0} fail!", windowID);
        return false;
    }
    return true;
}

void UIManager::ActivateGroup(GroupID group) {
    // The windows of the group that is left go away with it.
    for (auto it = _openWindows.begin(); it != _openWindows.end();) {
        if (GroupOf(*it) != GroupID::Overlay)
            it = _openWindows.erase(it);
        else
            ++it;
    }
    _currentGroup = group;
}

void UIManager::OnDestroy() {
    // The loading bar's tween writes into this object.
    tw::Tweens::Kill(&_loadFill);
}

void UIManager::Setup() {
    FlowTrace::Note("UIManager.Setup");
    tw::Log("UIManager Setup");
    _currentGroup.reset();
    _openWindows.clear();
    ShowWindow(WindowID::Noti);
}

tw::Task<> UIManager::PrepareHome() {
    FlowTrace::Note("UIManager.PrepareHome");
    ActivateGroup(GroupID::Home);
    // The home window prepares here, then the campaign map computes its island states.
    co_return;
}

tw::Task<> UIManager::ClearHome() {
    FlowTrace::Note("UIManager.ClearHome");
    // The formation window clears the home stage here.
    co_return;
}

tw::Task<> UIManager::PrepareBattle() {
    FlowTrace::Note("UIManager.PrepareBattle");
    ActivateGroup(GroupID::Battle);
    co_return;
}

tw::Task<> UIManager::ReloadBattle() {
    FlowTrace::Note("UIManager.ReloadBattle");
    ActivateGroup(GroupID::Battle);
    co_return;
}

void UIManager::OnEnterHome() {
    FlowTrace::Note("UIManager.OnEnterHome");
    ShowWindow(WindowID::Home);
    _walletVisible = true;
}

void UIManager::OnDeploy() {
    FlowTrace::Note("UIManager.OnDeploy");
    ShowWindow(WindowID::Deploy);
    _walletVisible = false;
}

void UIManager::OnStartBattle() {
    FlowTrace::Note("UIManager.OnStartBattle");
    ShowWindow(WindowID::Battle);
}

void UIManager::OnBattleEnd(bool isWin) {
    FlowTrace::Note(isWin ? "UIManager.OnBattleEnd(True)" : "UIManager.OnBattleEnd(False)");
    HideWindow(WindowID::Battle);
    ShowWindow(isWin ? WindowID::Win : WindowID::Lose);
    _walletVisible = true;
}

void UIManager::RequestOpenWindow(WindowID windowID) {
    ShowWindow(windowID);
}

void UIManager::RequestHideWindow(WindowID windowID) {
    FlowTrace::Note("UIManager.RequestHideWindow");
    HideWindow(windowID);
}

tw::Task<> UIManager::OpenLoadWindowAndFill() {
    FlowTrace::Note("UIManager.OpenLoadWindowAndFill");
    ShowWindow(WindowID::Load);
    co_await Tweening::Fill(_loadFill, kLoadFillDuration);
}

void UIManager::HideLoadWindow() {
    FlowTrace::Note("UIManager.HideLoadWindow");
    HideWindow(WindowID::Load);
}

void UIManager::HideLoadWindowIfOpen() {
    if (IsWindowOpen(WindowID::Load)) HideLoadWindow();
}

void UIManager::ShowErrorBox(const std::string& headline, const std::string& detail,
                             std::function<void()> onOk) {
    FlowTrace::Note("UIManager.ShowErrorBox");
    // A loading screen left up would sit there for ever behind the box.
    HideLoadWindowIfOpen();
    tw::Tweens::Kill(&_loadFill);
    if (!ErrorBox::Show(headline, detail, std::move(onOk)))
        // Nothing can tell the player: end the run rather than leave it waiting.
        tw::RunLoop::RequestQuit();
}

TW_COMPONENT(UIManager)

void UIManager::TurnBattleCommandUI(bool isOn, DefenseTeam* team) {
    _commandTeam = isOn ? team : nullptr;
}
