// Physics on Bullet: colliders (box, sphere, capsule, triangle mesh), rigid bodies,
// ray and sphere casts with layer masks, trigger-enter callbacks and 32 named layers
// with a collision matrix. The simulation steps once per fixed step of scaled game
// time (World's FixedUpdate phase), so a time scale of 0 freezes it.
// Needs: engine/core (objects, transforms, the frame loop), Bullet.
//
// Units: metres, seconds, kilograms; y is up.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Collider;

// The first thing a cast touched.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;  // from the cast origin along the direction (for a sphere, of its centre)
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// Layer names and the collision matrix. Names come from the game's content; a layer
// without a name is still usable by number.
class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    static void SetLayerName(int layer, std::string name);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name or outside 0 to 31.
    static const std::string& LayerToName(int layer);
    // Bit n set for each named layer n; unknown names are logged and add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    // 1 << (layer mod 32).
    static uint32_t LayerToMask(int layer) { return 1u << (static_cast<unsigned>(layer) & 31u); }

    // The collision matrix is symmetric; every pair collides until told otherwise.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // Layers that layer collides with.
    static uint32_t CollisionMaskOf(int layer);
    // Forgets names and resets the matrix (tests, new runs).
    static void ResetLayers();

    // Casts against the current physics world; see PhysicsWorld.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        uint32_t layerMask, RaycastHit& hit,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                           float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers = QueryTriggers::Collide);
};

}  // namespace tw
