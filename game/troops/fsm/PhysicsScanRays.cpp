/*
 * Both queries share one bounded cast that ignores trigger colliders; one resolves the hit to a
 * troop, the other reports only whether something was struck.
 */
#include "troops/fsm/PhysicsScanRays.h"

#include "engine/physics/Physics.h"
#include "flow/ColliderHelper.h"
#include "troops/Troop.h"

namespace Battle::TroopFSM {

namespace {
// A segment shorter than this has no direction to cast along.
constexpr float kMinLength = 1e-5f;

bool Cast(glm::vec3 from, glm::vec3 to, int mask, tw::RaycastHit& hit) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    // Returning early also avoids dividing by a zero length below; coinciding points count as no
    // hit.
    if (length < kMinLength) return false;
    return tw::Physics::Raycast(from, d / length, length, static_cast<uint32_t>(mask), hit,
                                tw::QueryTriggers::Ignore);
}
}  // namespace

const Troop* PhysicsScanRays::FirstTroopHit(glm::vec3 from, glm::vec3 to, int mask) const {
    tw::RaycastHit hit;
    if (!Cast(from, to, mask, hit) || !hit.collider) return nullptr;
    // The collider may sit on a child object, hence the search through its parents.
    return ColliderHelper::GetOnParent<Troop>(hit.collider);
}

bool PhysicsScanRays::AnyHit(glm::vec3 from, glm::vec3 to, int mask) const {
    tw::RaycastHit hit;
    return Cast(from, to, mask, hit);
}

}  // namespace Battle::TroopFSM
