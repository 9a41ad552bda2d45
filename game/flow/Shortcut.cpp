#include "flow/Shortcut.h"

#include "flow/GameManager.h"
#include "flow/Wingman.h"
#include "ui/screens/UIManager.h"

const GameConfig* Shortcut::Config() {
    GameManager* gm = GameManager::Ins();
    return gm ? gm->Config() : nullptr;
}

AudioService* Shortcut::Audio() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Wingman() ? gm->Wingman()->AudioService() : nullptr;
}

TutorialWindow* Shortcut::Tutorial() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->UIManager() ? gm->UIManager()->tutorialWindow() : nullptr;
}
