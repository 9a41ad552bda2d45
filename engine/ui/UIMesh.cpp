/*
 * Collects triangles for drawing and groups them into batches that share a texture and a clip.
 */
#include "engine/ui/UIMesh.h"

#include <cmath>

namespace tw {

void UIMesh::AddQuad(const Box2& r, glm::vec2 uvTL, glm::vec2 uvBR, glm::vec4 color) {
    auto base = static_cast<uint32_t>(vertices.size());
    // Canvas y points up while v runs down, so the bottom corners take uvBR.y.
    vertices.push_back({{r.min.x, r.min.y}, {uvTL.x, uvBR.y}, color});
    vertices.push_back({{r.max.x, r.min.y}, {uvBR.x, uvBR.y}, color});
    vertices.push_back({{r.max.x, r.max.y}, {uvBR.x, uvTL.y}, color});
    vertices.push_back({{r.min.x, r.max.y}, {uvTL.x, uvTL.y}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void UIMesh::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    for (uint32_t i = 0; i < 3; ++i) indices.push_back(base + i);
}

float UIMesh::Area() const {
    float total = 0.f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        glm::vec2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                  c = vertices[indices[i + 2]].position;
        // Half the cross product; the absolute value makes the winding irrelevant, and overlapping
        // triangles count twice.
        total += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return total;
}

UIMesh& UIDrawList::Begin(const std::shared_ptr<Texture>& texture) {
    // Only the last batch is compared, which keeps the drawing order. A later Begin may grow the
    // vector, so finish with the returned mesh before calling it again.
    if (batches.empty() || batches.back().texture != texture || batches.back().clip != clip)
        batches.push_back({texture, clip, {}});
    return batches.back().mesh;
}

size_t UIDrawList::triangleCount() const {
    size_t n = 0;
    for (auto& b : batches) n += b.mesh.indices.size() / 3;
    return n;
}

}  // namespace tw
