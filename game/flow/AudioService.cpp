/*
 * Sends music to a looping source and sounds to a one-shot source. Either may be missing: Setup
 * logs that once and the play and mute calls then do nothing.
 */
#include "flow/AudioService.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"

void AudioService::Serialize(tw::Archive& ar) {
    ar.Field("_musicSource", _musicSource);
    ar.Field("_soundSource", _soundSource);
}

void AudioService::Setup() {
    if (_musicSource) {
        _musicSource->SetMusic(true);
        _musicSource->SetLoop(true);
    } else {
        tw::LogError("AudioService has no music source");
    }
    if (_soundSource)
        _soundSource->SetLoop(false);
    else
        tw::LogError("AudioService has no sound source");
    // Forgetting old play times lets the first play of each clip after Setup through.
    _lastPlay.clear();
}

void AudioService::PlayMusic(const AudioClipRef& clip) {
    if (clip.empty() || !_musicSource) return;
    _musicSource->SetClip(clip);
    _musicSource->Play();
}

void AudioService::PlaySound(const AudioClipRef& clip) {
    if (clip.empty() || !_soundSource) return;
    double now = tw::Time::unscaledTime();
    // A clip played at 5.00 is dropped at 5.05 and plays again at 5.12. A dropped request leaves
    // the stored time alone, so steady requests can't silence a clip.
    if (auto it = _lastPlay.find(clip); it != _lastPlay.end() && now < it->second + soundPeriod)
        return;
    _soundSource->PlayOneShot(clip);
    _lastPlay[clip] = now;
}

void AudioService::TurnMusicOnOff(bool isOn) {
    // mute equal to isOn means the source is in the opposite state to the one wanted.
    if (_musicSource && _musicSource->mute() == isOn) _musicSource->SetMute(!isOn);
}

void AudioService::TurnSoundOnOff(bool isOn) {
    if (_soundSource && _soundSource->mute() == isOn) _soundSource->SetMute(!isOn);
}

AudioClipRef AudioService::MenuMusic(const GameConfig* config) {
    // The empty clip returned here makes PlayMusic keep the current music.
    if (!config || !config->Audio()) return {};
    return config->Audio()->music.menu;
}

AudioClipRef AudioService::BattleMusic(const GameConfig* config) {
    if (!config || !config->Audio()) return {};
    return config->Audio()->music.battle;
}

TW_COMPONENT(AudioService)
