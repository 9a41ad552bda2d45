// Short paths through the game manager to what every part reaches often.
#pragma once

#include "engine/core/AssetRef.h"

class GameConfig;
class AudioService;
class TutorialWindow;
class UISoundConfig;

class Shortcut {
public:
    // Each is null while there is no game manager (or it lacks the piece).
    static const GameConfig* Config();
    static AudioService* Audio();
    static TutorialWindow* Tutorial();
    // The configuration's interface sounds, or null.
    static const UISoundConfig* UISounds();
    // Plays a clip through the audio service; nothing without one.
    static void PlaySound(const tw::AssetRef& clip);
    // Plays that interface sound (&UISoundConfig::CommonBtn, ...).
    static void PlayUISound(const tw::AssetRef& (UISoundConfig::*pick)() const);
};
