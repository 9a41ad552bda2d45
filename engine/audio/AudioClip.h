// A sound or music clip (OGG), loaded by asset reference ("audio/sfx/tap.ogg", which
// the build makes from content/audio). Clips are cached until ReleaseAll.
#pragma once

#include "engine/core/AssetRef.h"

#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace tw {

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Null, with a message naming the file and the reason, when the file is missing or
    // not an OGG stream (checked even on a silent device).
    static std::shared_ptr<AudioClip> Load(const AssetRef& ref, std::string* error = nullptr);
    static void ReleaseAll();
    // Drops decoded data (the device is closing); the clips stay usable.
    static void ReleaseDecoded();

    const AssetRef& ref() const { return ref_; }
    const std::string& name() const { return ref_.path; }
    const std::filesystem::path& file() const { return file_; }

    // Decoded on first use; null on a silent device or when decoding fails.
    Mix_Chunk* chunk();
    Mix_Music* music();

private:
    AudioClip(AssetRef ref, std::filesystem::path file)
        : ref_(std::move(ref)), file_(std::move(file)) {}
    void FreeDecoded();

    AssetRef ref_;
    std::filesystem::path file_;
    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* music_ = nullptr;
    bool chunkFailed_ = false;
    bool musicFailed_ = false;
};

}  // namespace tw
