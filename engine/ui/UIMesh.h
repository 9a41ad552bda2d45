// Triangles of UI elements in canvas units, before the renderer turns them into pixels.
#pragma once

#include "engine/ui/Box2.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class Texture;

struct UIVertex {
    glm::vec2 position;  // canvas units
    glm::vec2 uv;        // texture coordinates, v = 0 at the top of the picture
    glm::vec4 color;     // RGBA 0 to 1
    float gray = 0.f;    // 1 draws the colour as its grey (a greyed-out control)
};

class UIMesh {
public:
    // A rectangle mapped onto the uv rectangle (uvTopLeft at the rectangle's top-left).
    void AddQuad(const Box2& rect, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, glm::vec4 color);
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    // Sum of the triangles' areas in canvas units (tests check fills with it).
    float Area() const;

    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
};

// Batches of one texture and one clip rectangle, in drawing order.
struct UIBatch {
    std::shared_ptr<Texture> texture;  // null: plain white
    std::optional<Box2> clip;          // canvas units; none: the whole screen
    UIMesh mesh;
};

class UIDrawList {
public:
    // The clip that batches begun from now on get (set while walking the tree).
    std::optional<Box2> clip;
    // The mesh to append to for that texture: the last batch when it matches, else a new one.
    UIMesh& Begin(const std::shared_ptr<Texture>& texture);
    void Clear() { batches.clear(); }
    size_t triangleCount() const;

    std::vector<UIBatch> batches;
};

}  // namespace tw
