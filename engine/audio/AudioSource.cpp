/*
 * Turns play requests into SDL_mixer calls and keeps track of which music or channel belongs to
 * which source. Play and PlayOneShot load the clip, record the request, and only then touch the
 * mixer, so a silent device still yields records. One music channel serves all sources, and
 * g_musicOwner names the source that holds it. Sounds run on numbered channels that the mixer
 * reuses, so a stored channel is compared with the expected chunk before it is changed or halted.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace tw {

TW_COMPONENT(AudioSource)

namespace {
// The source whose clip the music channel plays, if any.
AudioSource* g_musicOwner = nullptr;
}  // namespace

void AudioSource::Serialize(Archive& ar) {
    ar.Field("clip", clipRef_);
    ar.Field("loop", loop_);
    ar.Field("music", music_);
    ar.Field("mute", mute_);
    ar.Field("volume", volume_, 0.f, 1.f);
    ar.Field("playOnAwake", playOnAwake_);
}

void AudioSource::Start() {
    if (playOnAwake_ && !clipRef_.empty()) Play();
}

// One-shots already started play on to their end; only OnDestroy halts them.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    if (!AudioDevice::silent())
        for (auto& s : oneShots_)
            if (Mix_Playing(s.channel) && s.clip->chunk() == Mix_GetChunk(s.channel))
                Mix_HaltChannel(s.channel);
    oneShots_.clear();
    // On a silent device Stop returns before it gives up the music, so the pointer is cleared here
    // as well; otherwise it could outlive this source.
    if (g_musicOwner == this) g_musicOwner = nullptr;
}

void AudioSource::SetClip(AssetRef ref) {
    if (ref == clipRef_) return;
    // Stop has to run before current_ is reset, because it recognises its channel by the chunk of
    // current_.
    Stop();
    clipRef_ = std::move(ref);
    current_.reset();
}

std::shared_ptr<AudioClip> AudioSource::LoadClip(const AssetRef& ref) {
    std::string error;
    auto clip = AudioClip::Load(ref, &error);
    if (!clip) LogError("AudioSource: cannot play {0}", error);
    return clip;
}

int AudioSource::MixVolume(float scale) const {
    if (mute_) return 0;
    // Adding 0.5 rounds to the nearest step: volume 0.7 at scale 1 gives 89.6, then 90 of 128. The
    // clamp matters for a volumeScale above 1, since volume_ itself stays within 0 to 1.
    return std::clamp(int(volume_ * scale * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME);
}

void AudioSource::SetMute(bool on) {
    // Muting only sets the mixer volume to 0; playback keeps advancing, so unmuting is heard from
    // the point reached by then.
    mute_ = on;
    ApplyVolume();
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    if (AudioDevice::silent()) return;
    if (g_musicOwner == this) Mix_VolumeMusic(MixVolume());
    if (channel_ >= 0 && current_ && Mix_GetChunk(channel_) == current_->chunk())
        Mix_Volume(channel_, MixVolume());
    for (auto& s : oneShots_)
        if (Mix_Playing(s.channel) && Mix_GetChunk(s.channel) == s.clip->chunk())
            Mix_Volume(s.channel, MixVolume(s.scale));
}

void AudioSource::Play() {
    if (clipRef_.empty()) {
        LogWarning("AudioSource on {0}: Play without a clip", gameObject().name());
        return;
    }
    Stop();
    current_ = LoadClip(clipRef_);
    // Recorded before the null check, so a request whose clip failed to load is listed too.
    AudioDevice::Record({clipRef_.path, Time::unscaledTime(),
                         music_ ? PlayKind::Music : PlayKind::Sound, loop_, mute_, volume_});
    if (!current_) return;
    // Set on a real device as well: isPlaying needs it in both cases, and on a silent device it is
    // the only sign of playing besides current_.
    silentPlaying_ = true;
    if (AudioDevice::silent()) return;
    if (music_) {
        Mix_Music* m = current_->music();
        if (!m) return;
        Mix_VolumeMusic(MixVolume());
        // The two mixer calls count differently: Mix_PlayMusic takes the number of plays (1 is
        // once), Mix_PlayChannel the number of repeats (0 is once). For both, -1 loops until
        // halted.
        if (Mix_PlayMusic(m, loop_ ? -1 : 1) == 0)
            g_musicOwner = this;
        else
            LogError("AudioSource: cannot play {0}: {1}", clipRef_.path, Mix_GetError());
    } else {
        Mix_Chunk* c = current_->chunk();
        if (!c) return;
        channel_ = Mix_PlayChannel(-1, c, loop_ ? -1 : 0);
        if (channel_ >= 0) Mix_Volume(channel_, MixVolume());
    }
}

void AudioSource::Stop() {
    silentPlaying_ = false;
    if (AudioDevice::silent()) {
        channel_ = -1;
        return;
    }
    // The ownership test keeps this source from halting music that another source has started
    // since.
    if (g_musicOwner == this) {
        Mix_HaltMusic();
        g_musicOwner = nullptr;
    }
    if (channel_ >= 0 && current_ && Mix_GetChunk(channel_) == current_->chunk())
        Mix_HaltChannel(channel_);
    channel_ = -1;
}

void AudioSource::PlayOneShot(const AssetRef& ref, float volumeScale) {
    auto clip = LoadClip(ref);
    AudioDevice::Record(
        {ref.path, Time::unscaledTime(), PlayKind::OneShot, false, mute_, volume_ * volumeScale});
    if (!clip || AudioDevice::silent()) return;
    Mix_Chunk* c = clip->chunk();
    if (!c) return;
    int ch = Mix_PlayChannel(-1, c, 0);
    if (ch < 0) return;  // every channel busy: this one is dropped
    Mix_Volume(ch, MixVolume(volumeScale));
    // Entries whose channel has gone quiet are cleared out here, so no per-frame update is needed.
    std::erase_if(oneShots_, [](const OneShot& s) { return !Mix_Playing(s.channel); });
    // The entry shares ownership of the clip, which keeps it alive while it sounds even if
    // ReleaseAll empties the cache.
    oneShots_.push_back({ch, clip, volumeScale});
}

bool AudioSource::isPlaying() const {
    if (!silentPlaying_ || !current_) return false;
    if (AudioDevice::silent()) return true;
    if (music_) return g_musicOwner == this && Mix_PlayingMusic();
    return channel_ >= 0 && Mix_Playing(channel_) && Mix_GetChunk(channel_) == current_->chunk();
}

}  // namespace tw
