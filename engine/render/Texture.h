// Textures: an RGBA8 image kept in memory and uploaded to OpenGL on first use.
// Loading works without a GL context (tools and tests read sizes and pixels);
// glId() uploads lazily and needs the context current on this thread.
#pragma once

#include "engine/core/AssetRef.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tw {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    // Pixels are RGBA8, rows from the top of the picture down (row 0 is the top).
    // Texture coordinate v = 0 is therefore the top row as well.
    Texture(int width, int height, std::vector<uint8_t> rgba,
            TextureFilter filter = TextureFilter::Linear, TextureWrap wrap = TextureWrap::Clamp);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A PNG (or anything SDL2_image reads) from disk; null with a message on failure.
    static std::shared_ptr<Texture> LoadFromFile(const std::filesystem::path& file,
                                                 std::string* error = nullptr);
    // By asset reference, cached until ReleaseAll (textures are shared, never modified
    // through the cache).
    static std::shared_ptr<Texture> Load(const AssetRef& ref, std::string* error = nullptr);
    static void ReleaseAll();
    // A 1x1 opaque white texture, for materials without a main texture.
    static std::shared_ptr<Texture> White();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    TextureFilter filter() const { return filter_; }
    TextureWrap wrap() const { return wrap_; }
    void SetWrap(TextureWrap wrap);
    void SetFilter(TextureFilter filter);
    // Replaces the picture (same or new size); re-uploaded on next use.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);

    // The GL texture name, uploading first when needed. GL context required.
    unsigned glId();
    // Binds to the texture unit (0-based).
    void Bind(int unit);
    // Drops the GL object (the context is going away); the pixels stay.
    void ReleaseGpu();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    TextureFilter filter_;
    TextureWrap wrap_;
    unsigned id_ = 0;
    uint32_t generation_ = 0;  // GL context generation id_ belongs to
    bool dirty_ = true;
    bool paramsDirty_ = true;
};

}  // namespace tw
