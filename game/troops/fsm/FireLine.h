// The two-segment stand-in for a lobbed shot that ranged scans test for a clear line of
// fire. The first segment climbs steeply, so a wall right in front of the shooter blocks
// the shot while a low obstacle close to the target does not.
#pragma once

#include <glm/glm.hpp>

#include <utility>

namespace Battle::TroopFSM {

class FireLine {
public:
    // Shared with the projectiles' own aiming.
    static constexpr float additonalHeightTimes = 4.f;
    static constexpr glm::vec3 troopChest{0.f, 1.f, 0.f};
    static constexpr float fakeMiddleDistance = 4.f;

    // (middle, end): end is one unit above the target's feet.
    static std::pair<glm::vec3, glm::vec3> CalculateFakeMiddleEnd(glm::vec3 start,
                                                                  glm::vec3 target);
};

}  // namespace Battle::TroopFSM
