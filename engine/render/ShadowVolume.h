// Culling and shadow-map fitting, as plain geometry (no GL): frustum planes, box tests,
// and the choice of shadow casters and of the light's window for one camera's view.
//
// The window covers only where a shadow can be seen: the camera's view cut to the
// heights between the lowest lit receiver in view and the highest point that can be
// shadowed (the lower of the top receiver and the top caster), then narrowed to where
// casters are. Casters are the collected instances flagged kDrawCastShadows whose box
// falls in that window, in view or not (a cliff behind the camera still shades the beach).
#pragma once

#include "engine/render/Renderer.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace tw {

class Camera;

// Six planes (xyz normal pointing inside, w offset): left, right, bottom, top, near, far.
using FrustumPlaneSet = std::array<glm::vec4, 6>;
FrustumPlaneSet FrustumPlanes(const glm::mat4& viewProjection);
// False only when the box (centre, half size) is wholly outside one of the planes.
bool BoxInFrustum(const FrustumPlaneSet& planes, const glm::vec3& center, const glm::vec3& extent);

// Inverse view-projection of the camera's view cut at shadowDistance along it.
glm::mat4 ShadowFrustumInverse(const Camera& cam, float aspect, float shadowDistance);

struct ShadowInputs {
    glm::mat4 cameraInverseViewProjection{1.f};
    FrustumPlaneSet viewPlanes{};  // which receivers are in view
    glm::vec3 lightDirection{0, -1, 0};
    // Screen pixels per world unit of the view (orthographic cameras), 0 when unknown:
    // the map gets about one texel per pixel of the window, within kMin/MaxShadowMapSize.
    float pixelsPerUnit = 0.f;
};

inline constexpr int kMinShadowMapSize = 512;
inline constexpr int kMaxShadowMapSize = 2048;
inline constexpr int kDefaultShadowMapSize = 1024;

struct ShadowSelection {
    glm::mat4 lightViewProjection{1.f};
    float depthBias = 0.0015f;  // in the map's [0, 1] depth
    int mapSize = kDefaultShadowMapSize;
    struct Caster {
        uint32_t batch, instance;  // indices into the DrawList
    };
    std::vector<Caster> casters;
    glm::vec2 windowSize{0.f};  // world units covered by the map (x, y of the light)
};

ShadowSelection SelectShadowCasters(DrawList& list, const ShadowInputs& in);

}  // namespace tw
