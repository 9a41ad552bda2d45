// Draws a mesh with a material at its object's transform.
// Data files: {"type": "MeshRenderer", "mesh": "box" | "meshes/rock.mesh.json",
//              "material": "materials/water.material.json", "color": [r,g,b,a],
//              "castShadows": true, "receiveShadows": true}
// Without a material file the renderer gets a lit material of "color" of its own.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace tw {

class MeshRenderer : public Renderable {
public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    void SetMesh(PrimitiveType type) { mesh_ = Mesh::GetPrimitive(type); }

    // The material as shared with other renderers.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: copied from the shared one on first use, so changes
    // touch only this object.
    Material* material();
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    bool hasOwnMaterial() const { return ownMaterial_; }

    bool castShadows() const { return castShadows_; }
    void SetCastShadows(bool c) { castShadows_ = c; }
    // False: lit, but never darkened by shadows (cheaper to draw; for wide surfaces such
    // as the sea where shadows are not wanted).
    bool receiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool r) { receiveShadows_ = r; }

    void Serialize(Archive& ar) override;
    void Collect(DrawList& list, const CameraView& view) override;

private:
    std::string meshName_;
    std::shared_ptr<Mesh> mesh_;
    AssetRef materialRef_;
    Color color_ = Color::White();
    std::shared_ptr<Material> material_;
    bool ownMaterial_ = false;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
};

// Flags and instance data of a material (shared by the renderers of this folder).
uint8_t DrawFlagsOf(const Material& m, bool castShadows, bool receiveShadows = true);
InstanceData InstanceOf(const glm::mat4& model, const Material& m);

}  // namespace tw
