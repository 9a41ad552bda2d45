// A UI text: font size, colour, alignment, wrapping, auto-size, and inline sprites.
//
// Inline sprite tags put an icon of the sprite atlas inside a line, as tall as a line
// of text (ascent + descent) and on its baseline:
//   <sprite=0>            the first name in inlineSprites (e.g. "coin")
//   <sprite name="gem">   a sprite of spriteAtlas by name (quotes optional)
// An unknown sprite name or index leaves a gap of the sprite's would-be width and logs
// a warning; text that only looks like a tag ("<b>") is drawn as written. "\n" breaks
// the line. A sprite stays with the word it touches, so "<sprite=0>250" never wraps
// between the coin and the number.
//
// Sizes are canvas units; glyphs are rasterised at the on-screen pixel size so text
// stays sharp at every canvas scale.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEnum.h"

#include <memory>
#include <string>
#include <vector>

namespace tw {

struct Sprite;
class SpriteAtlas;
class Texture;

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

struct TextLayout {
    struct Quad {
        Box2 rect;  // canvas units
        glm::vec2 uvMin{0.f}, uvMax{0.f};
        const Sprite* sprite = nullptr;  // null: a glyph of the font's atlas
    };
    std::vector<Quad> quads;
    int lineCount = 0;
    glm::vec2 size{0.f};   // width of the widest line, height of the block
    float fontSize = 0.f;  // the size used (auto-size picks it)
    bool fits = true;      // inside the rectangle
    std::shared_ptr<Texture> fontTexture;
};

class Text : public Graphic {
public:
    void Serialize(Archive& ar) override;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    bool bold() const { return bold_; }
    void SetBold(bool on) { bold_ = on; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool wrap() const { return wrap_; }
    void SetWrap(bool on) { wrap_ = on; }
    // Picks the largest whole size from minSize to maxSize at which the text fits.
    bool autoSize() const { return autoSize_; }
    void SetAutoSize(bool on, float minSize = 10.f, float maxSize = 72.f) {
        autoSize_ = on;
        minSize_ = minSize;
        maxSize_ = maxSize;
    }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    const std::vector<std::string>& inlineSprites() const { return inlineSprites_; }
    void SetInlineSprites(std::vector<std::string> names) { inlineSprites_ = std::move(names); }
    const AssetRef& spriteAtlas() const { return spriteAtlasRef_; }
    void SetSpriteAtlas(AssetRef ref);

    // Lays the text out in a rectangle (canvas units) for a canvas drawn at pixelScale
    // pixels per unit.
    TextLayout Layout(const Box2& rect, float pixelScale);
    // Width and height the text needs on one line per paragraph (no wrapping).
    glm::vec2 PreferredSize(float pixelScale = 1.f);

    void BuildMesh(UIDrawList& list, float alpha) override;

private:
    TextLayout LayoutAt(const Box2& rect, float pixelScale, float size);
    const Sprite* FindSprite(const std::string& name);
    float PixelScale() const;

    std::string text_;
    float fontSize_ = 32.f;
    bool bold_ = false;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool autoSize_ = false;
    float minSize_ = 10.f;
    float maxSize_ = 72.f;
    float lineSpacing_ = 1.f;
    std::vector<std::string> inlineSprites_;
    AssetRef spriteAtlasRef_{"sprites/ui.json"};

    std::shared_ptr<SpriteAtlas> atlas_;
    bool atlasTried_ = false;
    std::vector<std::string> warned_;
};

}  // namespace tw

TW_UI_ENUM(tw::TextAnchor, "TextAnchor", "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
           "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
