// The game's single entry point into the UI: switches window groups between home and
// battle, shows the window of each phase and drives the loading screen.
//
// Until the UI framework exists, the manager keeps the current group and the open
// windows itself (with the frame's rules: a window opens only in its own group or the
// overlay, and not twice) and the loading screen is its fill amount.
#pragma once

#include "config/Identifiers.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

class DefenseTeam;
class TutorialWindow;

class UIManager : public tw::Component {
public:
    // Seconds the loading screen takes to fill.
    static constexpr float kLoadFillDuration = 1.0f;

    void OnDestroy() override;

    void Setup();
    tw::Task<> PrepareHome();
    tw::Task<> ClearHome();
    tw::Task<> PrepareBattle();
    tw::Task<> ReloadBattle();
    void OnEnterHome();
    void OnDeploy();
    void OnStartBattle();
    void OnBattleEnd(bool isWin);
    // The battle screen's command zone for the selected team (off: no team).
    void TurnBattleCommandUI(bool isOn, DefenseTeam* team);
    void RequestOpenWindow(WindowID windowID);
    void RequestHideWindow(WindowID windowID);
    // Shows the loading screen and completes when its bar has filled.
    tw::Task<> OpenLoadWindowAndFill();
    void HideLoadWindow();
    // Same, quietly when it is not up (the way back after a failed scene change).
    void HideLoadWindowIfOpen();
    // A start-up or a scene change failed: the loading screen goes and a message box
    // tells the player; onOk runs when they press its OK.
    void ShowErrorBox(const std::string& headline, const std::string& detail,
                      std::function<void()> onOk);

    bool IsWindowOpen(WindowID windowID) const { return _openWindows.count(windowID) != 0; }
    std::optional<GroupID> currentGroup() const { return _currentGroup; }
    bool walletVisible() const { return _walletVisible; }
    bool battleCommandUIOn() const { return _commandTeam != nullptr; }
    DefenseTeam* commandTeam() const { return _commandTeam; }
    // 0 to 1.
    float loadFill() const { return _loadFill; }
    // Null until the UI framework builds the overlay group.
    TutorialWindow* tutorialWindow() const { return _tutorialWindow; }

    static GroupID GroupOf(WindowID windowID);

private:
    bool ShowWindow(WindowID windowID);
    bool HideWindow(WindowID windowID);
    void ActivateGroup(GroupID group);

    std::optional<GroupID> _currentGroup;
    std::set<WindowID> _openWindows;
    bool _walletVisible = false;
    DefenseTeam* _commandTeam = nullptr;
    float _loadFill = 0.f;
    TutorialWindow* _tutorialWindow = nullptr;
};
