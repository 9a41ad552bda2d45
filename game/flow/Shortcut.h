// Short paths through the game manager to what every part reaches often.
#pragma once

class GameConfig;
class AudioService;
class TutorialWindow;

class Shortcut {
public:
    // Each is null while there is no game manager (or it lacks the piece).
    static const GameConfig* Config();
    static AudioService* Audio();
    static TutorialWindow* Tutorial();
};
