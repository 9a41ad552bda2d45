// An axis-aligned rectangle in 2D (UI canvas units unless stated).
#pragma once

#include <glm/glm.hpp>

#include <algorithm>

namespace tw {

struct Box2 {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    static Box2 FromMinSize(glm::vec2 min, glm::vec2 size) { return {min, min + size}; }
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
    // Edges count as inside, so a point on the border of two touching boxes hits both.
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    Box2 Intersect(const Box2& o) const {
        Box2 r{glm::max(min, o.min), glm::min(max, o.max)};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    bool operator==(const Box2&) const = default;
};

}  // namespace tw
