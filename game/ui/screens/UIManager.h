// The game's single entry point into the UI: switches window groups between home and
// battle, shows the window of each phase and drives the loading screen. Screens reach
// each other through its frame.
#pragma once

#include "config/Identifiers.h"
#include "ui/framework/UIFrame.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"

#include <functional>
#include <optional>
#include <string>

class BattleWindow;
class DebugWindow;
class DefenseTeam;
class LoadWindow;
class NotiWindow;
class TutorialWindow;

class UIManager : public tw::Component {
public:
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
    void RequestShowMessage(const std::string& message);
    // Shows the loading screen and completes when its bar has filled.
    tw::Task<> OpenLoadWindowAndFill();
    void HideLoadWindow();
    // Same, quietly when it is not up (the way back after a failed scene change).
    void HideLoadWindowIfOpen();
    // A start-up or a scene change failed: the loading screen goes and a message box
    // tells the player; onOk runs when they press its OK.
    void ShowErrorBox(const std::string& headline, const std::string& detail,
                      std::function<void()> onOk);

    template <typename T>
    T* GetWindow(WindowID windowID) const {
        return uiFrame ? uiFrame->GetWindow<T>(windowID) : nullptr;
    }

    // Asked without a message: false when the window is not up or not in reach.
    bool IsWindowOpen(WindowID windowID) const;
    std::optional<GroupID> currentGroup() const;
    bool walletVisible() const;
    bool battleCommandUIOn() const { return _commandTeam != nullptr; }
    DefenseTeam* commandTeam() const { return _commandTeam; }
    // 0 to 1.
    float loadFill() const;

    Orvel::LumoUI::UIFrame* frame() const { return uiFrame; }
    NotiWindow* notiWindow() const { return _notiWindow; }
    DebugWindow* debugWindow() const { return _debugWindow; }
    // The live battle window while the battle group is current, else null.
    BattleWindow* battleWindow() const;
    // Null until a tutorial window is configured.
    TutorialWindow* tutorialWindow() const { return _tutorialWindow; }

    void Serialize(tw::Archive& ar) override;

private:
    Orvel::LumoUI::Window* FindWindow(WindowID windowID) const;
    // Quiet when the window is not configured anywhere (a build without that screen).
    template <typename T>
    T* FetchConfigured(WindowID windowID) const {
        if (!uiFrame || !uiFrame->GetActiveGroupContainWindow(windowID)) return nullptr;
        return uiFrame->GetWindow<T>(windowID);
    }

    Orvel::LumoUI::UIFrame* uiFrame = nullptr;
    NotiWindow* _notiWindow = nullptr;
    DebugWindow* _debugWindow = nullptr;
    BattleWindow* _battleWindow = nullptr;
    TutorialWindow* _tutorialWindow = nullptr;
    DefenseTeam* _commandTeam = nullptr;
};
