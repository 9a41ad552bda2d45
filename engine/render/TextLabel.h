// World-space text (a house's countdown, a name over a unit): the string is drawn with
// SDL2_ttf into a texture kept until the text changes, and shown as a quad one line
// high (height world units), facing the camera unless billboard is off. Needs SDL2_ttf
// and DejaVu Sans (content/fonts/ when present, else the system's copy).
#pragma once

#include "engine/base/Color.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace tw {

class Texture;

class TextLabel : public Renderable {
public:
    ~TextLabel() override;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    // World units of one line.
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h; }
    // Pixel size the glyphs are rasterised at.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int px);
    bool billboard() const { return billboard_; }
    void SetBillboard(bool b) { billboard_ = b; }
    // Size of the rendered text in pixels (0 until first drawn or when empty).
    glm::ivec2 textureSize() const;

    // The default font file: content/fonts/DejaVuSans.ttf when it exists, else the
    // system's DejaVu Sans.
    static std::string DefaultFontPath();

    void Serialize(Archive& ar) override;
    void Collect(DrawList& list, const CameraView& view) override;

    // Rasterises now (normally done on first draw); false when the font is missing.
    bool Rasterize();

private:
    std::string text_;
    Color color_ = Color::White();
    float height_ = 0.5f;
    int fontSize_ = 48;
    bool billboard_ = true;
    bool dirty_ = true;
    std::shared_ptr<Texture> texture_;
};

}  // namespace tw
