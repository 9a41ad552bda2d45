// A component that plays clips: a looping music source (music = true streams through
// the mixer's single music channel) or a sound source whose PlayOneShot calls overlap
// on free mixer channels. Mute silences what plays and what is asked to play next.
// Every request is recorded by AudioDevice, also while muted or silent.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace tw {

class AudioClip;

class AudioSource : public Component {
public:
    void Serialize(Archive& ar) override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    const AssetRef& clip() const { return clipRef_; }
    void SetClip(AssetRef ref);
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    // Streams through the mixer's music channel (one at a time across all sources).
    bool music() const { return music_; }
    void SetMusic(bool on) { music_ = on; }
    bool mute() const { return mute_; }
    void SetMute(bool on);
    // 0 to 1.
    float volume() const { return volume_; }
    void SetVolume(float v);
    bool playOnAwake() const { return playOnAwake_; }

    // Plays the clip from its start (replacing what this source played with Play).
    void Play();
    void Stop();
    // Plays a clip once on top of everything else; volumeScale multiplies the volume.
    void PlayOneShot(const AssetRef& ref, float volumeScale = 1.f);
    // Whether what Play started is still sounding (on a silent device: from Play until Stop).
    bool isPlaying() const;

private:
    std::shared_ptr<AudioClip> LoadClip(const AssetRef& ref);
    void ApplyVolume();
    int MixVolume(float scale = 1.f) const;

    AssetRef clipRef_;
    bool loop_ = false;
    bool music_ = false;
    bool mute_ = false;
    float volume_ = 1.f;
    bool playOnAwake_ = false;

    std::shared_ptr<AudioClip> current_;
    int channel_ = -1;  // the channel Play used (sounds)
    bool silentPlaying_ = false;
    struct OneShot {
        int channel;
        std::shared_ptr<AudioClip> clip;
        float scale;
    };
    std::vector<OneShot> oneShots_;
};

}  // namespace tw
