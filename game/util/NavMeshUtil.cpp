/*
 * Both queries take the same sample of the mesh: one reports whether it hit, the other falls back
 * to its input on a miss.
 */
#include "game/util/NavMeshUtil.h"

#include "engine/nav/NavMesh.h"

namespace Orvel::Util {

bool NavMeshUtil::IsWalkable(const glm::vec3& source, float maxDistance) {
    tw::NavMeshHit hit;
    return tw::NavMesh::SamplePosition(source, maxDistance, hit);
}

glm::vec3 NavMeshUtil::GetNearestWalkable(const glm::vec3& source, float maxDistance) {
    tw::NavMeshHit hit;
    return tw::NavMesh::SamplePosition(source, maxDistance, hit) ? hit.position : source;
}

}  // namespace Orvel::Util
