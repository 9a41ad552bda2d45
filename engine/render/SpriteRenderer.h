// A sprite of an atlas drawn as a quad in the object's xy plane (facing -z), or facing
// the camera. Size in world units is the sprite's pixel size / pixelsPerUnit, times the
// object's scale. Data files:
//   {"type": "SpriteRenderer", "atlas": "sprites/fx.json", "sprite": "fog",
//    "color": [1,1,1,1], "pixelsPerUnit": 100, "billboard": false, "lit": false,
//    "vertexColorGrid": 0}
// vertexColorGrid > 0 draws the sprite as a grid of that many cells along its longer side
// whose vertices carry the picture's colour (SpriteColorGrid.h) instead of a textured quad:
// for big soft sprites, whose per-pixel texture lookups cost most on a software rasteriser.
// 0 (the default) draws the textured quad.
#pragma once

#include "engine/base/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>

namespace tw {

class SpriteRenderer : public Renderable {
public:
    const Sprite* sprite() const { return sprite_; }
    // The atlas stays alive as long as the renderer shows one of its sprites.
    void SetSprite(std::shared_ptr<SpriteAtlas> atlas, std::string_view name);
    void SetSprite(const Sprite* sprite);
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    void SetPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu > 0.f ? ppu : 100.f; }
    bool billboard() const { return billboard_; }
    void SetBillboard(bool b) { billboard_ = b; }
    bool lit() const { return lit_; }
    void SetLit(bool lit) { lit_ = lit; }
    int vertexColorGrid() const { return vertexColorGrid_; }
    void SetVertexColorGrid(int cells);
    // The grid drawn instead of the quad; null while vertexColorGrid is 0.
    const Mesh* gridMesh() const { return grid_.get(); }

    void Serialize(Archive& ar) override;
    void Collect(DrawList& list, const CameraView& view) override;

private:
    void UpdateGrid();

    AssetRef atlasRef_;
    std::string spriteName_;
    std::shared_ptr<SpriteAtlas> atlas_;
    const Sprite* sprite_ = nullptr;
    Color color_ = Color::White();
    float pixelsPerUnit_ = 100.f;
    bool billboard_ = false;
    bool lit_ = false;
    int vertexColorGrid_ = 0;
    std::shared_ptr<Mesh> grid_;
};

}  // namespace tw
