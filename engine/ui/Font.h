// A TrueType font at one pixel size, with its glyphs rendered on demand (SDL2_ttf)
// into an RGBA atlas texture (white glyphs, coverage in alpha).
//
// The UI uses DejaVu Sans regular and bold: content/fonts/<file> when present, else
// the copy of the Debian package fonts-dejavu-core. Works without a GL context (the
// texture uploads when first drawn).
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace tw {

class Texture;

class Font {
public:
    struct Glyph {
        glm::vec2 uvMin{0.f}, uvMax{0.f};  // top-left, bottom-right in the atlas
        glm::vec2 size{0.f};               // pixels of the glyph image
        float offsetX = 0.f;               // image left edge relative to the pen, pixels
        float advance = 0.f;               // pen movement, pixels
        bool visible = false;              // false for spaces and glyphs that did not fit
    };

    // The font at that size (clamped to 4..256 pixels), cached; null when the font file
    // cannot be opened (logged once per file).
    static Font* Get(bool bold, int pixelSize);
    static void ReleaseAll();
    // The file used for regular or bold text.
    static std::string FilePath(bool bold);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    // Pixels above the baseline, below it (positive), and from one baseline to the next.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineSkip() const { return lineSkip_; }
    // Image height of every glyph (ascent + descent).
    float height() const { return height_; }

    const Glyph& GetGlyph(char32_t c);
    // Extra pen movement between two characters, pixels (usually negative or 0).
    float Kerning(char32_t previous, char32_t c) const;
    // The atlas, with glyphs added since the last call copied in.
    const std::shared_ptr<Texture>& texture();

private:
    Font(TTF_Font* font, int pixelSize);

    TTF_Font* font_;
    int pixelSize_;
    float ascent_ = 0.f, descent_ = 0.f, lineSkip_ = 0.f, height_ = 0.f;
    std::shared_ptr<Texture> texture_;
    std::vector<uint8_t> pixels_;  // the atlas picture, copied to the texture when dirty
    bool dirty_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
    // Shelf packing of the atlas.
    int penX_ = 1, penY_ = 1, shelfHeight_ = 0;
    bool fullLogged_ = false;
};

}  // namespace tw
