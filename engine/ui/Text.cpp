/*
 * Turns a string with inline sprite tags into textured quads. BuildMesh asks Layout for the quads
 * and appends them to the draw list; Layout runs LayoutAt once at the set size, or several times
 * while it searches for an auto size. LayoutAt decodes the string into items, fills lines word by
 * word, then places the lines by the alignment. Nothing is kept between calls but the atlas,
 * loaded at the first icon lookup, and the names already warned about.
 */
#include "engine/ui/Text.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tw {

TW_COMPONENT(Text)

namespace {

struct Item {
    enum Kind { Char, Icon, Newline } kind = Char;
    char32_t c = 0;
    std::string spriteName;  // Icon
};

// Decodes one UTF-8 sequence; invalid bytes become U+FFFD.
char32_t NextCodepoint(const std::string& s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow, or -1 when it cannot start a sequence. For
    // U+00E9, stored as C3 A9, extra is 1, the mask leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    if (extra == 0) {
        ++i;
        return b;
    }
    // A bad or cut-off sequence uses up one byte only, so decoding resumes at the next byte and
    // the caller's loop still moves forward.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return U'\uFFFD';
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto cb = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cb >> 6) != 0x2) {
            ++i;
            return U'\uFFFD';
        }
        c = (c << 6) | (cb & 0x3F);
    }
    i += size_t(extra) + 1;
    return c;
}

// Recognises "<sprite=N>" and "<sprite name="x">" at s[i]; fills name and the tag's end.
bool ParseSpriteTag(const std::string& s, size_t i, const std::vector<std::string>& indexed,
                    std::string& name, size_t& end, bool& badIndex) {
    badIndex = false;
    if (s.compare(i, 7, "<sprite") != 0) return false;
    size_t close = s.find('>', i);
    if (close == std::string::npos) return false;
    std::string body = s.substr(i + 7, close - i - 7);
    if (!body.empty() && body[0] == '=') {
        std::string num = body.substr(1);
        if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos ||
            num.size() > 6)
            return false;
        size_t index = size_t(std::strtoul(num.c_str(), nullptr, 10));
        if (index < indexed.size())
            name = indexed[index];
        else {
            // The tag still counts as one, so it leaves a gap instead of being drawn as text; the
            // "#" name serves as the key for warning once.
            badIndex = true;
            name = "#" + num;
        }
        end = close + 1;
        return true;
    }
    size_t p = body.find_first_not_of(' ');
    if (p == std::string::npos || body.compare(p, 5, "name=") != 0) return false;
    std::string v = body.substr(p + 5);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.empty() || v.find_first_of("\"' ") != std::string::npos) return false;
    name = v;
    end = close + 1;
    return true;
}

}  // namespace

void Text::Serialize(Archive& ar) {
    Graphic::Serialize(ar);
    ar.Field("text", text_);
    ar.Field("fontSize", fontSize_);
    ar.Field("bold", bold_);
    ar.Field("alignment", alignment_);
    ar.Field("wrap", wrap_);
    ar.Field("autoSize", autoSize_);
    ar.Field("minSize", minSize_);
    ar.Field("maxSize", maxSize_);
    ar.Field("lineSpacing", lineSpacing_);
    ar.Field("inlineSprites", inlineSprites_);
    ar.Field("spriteAtlas", spriteAtlasRef_);
    if (ar.reading()) {
        atlas_.reset();
        atlasTried_ = false;
    }
}

void Text::SetSpriteAtlas(AssetRef ref) {
    spriteAtlasRef_ = std::move(ref);
    atlas_.reset();
    atlasTried_ = false;
}

const Sprite* Text::FindSprite(const std::string& name) {
    if (!atlasTried_) {
        // Set before loading, so a failed load is not repeated, nor its errors logged again, at
        // each lookup.
        atlasTried_ = true;
        std::vector<SerialError> errors;
        atlas_ = SpriteAtlas::Load(spriteAtlasRef_, &errors);
        for (auto& e : errors) LogError("Text: {0}", e.ToString());
    }
    const Sprite* s = atlas_ ? atlas_->TryGetSprite(name) : nullptr;
    if (!s && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.push_back(name);
        LogWarning("Text on {0}: no inline sprite \"{1}\"", gameObject().name(), name);
    }
    return s;
}

float Text::PixelScale() const {
    UIRect* r = rectTransform();
    Canvas* c = r ? r->canvas() : nullptr;
    float k = c ? c->scaleFactor() : 1.f;
    if (r) k *= std::abs(r->frame().scale.y);
    return k > 1e-3f ? k : 1e-3f;
}

