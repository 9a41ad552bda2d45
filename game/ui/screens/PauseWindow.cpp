/*
 * Ties the freezing of game time to the window's visibility: OnShow turns the pause on and OnHide
 * turns it off, both through TurnPause. The buttons therefore never touch the time scale
 * themselves; resuming just hides the window, while restart and exit hand over to GameManager's
 * loading calls.
 */
#include "ui/screens/PauseWindow.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "ui/screens/UIManager.h"
#include "ui/framework/Group.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace {

// Switches only the Pause entry of the time scale service. Without a game manager, wingman or time
// scale service it does nothing.
void TurnPause(bool isOn) {
    GameManager* gm = GameManager::Ins();
    if (gm && gm->Wingman() && gm->Wingman()->timeScale())
        gm->Wingman()->timeScale()->TurnAffect(TimescaleService::AffectID::Pause, isOn);
}

}  // namespace

void PauseWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_resumeBtn", _resumeBtn);
    ar.Field("_restartBtn", _restartBtn);
    ar.Field("_exitBtn", _exitBtn);
    ar.Field("_settingsBtn", _settingsBtn);
}

void PauseWindow::OnSetup() {
    Window::OnSetup();
    if (_resumeBtn) _resumeBtn->onClick.AddListener([this] { ResumeBtnPressed(); });
    if (_restartBtn) _restartBtn->onClick.AddListener([this] { RestartBtnPressed(); });
    if (_exitBtn) _exitBtn->onClick.AddListener([this] { ExitBtnPressed(); });
    if (_settingsBtn) _settingsBtn->onClick.AddListener([this] { SettingsBtnPressed(); });
}

void PauseWindow::OnShow() {
    Window::OnShow();
    TurnPause(true);
}

// Has to mirror OnShow: without this call the Pause entry would stay on after the window closes.
void PauseWindow::OnHide() {
    Window::OnHide();
    TurnPause(false);
}

void PauseWindow::ResumeBtnPressed() {
    // Hiding leads to OnHide, and that is what lets time run again.
    if (Owner()) Owner()->HideWindow(ID());
    Shortcut::PlayUISound(&UISoundConfig::CommonBtn);
}

void PauseWindow::RestartBtnPressed() {
    // The window is not hidden here, so any unpausing comes from OnHide when something else closes
    // it.
    if (GameManager* gm = GameManager::Ins()) gm->LoadBattleFromBattle(true);
    Shortcut::PlayUISound(&UISoundConfig::RestartBtn);
}

void PauseWindow::ExitBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->LoadHomeFromBattle(true);
    Shortcut::PlayUISound(&UISoundConfig::CommonBtn);
}

void PauseWindow::SettingsBtnPressed() {
    // The settings live in the overlay group, over this window; the game stays paused.
    GameManager* gm = GameManager::Ins();
    if (gm && gm->UIManager()) gm->UIManager()->RequestOpenWindow(WindowID::Settings);
    Shortcut::PlayUISound(&UISoundConfig::CommonBtn);
}

TW_COMPONENT(PauseWindow)
