#include "flow/AudioService.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "engine/base/Time.h"
#include "engine/core/ComponentRegistry.h"

void AudioService::Setup() {
    _musicSource.loop = true;
    _soundSource.loop = false;
    _lastPlay.clear();
}

void AudioService::PlayMusic(const AudioClip& clip) {
    if (clip.empty()) return;
    _musicSource.clip = clip;
    _musicSource.playing = true;
    if (output_.playMusic) output_.playMusic(clip, _musicSource.loop);
}

void AudioService::PlaySound(const AudioClip& clip) {
    if (clip.empty()) return;
    double now = tw::Time::unscaledTime();
    if (auto it = _lastPlay.find(clip); it != _lastPlay.end() && now < it->second + soundPeriod)
        return;
    _soundSource.clip = clip;
    _soundSource.playing = true;
    ++_soundPlays;
    _lastPlay[clip] = now;
    if (output_.playOneShot) output_.playOneShot(clip);
}

void AudioService::TurnMusicOnOff(bool isOn) {
    if (_musicSource.mute == !isOn) return;
    _musicSource.mute = !isOn;
    if (output_.muteMusic) output_.muteMusic(_musicSource.mute);
}

void AudioService::TurnSoundOnOff(bool isOn) {
    if (_soundSource.mute == !isOn) return;
    _soundSource.mute = !isOn;
    if (output_.muteSound) output_.muteSound(_soundSource.mute);
}

AudioClip AudioService::MenuMusic(const GameConfig* config) {
    if (!config || !config->Audio()) return {};
    return config->Audio()->music.menu;
}

AudioClip AudioService::BattleMusic(const GameConfig* config) {
    if (!config || !config->Audio()) return {};
    return config->Audio()->music.battle;
}

TW_COMPONENT(AudioService)
