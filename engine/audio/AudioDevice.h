// Audio output through SDL2_mixer, and the record of everything asked to play.
//
// Offers: opening the output (or a silent device in headless runs or when no output
// opens), the record of play requests (clip, unscaled time, music or one-shot, muted)
// that tests read, and master volumes. Needs: SDL2, SDL2_mixer (OGG).
//
// Until Open succeeds the device is silent: clips still load (their files are
// checked) and every request is recorded, so game code behaves the same with or
// without sound.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tw {

enum class PlayKind { Music, Sound, OneShot };

struct PlayRecord {
    std::string clip;   // the clip's asset path
    double time = 0.0;  // unscaled seconds
    PlayKind kind = PlayKind::Sound;
    bool loop = false;
    bool muted = false;
    float volume = 1.f;
};

class AudioDevice {
public:
    // Opens the real output unless headless; false (and a silent device, with a warning)
    // when it cannot be opened. Calling it again closes the previous device first.
    static bool Open(bool headless);
    static void Close();
    // True when nothing is heard (headless, or no device could be opened).
    static bool silent() { return !open_; }
    static int frequency() { return frequency_; }

    static const std::vector<PlayRecord>& records() { return records_; }
    static void ClearRecords() { records_.clear(); }
    // Used by sources; keeps the newest kMaxRecords entries.
    static void Record(PlayRecord record);
    static constexpr size_t kMaxRecords = 4096;

    // Channels for overlapping one-shots.
    static constexpr int kChannels = 32;

private:
    static inline bool open_ = false;
    static inline bool sdlAudioInit_ = false;
    static inline int frequency_ = 0;
    static inline std::vector<PlayRecord> records_;
};

}  // namespace tw
