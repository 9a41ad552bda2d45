// The scans' rays in a battle: physics ray casts against the layer masks, with the hit
// collider traced back to its troop.
#pragma once

#include <glm/glm.hpp>

class Troop;

namespace Battle::TroopFSM {

class PhysicsScanRays {
public:
    // The troop behind the first collider on the segment, or null (nothing hit, or
    // something that is no troop, like a wall).
    const Troop* FirstTroopHit(glm::vec3 from, glm::vec3 to, int mask) const;
    bool AnyHit(glm::vec3 from, glm::vec3 to, int mask) const;
};

}  // namespace Battle::TroopFSM
