/*
 * Turns an image's settings into coloured, textured triangles. BuildMesh finds the rectangle and
 * the sprite, opens a mesh for the sprite's texture and hands over to BuildMeshForRect, which has
 * a branch for each drawing style. The sprite is looked up by name when first needed and cached; a
 * new name, a new atlas or reading the serialised fields makes the cache stale. Partial fills cut
 * positions and texture coordinates together, so the picture is uncovered rather than squeezed.
 */
#include "engine/ui/Image.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw {

TW_COMPONENT(Image)

namespace {

// Maps points of a rectangle onto its uv rectangle (uvTL at the top-left corner).
struct UvMap {
    Box2 rect;
    glm::vec2 uvTL, uvBR;
    // Canvas y grows upward while uvTL belongs to the top edge, so v starts from uvBR.y at the
    // bottom. With uvs from (0, 0) to (1, 1), t = (0.5, 0.25) gives (0.5, 0.75). The tiny lower
    // limit on the size avoids dividing by zero for a flat rectangle.
    glm::vec2 At(glm::vec2 p) const {
        glm::vec2 t = (p - rect.min) / glm::max(rect.size(), glm::vec2(1e-6f));
        return {uvTL.x + (uvBR.x - uvTL.x) * t.x, uvBR.y + (uvTL.y - uvBR.y) * t.y};
    }
};

// The part of quad inside clip, with texture coordinates cut to match.
void AddClipped(UIMesh& mesh, const Box2& quad, glm::vec2 uvTL, glm::vec2 uvBR, const Box2& clip,
                glm::vec4 color) {
    Box2 part = quad.Intersect(clip);
    if (part.empty()) return;
    UvMap map{quad, uvTL, uvBR};
    glm::vec2 tl = map.At({part.min.x, part.max.y});
    glm::vec2 br = map.At({part.max.x, part.min.y});
    mesh.AddQuad(part, tl, br, color);
}

float Wrap360(float deg) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270;
    // 405 becomes 45.
    float r = std::fmod(deg, 360.f);
    return r < 0.f ? r + 360.f : r;
}

}  // namespace

void Image::Serialize(Archive& ar) {
    Graphic::Serialize(ar);
    ar.Field("sprite", spriteName_);
    ar.Field("atlas", atlasRef_);
    ar.Field("imageType", type_);
    ar.Field("preserveAspect", preserveAspect_);
    ar.Field("fillMethod", fillMethod_);
    ar.Field("fillOrigin", fillOrigin_, 0, 3);
    ar.Field("fillAmount", fillAmount_, 0.f, 1.f);
    ar.Field("fillClockwise", fillClockwise_);
    ar.Field("fillCenter", fillCenter_);
    ar.Field("fillDirection", fillDirection_);
    if (ar.reading()) resolved_ = false;
}

void Image::Resolve() const {
    if (resolved_) return;
    // Set before the search, so a missing atlas or sprite is tried and logged once, not on every
    // draw.
    resolved_ = true;
    sprite_ = nullptr;
    if (spriteName_.empty()) return;
    std::vector<SerialError> errors;
    atlasHandle_ = SpriteAtlas::Load(atlasRef_, &errors);
    if (!atlasHandle_) {
        for (auto& e : errors) LogError("Image: {0}", e.ToString());
        return;
    }
    sprite_ = atlasHandle_->TryGetSprite(spriteName_);
    if (!sprite_) LogWarning("Image: atlas {0} has no sprite \"{1}\"", atlasRef_.path, spriteName_);
}

const Sprite* Image::sprite() const {
    Resolve();
    return sprite_;
}

void Image::SetSprite(const std::string& name) {
    spriteName_ = name;
    resolved_ = false;
    Resolve();
}

// Counts as resolved, so no lookup by name follows. The atlas handle is held next to the raw
// sprite pointer; atlasRef_ stays as it was.
void Image::SetSprite(const Sprite* s, std::shared_ptr<SpriteAtlas> atlas) {
    sprite_ = s;
    atlasHandle_ = std::move(atlas);
    spriteName_ = s ? s->name : std::string();
    resolved_ = true;
}

void Image::SetAtlas(AssetRef ref) {
    atlasRef_ = std::move(ref);
    resolved_ = false;
}

glm::vec2 Image::nativeSize() const {
    const Sprite* s = sprite();
    return s ? s->size() : glm::vec2(0.f);
}

void Image::BuildMesh(UIDrawList& list, float alpha) {
    UIRect* r = rectTransform();
    if (!r) return;
    const Sprite* s = sprite();
    BuildMeshForRect(r->canvasRect(), list.Begin(s ? s->texture : nullptr), alpha);
}

