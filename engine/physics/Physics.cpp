/*
 * Keeps the layer names and the collision matrix in one table shared by the whole process, and
 * forwards casts to the current PhysicsWorld. Matrix changes go to both rows of a pair and then
 * make the world rebuild its colliders, because Bullet holds a copy of the filter bits from the
 * time a body was added.
 */
#include "engine/physics/Physics.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"

#include <array>

namespace tw {

namespace {

struct LayerTable {
    std::array<std::string, Physics::kLayerCount> names;
    // Row n: the layers layer n collides with.
    std::array<uint32_t, Physics::kLayerCount> matrix;
    LayerTable() { matrix.fill(Physics::kAllLayers); }
};

// Built on first use, so it is ready even for callers that run during static initialisation.
LayerTable& Layers() {
    static LayerTable table;
    return table;
}

// Lives outside the function because LayerToName returns a reference.
const std::string kNoName;

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Physics::kLayerCount;
}

}  // namespace

void Physics::SetLayerName(int layer, std::string name) {
    if (!ValidLayer(layer)) {
        LogError("Layer {0} is outside 0 to 31", layer);
        return;
    }
    Layers().names[layer] = std::move(name);
}

int Physics::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty search would otherwise match the first of
    // them. If two layers share a name, the lower number wins.
    if (name.empty()) return -1;
    auto& names = Layers().names;
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

const std::string& Physics::LayerToName(int layer) {
    return ValidLayer(layer) ? Layers().names[layer] : kNoName;
}

uint32_t Physics::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            LogWarning("GetMask: no layer is named '{0}'", n);
            continue;
        }
        // Names on layers 3 and 5 give 8 + 32 = 40. If no name is known the mask stays 0, and a
        // cast with it hits nothing.
        mask |= LayerToMask(layer);
    }
    return mask;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        LogError("IgnoreLayerCollision: layers {0} and {1} must be 0 to 31", a, b);
        return;
    }
    auto& m = Layers().matrix;
    if (ignore) {
        // For layers 2 and 5, row 2 loses bit 5 and row 5 loses bit 2. GetIgnoreLayerCollision
        // reads one row and relies on this symmetry.
        m[a] &= ~LayerToMask(b);
        m[b] &= ~LayerToMask(a);
    } else {
        m[a] |= LayerToMask(b);
        m[b] |= LayerToMask(a);
    }
    PhysicsWorld::Get().RefreshFilters();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (Layers().matrix[a] & LayerToMask(b)) == 0;
}

uint32_t Physics::CollisionMaskOf(int layer) {
    return ValidLayer(layer) ? Layers().matrix[layer] : 0u;
}

void Physics::ResetLayers() {
    Layers() = LayerTable();
    PhysicsWorld::Get().RefreshFilters();
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
    // hit is written only when the result is true.
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                         float maxDistance, uint32_t layerMask, RaycastHit& hit,
                         QueryTriggers triggers) {
    return PhysicsWorld::Get().SphereCast(origin, radius, direction, maxDistance, layerMask, hit,
                                          triggers);
}

}  // namespace tw
