/*
 * Puts one atlas sprite into the draw list, as a textured quad or as a vertex-coloured grid. The
 * setters and a reading Serialize settle the sprite and the cell count, and UpdateGrid derives the
 * mesh from both, so code that changes either must call it afterwards. Collect then only reads
 * this state.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteColorGrid.h"

#include <glm/gtc/matrix_transform.hpp>

namespace tw {

void SpriteRenderer::SetSprite(std::shared_ptr<SpriteAtlas> atlas, std::string_view name) {
    atlas_ = std::move(atlas);
    spriteName_ = std::string(name);
    sprite_ = atlas_ ? atlas_->TryGetSprite(name) : nullptr;
    if (atlas_ && !sprite_) LogError("Sprite {0} not found in atlas {1}", name, atlas_->name());
    UpdateGrid();
}

// Takes no ownership and leaves atlas_ as it was, so the caller must keep the sprite alive while
// it is shown.
void SpriteRenderer::SetSprite(const Sprite* sprite) {
    sprite_ = sprite;
    spriteName_ = sprite ? sprite->name : std::string();
    UpdateGrid();
}

void SpriteRenderer::SetVertexColorGrid(int cells) {
    vertexColorGrid_ = std::max(cells, 0);
    UpdateGrid();
}

void SpriteRenderer::UpdateGrid() {
    // The shared grid can be null too, for example when the rectangle reaches past the picture;
    // Collect then draws the textured quad.
    grid_ = sprite_ && vertexColorGrid_ > 0 ? SharedSpriteColorGrid(*sprite_, vertexColorGrid_)
                                            : nullptr;
}

void SpriteRenderer::Serialize(Archive& ar) {
    ar.Field("atlas", atlasRef_);
    ar.Field("sprite", spriteName_);
    ColorField(ar, "color", color_);
    ar.Field("pixelsPerUnit", pixelsPerUnit_, 0.0001f, 1e6f);
    ar.Field("billboard", billboard_);
    ar.Field("lit", lit_);
    ar.Field("vertexColorGrid", vertexColorGrid_, 0, 1024);
    // Writing ends here. Reading drops what was shown before, so an empty atlas reference or a
    // failed load leaves no sprite, and Collect draws nothing.
    if (!ar.reading()) return;
    sprite_ = nullptr;
    atlas_.reset();
    grid_.reset();
    if (atlasRef_.empty()) return;
    std::vector<SerialError> errors;
    atlas_ = SpriteAtlas::Load(atlasRef_, &errors);
    for (auto& e : errors) ar.ErrorAt("atlas", e.ToString());
    if (atlas_ && !spriteName_.empty()) {
        sprite_ = atlas_->TryGetSprite(spriteName_);
        if (!sprite_)
            ar.ErrorAt("sprite",
                       fmt::format("no sprite named \"{0}\" in {1}", spriteName_, atlasRef_.path));
    }
    UpdateGrid();
}

void SpriteRenderer::Collect(DrawList& list, const CameraView& view) {
    if (!sprite_ || !sprite_->texture) return;
    // 200 pixels at 100 pixels per unit make 2 world units, before the object's scale.
    glm::vec3 size(float(sprite_->w) / pixelsPerUnit_, float(sprite_->h) / pixelsPerUnit_, 1.f);
    const Transform& t = transform();
    glm::mat4 model;
    if (billboard_) {
        // The camera's rotation takes the place of the object's own; position and scale still come
        // from the transform.
        model = glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(view.rotation) *
                glm::scale(glm::mat4(1.f), size * t.lossyScale());
    } else {
        model = t.localToWorldMatrix() * glm::scale(glm::mat4(1.f), size);
    }
    InstanceData d;
    d.model = model;
    d.color = {color_.r, color_.g, color_.b, color_.a};
    uint8_t flags = kDrawTransparent | kDrawDoubleSided | (lit_ ? kDrawLit : 0);
    if (grid_) {
        // The picture is in the grid's vertices; a fully clear sprite leaves nothing to draw.
        if (grid_->triangleCount() > 0) list.Add(grid_.get(), nullptr, flags, d);
        return;
    }
    // Offset first, then extent: u from 0.25 to 0.75 is stored as x = 0.25, z = 0.5.
    d.uvRect = {sprite_->uvMin.x, sprite_->uvMin.y, sprite_->uvMax.x - sprite_->uvMin.x,
                sprite_->uvMax.y - sprite_->uvMin.y};
    list.Add(Mesh::GetPrimitive(PrimitiveType::Quad).get(), sprite_->texture.get(), flags, d);
}

TW_COMPONENT(SpriteRenderer)

}  // namespace tw
