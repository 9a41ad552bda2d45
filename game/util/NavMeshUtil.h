// Navigation-mesh sampling for the battlefield, over the engine's current mesh (all
// areas allowed).
#pragma once

#include <glm/glm.hpp>

namespace Orvel::Util {

class NavMeshUtil {
public:
    // Whether a navigation-mesh point lies within maxDistance of source.
    static bool IsWalkable(const glm::vec3& source, float maxDistance);
    // The nearest navigation-mesh point within maxDistance, or source itself when there
    // is none (also when no mesh is loaded).
    static glm::vec3 GetNearestWalkable(const glm::vec3& source, float maxDistance);
};

}  // namespace Orvel::Util
