/*
 * Bends the line of fire upwards in proportion to the height difference between shooter and
 * target.
 */
#include "troops/fsm/FireLine.h"

#include "util/GeoUtil.h"

#include <cmath>

namespace Battle::TroopFSM {

std::pair<glm::vec3, glm::vec3> FireLine::CalculateFakeMiddleEnd(glm::vec3 start,
                                                                 glm::vec3 target) {
    const glm::vec3 end = target + troopChest;
    // With start.y at 1 and the target's feet at 4, end.y is 5 and the aim point rises by 16 to
    // 21.
    const glm::vec3 raised =
        end + glm::vec3(0.f, std::abs(start.y - end.y) * additonalHeightTimes, 0.f);
    glm::vec3 middle;
    if (Orvel::Util::GeoUtil::DistanceCompare(start, raised, fakeMiddleDistance) > 0)
        middle = start + Orvel::Util::GeoUtil::Normalized(raised - start) * fakeMiddleDistance;
    else
        middle = (start + raised) * 0.5f;
    return {middle, end};
}

}  // namespace Battle::TroopFSM
