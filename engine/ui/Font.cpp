/*
 * Loads fonts through SDL_ttf and draws their glyphs on demand into one atlas texture per weight
 * and size. Get returns a cached Font that the cache owns. GetGlyph renders a character on first
 * use, packs it into the CPU copy of the atlas and marks that copy dirty; texture() uploads it
 * later. Asking for a text's glyphs before its texture therefore batches the new ones into one
 * upload.
 */
#include "engine/ui/Font.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace tw {

namespace {

// Width and height in pixels; at four bytes per pixel the CPU copy takes 4 MiB for each Font.
constexpr int kAtlasSize = 1024;

std::map<std::pair<bool, int>, std::unique_ptr<Font>>& Cache() {
    static std::map<std::pair<bool, int>, std::unique_ptr<Font>> cache;
    return cache;
}

}  // namespace

std::string Font::FilePath(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::filesystem::path own = std::filesystem::path(TW_CONTENT_DIR) / "fonts" / name;
    if (std::filesystem::exists(own)) return own.string();
    return std::string("/usr/share/fonts/truetype/dejavu/") + name;
}

Font* Font::Get(bool bold, int pixelSize) {
    // Clamped before the key is built, so sizes 256 and 300 share one cache entry.
    pixelSize = std::clamp(pixelSize, 4, 256);
    auto key = std::make_pair(bold, pixelSize);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        static bool logged = false;
        if (!logged) LogError("Font: SDL_ttf does not start: {0}", TTF_GetError());
        logged = true;
        return nullptr;
    }
    std::string file = FilePath(bold);
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f) {
        static std::set<std::string> logged;
        // Failures are not cached, so later calls try the file again; the set keeps the log to one
        // message per file.
        if (logged.insert(file).second)
            LogError("Font: cannot open {0}: {1}", file, TTF_GetError());
        return nullptr;
    }
    auto font = std::unique_ptr<Font>(new Font(f, pixelSize));
    Font* raw = font.get();
    cache[key] = std::move(font);
    return raw;
}

void Font::ReleaseAll() {
    // Fonts must close while SDL_ttf is still running, so the cache is emptied first. Pointers
    // obtained from Get are invalid afterwards.
    Cache().clear();
    if (TTF_WasInit()) TTF_Quit();
}

Font::Font(TTF_Font* font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
    TTF_SetFontKerning(font_, 1);
    ascent_ = float(TTF_FontAscent(font_));
    // SDL_ttf reports descent as a negative number below the baseline; it is stored here with the
    // sign flipped.
    descent_ = float(-TTF_FontDescent(font_));
    lineSkip_ = float(TTF_FontLineSkip(font_));
    height_ = float(TTF_FontHeight(font_));
    pixels_.assign(size_t(kAtlasSize) * kAtlasSize * 4, 0);
    texture_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, pixels_);
}

const std::shared_ptr<Texture>& Font::texture() {
    if (dirty_) {
        texture_->SetPixels(kAtlasSize, kAtlasSize, pixels_);
        dirty_ = false;
    }
    return texture_;
}

Font::~Font() {
    // Closing a font after SDL_ttf has shut down is invalid, and the static cache can outlive it
    // at exit.
    if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

float Font::Kerning(char32_t previous, char32_t c) const {
    // Zero stands for no previous character, as at the start of a line.
    if (!previous) return 0.f;
    return float(TTF_GetFontKerningSizeGlyphs32(font_, Uint32(previous), Uint32(c)));
}

const Font::Glyph& Font::GetGlyph(char32_t c) {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, Uint32(c), &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = float(advance);
    // Blanks need just an advance and take no atlas space.
    if (c != U' ' && c != U'\t') {
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, Uint32(c), white);
        SDL_Surface* rgba =
            rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        if (rendered) SDL_FreeSurface(rendered);
        if (rgba && rgba->w > 0 && rgba->h > 0) {
            int w = rgba->w, h = rgba->h;
            // Glyphs fill rows from left to right with a one-pixel gap. At penX_ 1000 a glyph 30
            // wide would need 1031 pixels, so it starts a new row below the tallest glyph of the
            // current one.
            if (penX_ + w + 1 > kAtlasSize) {
                penX_ = 1;
                penY_ += shelfHeight_ + 1;
                shelfHeight_ = 0;
            }
            if (penY_ + h + 1 <= kAtlasSize) {
                SDL_LockSurface(rgba);
                // Copied row by row because the surface's pitch can be larger than its visible
                // width.
                for (int y = 0; y < h; ++y)
                    std::memcpy(
                        &pixels_[(size_t(penY_ + y) * kAtlasSize + size_t(penX_)) * 4],
                        static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                        size_t(w) * 4);
                SDL_UnlockSurface(rgba);
                dirty_ = true;
                // A glyph 20 wide at penX_ 1 spans u from 1/1024 to 21/1024.
                g.uvMin = glm::vec2(float(penX_), float(penY_)) / float(kAtlasSize);
                g.uvMax = glm::vec2(float(penX_ + w), float(penY_ + h)) / float(kAtlasSize);
                g.size = {float(w), float(h)};
                // The glyph image starts at the pen, or left of it for glyphs that overhang.
                g.offsetX = float(std::min(0, minx));
                g.visible = true;
                penX_ += w + 1;
                shelfHeight_ = std::max(shelfHeight_, h);
            } else if (!fullLogged_) {
                fullLogged_ = true;
                LogWarning(
                    "Font: the glyph atlas of size {0} is full; some characters are not drawn",
                    pixelSize_);
            }
        }
        if (rgba) SDL_FreeSurface(rgba);
    }
    // Glyphs that failed to render or found no room are stored too, so they are not rendered again
    // on each request.
    return glyphs_.emplace(c, g).first->second;
}

}  // namespace tw
