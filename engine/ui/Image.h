// A UI image: a sprite (or plain colour) drawn simple, nine-sliced, filled, or
// nine-sliced and filled, with the colour multiplied in.
//
// Sprites are looked up by name in an atlas (default "sprites/ui.json", which the
// build packs from content/sprites/ui). One sprite pixel is one canvas unit, so a
// sliced sprite's borders keep their size; when the rectangle is smaller than the
// two borders together, the borders shrink in proportion.
//
// Fills:
//   Horizontal  fillOrigin 0 grows from the left, 1 from the right
//   Vertical    fillOrigin 0 grows from the bottom, 1 from the top
//   Radial360   fillOrigin 0 bottom, 1 right, 2 top, 3 left; clockwise or not
// SlicedFilled draws the nine-sliced sprite cut at fillAmount along fillDirection,
// so the borders are never squashed by a partial fill.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEnum.h"

#include <memory>
#include <string>

namespace tw {

struct Sprite;
class SpriteAtlas;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2, SlicedFilled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
enum class FillDirection { Right = 0, Left = 1, Up = 2, Down = 3 };

class Image : public Graphic {
public:
    static constexpr const char* kDefaultAtlas = "sprites/ui.json";

    void Serialize(Archive& ar) override;

    // The sprite in use, null for a plain rectangle (or a name the atlas lacks).
    const Sprite* sprite() const;
    const std::string& spriteName() const { return spriteName_; }
    // By name in the image's atlas; logs a warning when the atlas has no such sprite.
    void SetSprite(const std::string& name);
    // A sprite of an atlas already loaded (null clears it).
    void SetSprite(const Sprite* sprite, std::shared_ptr<SpriteAtlas> atlas);
    const AssetRef& atlas() const { return atlasRef_; }
    void SetAtlas(AssetRef ref);

    ImageType type() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    // 0 to 1; values outside are clamped.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = f < 0.f ? 0.f : (f > 1.f ? 1.f : f); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on) { fillCenter_ = on; }
    FillDirection fillDirection() const { return fillDirection_; }
    void SetFillDirection(FillDirection d) { fillDirection_ = d; }

    void BuildMesh(UIDrawList& list, float alpha) override;
    // The geometry for a given rectangle (canvas units); used by BuildMesh and tests.
    void BuildMeshForRect(const Box2& rect, UIMesh& mesh, float alpha) const;
    // Sprite size in pixels, or (0, 0) without a sprite.
    glm::vec2 nativeSize() const;

private:
    void Resolve() const;

    std::string spriteName_;
    AssetRef atlasRef_{kDefaultAtlas};
    ImageType type_ = ImageType::Simple;
    bool preserveAspect_ = false;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.f;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    FillDirection fillDirection_ = FillDirection::Right;

    mutable bool resolved_ = false;
    mutable const Sprite* sprite_ = nullptr;
    mutable std::shared_ptr<SpriteAtlas> atlasHandle_;
};

}  // namespace tw

TW_UI_ENUM(tw::ImageType, "ImageType", "Simple", "Sliced", "Filled", "SlicedFilled")
TW_UI_ENUM(tw::FillMethod, "FillMethod", "Horizontal", "Vertical", "Radial360")
TW_UI_ENUM(tw::FillDirection, "FillDirection", "Right", "Left", "Up", "Down")
