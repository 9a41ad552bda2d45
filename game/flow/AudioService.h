// Music and one-shot sounds through the two audio sources of the persistent root.
// A clip is named by its asset reference; an empty one is "no clip". Each sound clip
// is throttled on real time: a second play of the same clip within soundPeriod
// seconds is dropped, not queued, also while the game is paused.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <map>

class GameConfig;
namespace tw {
class AudioSource;
}

using AudioClipRef = tw::AssetRef;

class AudioService : public tw::Component {
public:
    // Seconds of real time between two plays of the same sound clip.
    static constexpr float soundPeriod = 0.1f;

    void Setup();
    // A null clip keeps what plays; otherwise the clip replaces it on the music source.
    void PlayMusic(const AudioClipRef& clip);
    // Plays once over other sounds, unless the same clip played less than soundPeriod ago.
    void PlaySound(const AudioClipRef& clip);
    // Mute when off, unmute when on; nothing when the source is already so.
    void TurnMusicOnOff(bool isOn);
    void TurnSoundOnOff(bool isOn);

    tw::AudioSource* musicSource() const { return _musicSource; }
    tw::AudioSource* soundSource() const { return _soundSource; }
    void SetSources(tw::AudioSource* music, tw::AudioSource* sound) {
        _musicSource = music;
        _soundSource = sound;
    }

    // The configuration's menu and battle music (empty when not configured).
    static AudioClipRef MenuMusic(const GameConfig* config);
    static AudioClipRef BattleMusic(const GameConfig* config);

    void Serialize(tw::Archive& ar) override;

private:
    tw::AudioSource* _musicSource = nullptr;
    tw::AudioSource* _soundSource = nullptr;
    // Unscaled time of each clip's last play as a sound.
    std::map<AudioClipRef, double> _lastPlay;
};
