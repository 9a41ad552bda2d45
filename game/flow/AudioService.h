// Music and one-shot sounds. A clip is named by its asset reference; an empty one is
// "no clip". Each sound clip is throttled on real time: a second play of the same
// clip within soundPeriod seconds is dropped.
//
// The two sources keep what they play (clip, looping, muted) so the service works
// the same with or without an audio device; the engine's mixer plays them when the
// game runs with sound.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <functional>
#include <map>

class GameConfig;

using AudioClip = tw::AssetRef;

// What one source of the service is doing.
struct AudioSourceState {
    AudioClip clip;
    bool loop = false;
    bool mute = false;
    bool playing = false;
};

class AudioService : public tw::Component {
public:
    // Seconds of real time between two plays of the same sound clip.
    static constexpr float soundPeriod = 0.1f;

    void Setup();
    // A null clip keeps what plays; otherwise the clip replaces it, looping.
    void PlayMusic(const AudioClip& clip);
    // Plays once over other sounds, unless the same clip played less than soundPeriod ago.
    void PlaySound(const AudioClip& clip);
    void TurnMusicOnOff(bool isOn);
    void TurnSoundOnOff(bool isOn);

    const AudioSourceState& musicSource() const { return _musicSource; }
    const AudioSourceState& soundSource() const { return _soundSource; }
    // Sounds actually started (tests, debug views).
    int soundPlays() const { return _soundPlays; }

    // Where sounds and music go; the engine's mixer installs one. Unset: silent.
    struct Output {
        std::function<void(const AudioClip&, bool loop)> playMusic;
        std::function<void(const AudioClip&)> playOneShot;
        std::function<void(bool mute)> muteMusic;
        std::function<void(bool mute)> muteSound;
    };
    static void SetOutput(Output output) { output_ = std::move(output); }

    // The configuration's menu and battle music (empty when not configured).
    static AudioClip MenuMusic(const GameConfig* config);
    static AudioClip BattleMusic(const GameConfig* config);

private:
    AudioSourceState _musicSource;
    AudioSourceState _soundSource;
    std::map<AudioClip, double> _lastPlay;
    int _soundPlays = 0;
    static inline Output output_;
};
