/*
 * Shows the result of a lost battle and routes its two buttons, with false passed to the shared
 * result helpers as the outcome. Setup attaches the button handlers, and each show plays the
 * defeat sound and spawns the team cards. Only the home path commits the battle.
 */
#include "ui/screens/LoseWindow.h"

#include "ui/screens/CommanderUI.h"
#include "ui/screens/ResultScreen.h"

#include "flow/GameManager.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

void LoseWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_commanderUIsHolder", _commanderUIsHolder);
    ar.Field("_commanderUISample", _commanderUISample);
    ar.Field("_homeBtn", _homeBtn);
    ar.Field("_restartBtn", _restartBtn);
}

void LoseWindow::OnSetup() {
    Window::OnSetup();
    if (_homeBtn) _homeBtn->onClick.AddListener([this] { HomeBtnPressed(); });
    if (_restartBtn) _restartBtn->onClick.AddListener([this] { RestartBtnPressed(); });
}

void LoseWindow::OnShow() {
    Window::OnShow();
    ResultScreen::PlayUISoundVictory(false);
    ResultScreen::SpawnTeamCards(_commanderUIsHolder ? &_commanderUIsHolder->transform() : nullptr,
                                 _commanderUISample);
}

void LoseWindow::HomeBtnPressed() {
    // The loss is committed before the home load is requested, so the home screens are loaded with
    // it already recorded.
    ResultScreen::CommitBattle(false);
    if (GameManager* gm = GameManager::Ins()) gm->LoadHomeFromBattle(false);
    ResultScreen::PlayUISoundContinue();
}

void LoseWindow::RestartBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->LoadBattleFromBattle(false);
    ResultScreen::PlayUISoundRestart();
}

TW_COMPONENT(LoseWindow)