TextLayout Text::Layout(const Box2& rect, float pixelScale) {
    if (!autoSize_) return LayoutAt(rect, pixelScale, fontSize_);
    // Binary search over whole sizes, which takes for granted that text fitting at one size also
    // fits at smaller ones. With limits 10 and 72 it tries 41 first, then 57 if that fits or 25 if
    // not, and needs at most six layouts. Swapped limits work too.
    int lo = int(std::ceil(std::min(minSize_, maxSize_))),
        hi = int(std::floor(std::max(minSize_, maxSize_)));
    TextLayout best;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        TextLayout l = LayoutAt(rect, pixelScale, float(mid));
        if (l.fits) {
            best = std::move(l);
            found = true;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Reached when nothing fits or no whole number lies between the limits, as with 10.2 and 10.8;
    // the result may have fits false.
    if (!found) best = LayoutAt(rect, pixelScale, std::min(minSize_, maxSize_));
    return best;
}

glm::vec2 Text::PreferredSize(float pixelScale) {
    bool wrap = wrap_;
    // LayoutAt reads wrap_, so it is switched off for this one call and then restored. The size is
    // fontSize_ even when auto-size is on.
    wrap_ = false;
    TextLayout l = LayoutAt({glm::vec2(0.f), glm::vec2(1e6f)}, pixelScale, fontSize_);
    wrap_ = wrap;
    return l.size;
}

TextLayout Text::LayoutAt(const Box2& rect, float k, float size) {
    TextLayout out;
    out.fontSize = size;
    // Glyphs come from a font in screen pixels and are scaled back to canvas units: size 20 at
    // scale 1.5 asks for 30 pixels, and a 30-pixel font makes unit 2/3.
    Font* font = Font::Get(bold_, int(std::lround(size * k)));
    if (!font) return out;
    out.fontTexture = font->texture();
    // Canvas units per font pixel; exact for the requested size though the pixel size is rounded.
    const float unit = size / float(font->pixelSize());
    auto U = [&](float px) { return px * unit; };

    // Parse into characters, icons and line breaks.
    std::vector<Item> items;
    for (size_t i = 0; i < text_.size();) {
        if (text_[i] == '<') {
            std::string name;
            size_t end = 0;
            bool badIndex = false;
            if (ParseSpriteTag(text_, i, inlineSprites_, name, end, badIndex)) {
                if (badIndex && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
                    warned_.push_back(name);
                    LogWarning(
                        "Text on {0}: inline sprite index {1} is not in inlineSprites ({2} names)",
                        gameObject().name(), name.substr(1), inlineSprites_.size());
                }
                // An empty name makes iconOf return null without a lookup, so a bad index is not
                // reported a second time.
                items.push_back({Item::Icon, 0, badIndex ? std::string() : name});
                i = end;
                continue;
            }
        }
        char32_t c = NextCodepoint(text_, i);
        // Dropped so that a CR LF pair makes one line break.
        if (c == U'\r') continue;
        items.push_back({c == U'\n' ? Item::Newline : Item::Char, c, {}});
    }

    const float lineH = U(font->ascent() + font->descent());
    const float skip = U(font->lineSkip()) * lineSpacing_;
    auto iconOf = [&](const Item& it) -> const Sprite* {
        return it.spriteName.empty() ? nullptr : FindSprite(it.spriteName);
    };
    auto iconWidth = [&](const Sprite* s) {
        float aspect = s && s->h > 0 ? float(s->w) / float(s->h) : 1.f;
        return lineH * aspect;
    };

    struct Placed {
        size_t item;
        float x;  // pen position from the line's start, canvas units
    };
    struct Line {
        std::vector<Placed> placed;
        float width = 0.f;
    };
    // Starting with one line keeps lines.back() valid and gives empty text a line count of 1.
    std::vector<Line> lines(1);
    const float maxWidth = rect.width();
    bool overflowed = false;

    size_t i = 0;
    while (i < items.size()) {
        if (items[i].kind == Item::Newline) {
            lines.emplace_back();
            ++i;
            continue;
        }
        // One word (non-space run, icons included) or one run of spaces.
        bool space = items[i].kind == Item::Char && (items[i].c == U' ' || items[i].c == U'\t');
        size_t j = i;
        float w = 0.f;
        // Kerning carries on from the last character of the previous run; after an icon, or at the
        // start of a line, the previous character is 0.
        char32_t prev = lines.back().placed.empty() ? 0 : items[lines.back().placed.back().item].c;
        std::vector<float> offsets;
        while (j < items.size() && items[j].kind != Item::Newline) {
            bool s = items[j].kind == Item::Char && (items[j].c == U' ' || items[j].c == U'\t');
            if (s != space) break;
            if (items[j].kind == Item::Icon) {
                offsets.push_back(w);
                w += iconWidth(iconOf(items[j]));
                prev = 0;
            } else {
                w += U(font->Kerning(prev, items[j].c));
                // Kerning comes before the offset because it shifts this glyph; the advance comes
                // after because it shifts the next.
                offsets.push_back(w);
                w += U(font->GetGlyph(items[j].c).advance);
                prev = items[j].c;
            }
            ++j;
        }
        Line& line = lines.back();
        // An empty line takes the word whatever its width, so the second attempt after a break
        // always succeeds and the loop ends. In a width of 100, a line at 70 breaks before a
        // 40-wide word.
        if (!space && wrap_ && !line.placed.empty() && line.width + w > maxWidth + 1e-3f) {
            // Trailing spaces do not count on a wrapped line.
            while (!line.placed.empty() && items[line.placed.back().item].kind == Item::Char &&
                   items[line.placed.back().item].c == U' ')
                line.placed.pop_back();
            line.width = 0.f;
            for (auto& p : line.placed) {
                const Item& it = items[p.item];
                float adv =
                    it.kind == Item::Icon ? iconWidth(iconOf(it)) : U(font->GetGlyph(it.c).advance);
                line.width = std::max(line.width, p.x + adv);
            }
            lines.emplace_back();
            continue;  // lay the same word out again at the start of the new line
        }
        if (space && wrap_ && line.placed.empty() && lines.size() > 1) {
            i = j;  // spaces at the start of a wrapped line are dropped
            continue;
        }
        for (size_t k2 = i; k2 < j; ++k2) line.placed.push_back({k2, line.width + offsets[k2 - i]});
        line.width += w;
        if (!space && line.width > maxWidth + 1e-3f) overflowed = true;
        i = j;
    }
    // Width without trailing spaces.
    auto visibleWidth = [&](const Line& line) {
        // Spaces are skipped but still count between words, since the next word's x already
        // includes them.
        float wdt = 0.f;
        for (auto& p : line.placed) {
            const Item& it = items[p.item];
            if (it.kind == Item::Char && (it.c == U' ' || it.c == U'\t')) continue;
            float adv =
                it.kind == Item::Icon ? iconWidth(iconOf(it)) : U(font->GetGlyph(it.c).advance);
            wdt = std::max(wdt, p.x + adv);
        }
        return wdt;
    };

    out.lineCount = int(lines.size());
    float blockH = lineH + skip * float(lines.size() - 1);
    float widest = 0.f;
    for (auto& l : lines) widest = std::max(widest, visibleWidth(l));
    out.size = {widest, blockH};
    out.fits = blockH <= rect.height() + 1e-3f && widest <= maxWidth + 1e-3f && !overflowed;

    // Relies on TextAnchor running left, centre, right within upper, middle, lower: MiddleRight is
    // 5, giving h = 2 and v = 1.
    int h = int(alignment_) % 3, v = int(alignment_) / 3;
    float top = v == 0   ? rect.max.y
                : v == 1 ? rect.center().y + blockH * 0.5f
                         : rect.min.y + blockH;
    const float ascent = U(font->ascent()), descent = U(font->descent());
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float lw = visibleWidth(line);
        // Aligning by the visible width keeps trailing spaces from shifting the line: 80 wide,
        // centred in 0 to 200, starts at 60.
        float x0 = h == 0 ? rect.min.x : h == 1 ? rect.center().x - lw * 0.5f : rect.max.x - lw;
        // Canvas y points up, so each further line subtracts one more skip.
        float baseline = top - ascent - skip * float(li);
        for (auto& p : line.placed) {
            const Item& it = items[p.item];
            if (it.kind == Item::Icon) {
                const Sprite* s = iconOf(it);
                if (!s) continue;
                float w = iconWidth(s);
                Box2 r{{x0 + p.x, baseline - descent}, {x0 + p.x + w, baseline - descent + lineH}};
                out.quads.push_back({r, s->uvMin, s->uvMax, s});
                continue;
            }
            const Font::Glyph& g = font->GetGlyph(it.c);
            if (!g.visible) continue;
            float left = x0 + p.x + U(g.offsetX);
            // Glyph pictures hang from the ascent line, so their height extends downwards from
            // there.
            float gtop = baseline + ascent;
            Box2 r{{left, gtop - U(g.size.y)}, {left + U(g.size.x), gtop}};
            out.quads.push_back({r, g.uvMin, g.uvMax, nullptr});
        }
    }
    out.fontTexture = font->texture();
    return out;
}

void Text::BuildMesh(UIDrawList& list, float alpha) {
    UIRect* r = rectTransform();
    if (!r || text_.empty()) return;
    glm::vec4 col = color_;
    col.a *= alpha;
    if (col.a <= 0.f) return;
    TextLayout layout = Layout(r->canvasRect(), PixelScale());
    // Quads are added in text order and Begin reuses only the last batch, so text, icon, text
    // takes three batches when the textures differ.
    for (auto& q : layout.quads) {
        if (q.sprite) {
            // Icons keep their own colours; only the alpha follows the text.
            list.Begin(q.sprite->texture).AddQuad(q.rect, q.uvMin, q.uvMax, {1.f, 1.f, 1.f, col.a});
        } else {
            list.Begin(layout.fontTexture).AddQuad(q.rect, q.uvMin, q.uvMax, col);
        }
    }
}

}  // namespace tw