void Image::BuildMeshForRect(const Box2& rectIn, UIMesh& mesh, float alpha) const {
    const Sprite* s = sprite();
    glm::vec4 col = color_;
    col.a *= alpha;
    if (col.a <= 0.f || rectIn.empty()) return;
    glm::vec2 uvTL = s ? s->uvMin : glm::vec2(0.f);
    glm::vec2 uvBR = s ? s->uvMax : glm::vec2(1.f);

    Box2 rect = rectIn;
    bool simpleShape = type_ == ImageType::Simple || type_ == ImageType::Filled;
    // Fits the largest centred rectangle with the sprite's proportions: a 50 x 50 sprite in a 200
    // x 100 rectangle is drawn 100 x 100. The sliced types ignore the flag.
    if (preserveAspect_ && simpleShape && s && s->w > 0 && s->h > 0) {
        float aspect = float(s->w) / float(s->h);
        glm::vec2 size = rect.size();
        glm::vec2 fit = size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y)
                                                 : glm::vec2(size.x, size.x / aspect);
        glm::vec2 c = rect.center();
        rect = {c - fit * 0.5f, c + fit * 0.5f};
    }

    if (type_ == ImageType::Simple) {
        mesh.AddQuad(rect, uvTL, uvBR, col);
        return;
    }

    if (type_ == ImageType::Filled) {
        float f = fillAmount_;
        if (f <= 0.f) return;
        if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
            Box2 clip = rect;
            int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
            float len = rect.size()[axis] * f;
            // With a width of 200 and f = 0.25, origin 0 keeps the left 50 units and any other
            // value the right 50.
            if (fillOrigin_ == 0)
                clip.max[axis] = rect.min[axis] + len;
            else
                clip.min[axis] = rect.max[axis] - len;
            AddClipped(mesh, rect, uvTL, uvBR, clip, col);
            return;
        }
        // Radial: a fan from the centre to the rectangle's edge, cut at every corner so
        // each triangle's outer side lies on one edge.
        glm::vec2 c = rect.center();
        glm::vec2 half = rect.size() * 0.5f;
        // Start angles in degrees, counter-clockwise from the right, indexed by fillOrigin; the
        // clamp guards the index, since SetFillOrigin stores any number.
        static const float kStart[4] = {270.f, 0.f, 90.f, 180.f};
        float start = kStart[std::clamp(fillOrigin_, 0, 3)];
        float sign = fillClockwise_ ? -1.f : 1.f;
        float sweep = 360.f * f;
        std::vector<float> steps{0.f};
        // Each corner's angle is measured from the start in the direction of the fill and kept
        // only if the sweep passes it. A square filled 0.25 clockwise from the bottom sweeps 90
        // degrees; its corners lie at 225, 135, 45 and 315, so just the bottom-left one is added
        // and the steps 0, 45, 90 make two triangles.
        for (glm::vec2 corner : {glm::vec2(half.x, half.y), glm::vec2(-half.x, half.y),
                                 glm::vec2(-half.x, -half.y), glm::vec2(half.x, -half.y)}) {
            float deg = glm::degrees(std::atan2(corner.y, corner.x));
            float sAt = Wrap360((deg - start) * sign);
            if (sAt > 0.f && sAt < sweep) steps.push_back(sAt);
        }
        steps.push_back(sweep);
        std::sort(steps.begin(), steps.end());
        UvMap map{rect, uvTL, uvBR};
        // Follows the ray to whichever edge it meets first; a ray parallel to one pair of edges
        // gets a huge distance for that pair instead of a division by zero.
        auto edgePoint = [&](float sAt) {
            float a = glm::radians(start + sign * sAt);
            glm::vec2 d{std::cos(a), std::sin(a)};
            float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
            float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
            return c + d * std::min(tx, ty);
        };
        UIVertex center{c, map.At(c), col};
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i + 1] - steps[i] <= 1e-5f) continue;
            glm::vec2 a = edgePoint(steps[i]), b = edgePoint(steps[i + 1]);
            mesh.AddTriangle(center, {a, map.At(a), col}, {b, map.At(b), col});
        }
        return;
    }

    // Sliced and SlicedFilled: a 3 x 3 grid whose corners keep the sprite's border size.
    glm::vec4 border = s ? s->border : glm::vec4(0.f);  // left, bottom, right, top (pixels)
    glm::vec2 size = rect.size();
    // Borders of 10 and 30 in a width of 20 get sx = 0.5, so they take 5 and 15 and leave the
    // middle column no width. The uvs below use the full border, so its picture is shrunk, not
    // cropped.
    float sx = border.x + border.z > size.x ? size.x / (border.x + border.z) : 1.f;
    float sy = border.y + border.w > size.y ? size.y / (border.y + border.w) : 1.f;
    float xs[4] = {rect.min.x, rect.min.x + border.x * sx, rect.max.x - border.z * sx, rect.max.x};
    float ys[4] = {rect.min.y, rect.min.y + border.y * sy, rect.max.y - border.w * sy, rect.max.y};
    glm::vec2 uvPerPx{0.f};
    if (s && s->w > 0 && s->h > 0) uvPerPx = (uvBR - uvTL) / glm::vec2(float(s->w), float(s->h));
    float us[4] = {uvTL.x, uvTL.x + border.x * uvPerPx.x, uvBR.x - border.z * uvPerPx.x, uvBR.x};
    // v runs from the top of the picture down, rows of ys from the bottom up.
    float vs[4] = {uvBR.y, uvBR.y - border.y * uvPerPx.y, uvTL.y + border.w * uvPerPx.y, uvTL.y};

    // The grid is laid out over the full rectangle; a fill only moves this clip box, which
    // AddClipped applies to each cell.
    Box2 clip = rect;
    if (type_ == ImageType::SlicedFilled) {
        float f = fillAmount_;
        if (f <= 0.f) return;
        switch (fillDirection_) {
            case FillDirection::Right:
                clip.max.x = rect.min.x + size.x * f;
                break;
            case FillDirection::Left:
                clip.min.x = rect.max.x - size.x * f;
                break;
            case FillDirection::Up:
                clip.max.y = rect.min.y + size.y * f;
                break;
            case FillDirection::Down:
                clip.min.y = rect.max.y - size.y * f;
                break;
        }
    }
    for (int row = 0; row < 3; ++row)
        for (int col3 = 0; col3 < 3; ++col3) {
            if (row == 1 && col3 == 1 && !fillCenter_) continue;
            Box2 cell{{xs[col3], ys[row]}, {xs[col3 + 1], ys[row + 1]}};
            if (cell.empty()) continue;
            AddClipped(mesh, cell, {us[col3], vs[row + 1]}, {us[col3 + 1], vs[row]}, clip, col);
        }
}

}  // namespace tw
