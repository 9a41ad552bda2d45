/*
 * Draws a string as a textured quad, rasterizing it with SDL_ttf on the CPU. Changes to the text
 * or font size only mark the label dirty; the next Collect calls Rasterize once, however many
 * changes came before. Fonts are shared by all labels through a cache with one open font per pixel
 * size. The glyphs are rendered white and tinted by the instance colour, so a new colour needs no
 * new raster.
 */
#include "engine/render/TextLabel.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <SDL_ttf.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <filesystem>
#include <map>

namespace tw {

namespace {
// Fonts stay open for the run and close at exit, before SDL_ttf is released (its
// initialisation is counted, so other users of SDL_ttf keep theirs).
struct FontCache {
    // Open fonts by pixel size, owned here and closed by the destructor.
    std::map<int, TTF_Font*> fonts;
    bool started = false;
    // Shared by both failures in FontAt, so that only the first one is logged.
    bool warned = false;
    ~FontCache() {
        for (auto& [px, f] : fonts) TTF_CloseFont(f);
        if (started) TTF_Quit();
    }
};

// Starts SDL_ttf on first use and opens each size once. Null means failure; nothing is stored
// then, so the next call tries again. The font stays owned by the cache and callers must not close
// it.
TTF_Font* FontAt(int px) {
    static FontCache cache;
    if (!cache.started) {
        if (TTF_Init() != 0) {
            if (!cache.warned) LogError("SDL_ttf does not start: {0}", TTF_GetError());
            cache.warned = true;
            return nullptr;
        }
        cache.started = true;
    }
    auto it = cache.fonts.find(px);
    if (it != cache.fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(TextLabel::DefaultFontPath().c_str(), px);
    if (!f) {
        if (!cache.warned)
            LogError("Font {0} not loaded: {1}", TextLabel::DefaultFontPath(), TTF_GetError());
        cache.warned = true;
        return nullptr;
    }
    cache.fonts[px] = f;
    return f;
}
}  // namespace

TextLabel::~TextLabel() = default;

std::string TextLabel::DefaultFontPath() {
    std::filesystem::path own = std::filesystem::path(TW_CONTENT_DIR) / "fonts" / "DejaVuSans.ttf";
    // The overload with an error code does not throw; a failed query counts as a missing file and
    // leads to the system font.
    std::error_code ec;
    if (std::filesystem::exists(own, ec)) return own.string();
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void TextLabel::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    dirty_ = true;
}

void TextLabel::SetFontSize(int px) {
    // Clamped before the comparison, so asking for 1000 when the size is already 512 causes no new
    // raster. Serialize uses the same range.
    px = std::clamp(px, 4, 512);
    if (px == fontSize_) return;
    fontSize_ = px;
    dirty_ = true;
}

// Size of the last raster: a change still waiting for Collect does not show here, and without a
// texture the result is zero.
glm::ivec2 TextLabel::textureSize() const {
    return texture_ ? glm::ivec2(texture_->width(), texture_->height()) : glm::ivec2(0);
}

bool TextLabel::Rasterize() {
    // Cleared before the work, so a failure is not retried and logged on every frame but only
    // after the next change.
    dirty_ = false;
    // Empty text counts as success with no texture, and Collect then draws nothing.
    if (text_.empty()) {
        texture_.reset();
        return true;
    }
    TTF_Font* font = FontAt(fontSize_);
    if (!font) {
        texture_.reset();
        return false;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text_.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        LogError("Text \"{0}\" not rendered: {1}", text_, TTF_GetError());
        texture_.reset();
        return false;
    }
    // On little-endian machines this packed format lies in memory as the bytes R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    std::vector<uint8_t> px(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may exceed width * 4. With a width of 5, row 2
    // starts at byte 40 of px whatever the pitch is.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    // An existing texture object is refilled in place, so pointers to it remain valid.
    if (texture_)
        texture_->SetPixels(rgba->w, rgba->h, std::move(px));
    else
        texture_ = std::make_shared<Texture>(rgba->w, rgba->h, std::move(px));
    SDL_FreeSurface(rgba);
    return true;
}

void TextLabel::Serialize(Archive& ar) {
    ar.Field("text", text_);
    ColorField(ar, "color", color_);
    ar.Field("height", height_, 0.f, 1e6f);
    ar.Field("fontSize", fontSize_, 4, 512);
    ar.Field("billboard", billboard_);
    // Reading writes the fields directly, past the setters that would mark the change.
    if (ar.reading()) dirty_ = true;
}

void TextLabel::Collect(DrawList& list, const CameraView& view) {
    if (dirty_) Rasterize();
    // The height test also guards the division below.
    if (!texture_ || texture_->height() == 0) return;
    const Transform& t = transform();
    float h = height_;
    // The width follows the raster's proportions: a height of 0.5 with a 120x40 texture gives 1.5.
    float w = h * float(texture_->width()) / float(texture_->height());
    glm::mat4 rot = billboard_ ? glm::mat4_cast(view.rotation) : glm::mat4_cast(t.rotation());
    InstanceData d;
    d.model = glm::translate(glm::mat4(1.f), t.position()) * rot *
              glm::scale(glm::mat4(1.f), glm::vec3(w, h, 1.f) * t.lossyScale());
    d.color = {color_.r, color_.g, color_.b, color_.a};
    // Without the lit flag the text keeps its colour whatever the sun and ambient light are.
    list.Add(Mesh::GetPrimitive(PrimitiveType::Quad).get(), texture_.get(),
             kDrawTransparent | kDrawDoubleSided, d);
}

TW_COMPONENT(TextLabel)

}  // namespace tw
