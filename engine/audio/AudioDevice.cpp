/*
 * Brings SDL audio and the mixer up and down together and keeps a bounded list of play requests.
 * When a step of Open fails, the steps before it are undone, which leaves the device silent. Close
 * may run with nothing open, and Open relies on that.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace tw {

bool AudioDevice::Open(bool headless) {
    Close();
    if (headless) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning("Audio: no audio output ({0}); sound is off", SDL_GetError());
        return false;
    }
    sdlAudioInit_ = true;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        LogWarning("Audio: cannot open the mixer ({0}); sound is off", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The mixer may run at another rate than the 48000 Hz requested, so the rate is read back.
    Mix_QuerySpec(&freq, &format, &channels);
    frequency_ = freq;
    open_ = true;
    return true;
}

void AudioDevice::Close() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        // Decoded data belongs to the mixer; clips decode again when a device reopens.
        AudioClip::ReleaseDecoded();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit_ = false;
    open_ = false;
    frequency_ = 0;
}

void AudioDevice::Record(PlayRecord record) {
    // Dropping a quarter at once avoids shifting the vector on every call: at 4096 entries the
    // oldest 1024 go, and the new one makes 3073.
    if (records_.size() >= kMaxRecords)
        records_.erase(records_.begin(), records_.begin() + kMaxRecords / 4);
    records_.push_back(std::move(record));
}

}  // namespace tw
