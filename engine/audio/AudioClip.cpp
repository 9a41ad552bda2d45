/*
 * Hands out one shared clip per asset reference and decodes its OGG file only when the data is
 * first asked for. Load checks the path and file header, then caches the clip; chunk and music
 * decode later from the stored path. When the device closes, ReleaseDecoded frees the mixer data
 * of the cached clips but keeps the clip objects.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"

#include <SDL_mixer.h>

#include <fstream>
#include <unordered_map>

namespace tw {

namespace {
std::unordered_map<AssetRef, std::shared_ptr<AudioClip>>& Cache() {
    static std::unordered_map<AssetRef, std::shared_ptr<AudioClip>> cache;
    return cache;
}
}  // namespace

AudioClip::~AudioClip() {
    FreeDecoded();
}

void AudioClip::FreeDecoded() {
    if (chunk_) Mix_FreeChunk(chunk_);
    if (music_) Mix_FreeMusic(music_);
    chunk_ = nullptr;
    music_ = nullptr;
    // Resetting the failure flags lets chunk and music try again once a device reopens.
    chunkFailed_ = musicFailed_ = false;
}

std::shared_ptr<AudioClip> AudioClip::Load(const AssetRef& ref, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<AudioClip> {
        if (error) *error = ref.path + ": " + why;
        return nullptr;
    };
    if (auto it = Cache().find(ref); it != Cache().end()) return it->second;
    if (!IsSafeAssetPath(ref.path)) return fail("not a safe asset path");
    auto path = Assets::Resolve(ref);
    if (!path) return fail("no such file under the content folders");
    std::ifstream in(*path, std::ios::binary);
    char magic[4] = {};
    // A file shorter than four bytes fails the read and is rejected too. Failures are not cached,
    // so a later Load checks again.
    if (!in.read(magic, 4) || std::string(magic, 4) != "OggS") return fail("not an OGG file");
    auto clip = std::shared_ptr<AudioClip>(new AudioClip(ref, *path));
    Cache()[ref] = clip;
    return clip;
}

void AudioClip::ReleaseAll() {
    Cache().clear();
}

void AudioClip::ReleaseDecoded() {
    for (auto& [ref, clip] : Cache()) clip->FreeDecoded();
}

Mix_Chunk* AudioClip::chunk() {
    // A silent device leaves the failure flag alone, so the clip can still decode after a device
    // opens. A real failure is remembered and logged once, not on each call.
    if (AudioDevice::silent() || chunkFailed_) return nullptr;
    if (!chunk_) {
        chunk_ = Mix_LoadWAV(file_.string().c_str());
        if (!chunk_) {
            chunkFailed_ = true;
            LogError("Audio: cannot decode {0}: {1}", ref_.path, Mix_GetError());
        }
    }
    return chunk_;
}

Mix_Music* AudioClip::music() {
    if (AudioDevice::silent() || musicFailed_) return nullptr;
    if (!music_) {
        music_ = Mix_LoadMUS(file_.string().c_str());
        if (!music_) {
            musicFailed_ = true;
            LogError("Audio: cannot decode {0}: {1}", ref_.path, Mix_GetError());
        }
    }
    return music_;
}

}  // namespace tw
