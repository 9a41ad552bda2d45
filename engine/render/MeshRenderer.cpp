/*
 * Turns a mesh and a material into one entry of a draw list. Serialize resolves the names from the
 * data file into shared objects, and Collect later hands mesh, texture, flags and per-instance
 * data to the DrawList. ownMaterial_ records whether material_ belongs to this renderer alone, so
 * material() knows if it has to copy before handing it out.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace tw {

uint8_t DrawFlagsOf(const Material& m, bool castShadows, bool receiveShadows) {
    uint8_t f = 0;
    if (m.lit()) f |= kDrawLit;
    if (!receiveShadows) f |= kDrawNoShadowReceive;
    // Transparency wins over castShadows: a transparent material gets no cast flag, whatever the
    // caller asks for.
    if (m.transparent())
        f |= kDrawTransparent;
    else if (castShadows)
        f |= kDrawCastShadows;
    return f;
}

InstanceData InstanceOf(const glm::mat4& model, const Material& m) {
    InstanceData d;
    d.model = model;
    Color c = m.color();
    d.color = {c.r, c.g, c.b, c.a};
    glm::vec2 o = m.mainTextureOffset(), s = m.mainTextureScale();
    d.uvRect = {o.x, o.y, s.x, s.y};
    return d;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownMaterial_ = false;
}

Material* MeshRenderer::material() {
    if (!ownMaterial_) {
        // With no material yet there is nothing to clone, so one is made from color_.
        material_ = material_ ? material_->Clone() : std::make_shared<Material>(color_);
        ownMaterial_ = true;
    }
    return material_.get();
}

void MeshRenderer::Serialize(Archive& ar) {
    // A mesh set from code may have no stored name, so the mesh's own name is written in its
    // place.
    if (ar.writing() && meshName_.empty() && mesh_) meshName_ = mesh_->name();
    ar.Field("mesh", meshName_);
    ar.Field("material", materialRef_);
    ColorField(ar, "color", color_);
    ar.Field("castShadows", castShadows_);
    ar.Field("receiveShadows", receiveShadows_);
    if (!ar.reading()) return;
    PrimitiveType prim;
    if (meshName_.empty()) {
        mesh_.reset();
    } else if (ParsePrimitiveType(meshName_, prim)) {
        mesh_ = Mesh::GetPrimitive(prim);
    } else {
        std::vector<SerialError> errors;
        mesh_ = Mesh::Load(AssetRef(meshName_), &errors);
        if (!mesh_) {
            if (errors.empty()) ar.ErrorAt("mesh", "expected a primitive name or a mesh file");
            for (auto& e : errors) ar.ErrorAt("mesh", e.ToString());
        }
    }
    if (!materialRef_.empty()) {
        std::vector<SerialError> errors;
        // If the load gives null, the errors are reported here and Collect or material() later
        // fills in a material made from color_.
        material_ = Material::Load(materialRef_, &errors);
        ownMaterial_ = false;
        for (auto& e : errors) ar.ErrorAt("material", e.ToString());
    } else {
        material_ = std::make_shared<Material>(color_);
        ownMaterial_ = true;
    }
}

void MeshRenderer::Collect(DrawList& list, const CameraView&) {
    if (!mesh_) return;
    if (!material_) {
        material_ = std::make_shared<Material>(color_);
        ownMaterial_ = true;
    }
    const Material& m = *material_;
    list.Add(mesh_.get(), m.mainTexture().get(), DrawFlagsOf(m, castShadows_, receiveShadows_),
             InstanceOf(transform().localToWorldMatrix(), m));
}

TW_COMPONENT(MeshRenderer)

}  // namespace tw
