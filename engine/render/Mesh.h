// Triangle meshes: vertex data on the CPU, uploaded to a vertex array on first draw.
// Procedural primitives are shared (GetPrimitive); meshes made by tools are JSON files:
//   {"positions": [x,y,z, ...], "normals": [x,y,z, ...] (optional, computed flat
//    when missing), "uvs": [u,v, ...] (optional), "indices": [i, ...]}
// All primitives are centred on the origin with unit extents unless said otherwise,
// faces wound clockwise seen from outside (left-handed, y up).
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class PrimitiveType {
    Box,       // 1x1x1 cube
    Plane,     // 1x1 square in the xz plane, facing +y
    Quad,      // 1x1 square in the xy plane, facing -z (towards a camera looking +z)
    Cylinder,  // radius 0.5, height 1 along y
    Cone,      // base radius 0.5 at y = -0.5, apex at y = 0.5
    Sphere,    // radius 0.5
    Capsule,   // radius 0.5, total height 2 along y
    Ramp,      // 1x1x1 wedge: full height at z = +0.5, zero at z = -0.5
};

// Name used in data files: "box", "plane", "quad", "cylinder", "cone", "sphere",
// "capsule", "ramp". False for an unknown name.
bool ParsePrimitiveType(std::string_view name, PrimitiveType& out);
const char* PrimitiveTypeName(PrimitiveType type);

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

class Mesh {
public:
    Mesh() = default;
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Shared, built once.
    static std::shared_ptr<Mesh> GetPrimitive(PrimitiveType type);
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type, int segments = 16);
    // A tool-made mesh file by reference, cached until ReleaseAll; null with errors on failure.
    static std::shared_ptr<Mesh> Load(const AssetRef& ref,
                                      std::vector<SerialError>* errors = nullptr);
    static std::shared_ptr<Mesh> FromJson(const Json& json, const std::string& file,
                                          std::vector<SerialError>* errors = nullptr);
    static void ReleaseAll();

    const std::string& name() const { return name_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    size_t triangleCount() const { return indices_.size() / 3; }
    // Axis-aligned bounds in the mesh's own space.
    glm::vec3 boundsMin() const { return min_; }
    glm::vec3 boundsMax() const { return max_; }
    // New vertices drop the colours of the old ones.
    void SetData(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    // Colours per vertex (RGBA, not premultiplied), multiplied into the instance colour:
    // one per vertex, or none (a count that does not match clears them). A surface whose
    // picture is in its vertices needs no texture lookup per pixel.
    const std::vector<glm::vec4>& colors() const { return colors_; }
    bool hasColors() const { return !colors_.empty(); }
    void SetColors(std::vector<glm::vec4> colors);
    // Replaces the normals with per-triangle ones (flat low-poly look); splits vertices.
    void MakeFlat();

    // A coarser stand-in drawn into the shadow map (the mesh itself when none); shared
    // round primitives have one, since their shadows need far fewer triangles.
    Mesh* shadowMesh() { return shadowMesh_ ? shadowMesh_.get() : this; }
    void SetShadowMesh(std::shared_ptr<Mesh> mesh) { shadowMesh_ = std::move(mesh); }

    // GL: binds the vertex array (uploading first when needed). The instance attributes
    // (locations 3..8) read from instanceBuffer at byteOffset; vertex colours, when the
    // mesh has them, are location 9.
    void BindForDraw(unsigned instanceBuffer, size_t byteOffset);

private:
    void ComputeBounds();

    std::string name_;
    std::shared_ptr<Mesh> shadowMesh_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<glm::vec4> colors_;
    glm::vec3 min_{0.f}, max_{0.f};
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, cbo_ = 0;
    uint32_t generation_ = 0;
    bool dirty_ = true;
};

}  // namespace tw
