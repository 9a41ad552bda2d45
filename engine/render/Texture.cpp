/*
 * Turns image files or raw RGBA bytes into textures that live in memory and reach OpenGL only when
 * asked for. Load looks in a cache keyed by path before going to disk, and the setters change the
 * memory side and raise a dirty flag. Bind goes through glId, which makes a GL object if the
 * present context has none and sends what the flags mark as stale. Since the pixels are kept, a
 * picture can be uploaded again after its context is gone.
 */
#include "engine/render/Texture.h"

#include "engine/core/Assets.h"
#include "engine/render/GL.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <unordered_map>

namespace tw {

namespace {
std::unordered_map<std::string, std::shared_ptr<Texture>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}
}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, TextureFilter filter,
                 TextureWrap wrap)
    : width_(width), height_(height), pixels_(std::move(rgba)), filter_(filter), wrap_(wrap) {
    // Makes the buffer fit the size exactly: 2 x 2 needs 16 bytes, so a shorter one is padded with
    // 255 (opaque white) and a longer one is cut. The upload relies on this, as glTexImage2D reads
    // that many bytes whatever the vector holds.
    pixels_.resize(size_t(width_) * size_t(height_) * 4, 255);
}

Texture::~Texture() {
    ReleaseGpu();
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::filesystem::path& file,
                                               std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        if (error) *error = file.string() + ": cannot read the picture (" + IMG_GetError() + ")";
        return nullptr;
    }
    // On a little-endian machine this packed format lies in memory as R, G, B, A, the byte order
    // the upload expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = file.string() + ": cannot convert the picture to RGBA";
        return nullptr;
    }
    std::vector<uint8_t> px(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row, since a surface's pitch may be larger than width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    auto tex = std::make_shared<Texture>(rgba->w, rgba->h, std::move(px));
    SDL_FreeSurface(rgba);
    return tex;
}

std::shared_ptr<Texture> Texture::Load(const AssetRef& ref, std::string* error) {
    auto it = Cache().find(ref.path);
    if (it != Cache().end()) return it->second;
    auto path = Assets::Resolve(ref);
    if (!path) {
        if (error) *error = ref.path + ": no such picture in the content folders";
        return nullptr;
    }
    auto tex = LoadFromFile(*path, error);
    // Only successes are stored, so a failed path is tried again at the next call.
    if (tex) Cache()[ref.path] = tex;
    return tex;
}

void Texture::ReleaseAll() {
    // Drops the cache's references only; a texture still held elsewhere lives on.
    Cache().clear();
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> white =
        std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    return white;
}

void Texture::SetWrap(TextureWrap wrap) {
    wrap_ = wrap;
    paramsDirty_ = true;
}

void Texture::SetFilter(TextureFilter filter) {
    filter_ = filter;
    paramsDirty_ = true;
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    pixels_.resize(size_t(width_) * size_t(height_) * 4, 255);
    dirty_ = true;
}

unsigned Texture::glId() {
    if (!gl::contextAlive()) return 0;
    if (id_ && generation_ != gl::generation()) id_ = 0;  // made in a context that is gone
    if (!id_) {
        glGenTextures(1, &id_);
        generation_ = gl::generation();
        dirty_ = true;
        // A new GL texture's default minifying filter wants mipmaps, which are not uploaded, so
        // the parameters must be set as well.
        paramsDirty_ = true;
    }
    if (dirty_ || paramsDirty_) {
        glBindTexture(GL_TEXTURE_2D, id_);
        if (dirty_) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels_.data());
            dirty_ = false;
        }
        GLint f = filter_ == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
        GLint w = wrap_ == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
        paramsDirty_ = false;
    }
    return id_;
}

void Texture::Bind(int unit) {
    unsigned id = glId();
    glActiveTexture(GL_TEXTURE0 + unsigned(unit));
    glBindTexture(GL_TEXTURE_2D, id);
}

void Texture::ReleaseGpu() {
    if (!id_) return;
    // A name from an earlier context is just forgotten: deleting it could destroy an unrelated
    // texture in the present one.
    if (gl::contextAlive() && generation_ == gl::generation()) glDeleteTextures(1, &id_);
    id_ = 0;
    dirty_ = true;
}

}  // namespace tw
