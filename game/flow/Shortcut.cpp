/*
 * Walks from the game manager to a service or configuration and tests each pointer on the way.
 * Nothing is cached, so a call made after the game manager changes sees the new one.
 */
#include "flow/Shortcut.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "flow/AudioService.h"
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

const UISoundConfig* Shortcut::UISounds() {
    const GameConfig* config = Config();
    return config && config->Audio() ? &config->Audio()->sound.ui : nullptr;
}

void Shortcut::PlaySound(const tw::AssetRef& clip) {
    if (AudioService* audio = Audio()) audio->PlaySound(clip);
}

// The getter is passed as a member pointer and called only once a sound configuration is found, so
// callers need no null check of their own.
void Shortcut::PlayUISound(const tw::AssetRef& (UISoundConfig::*pick)() const) {
    if (const UISoundConfig* ui = UISounds()) PlaySound((ui->*pick)());
}
