// Ballistics of thrown and shot projectiles: the launch velocity that lands a shot at a
// point for a given elevation, and where a shot is after some time. Gravity is the
// physics world's unless given.
#pragma once

#include <glm/glm.hpp>

namespace Orvel::Util {

class ProjectileUtil {
public:
    struct InitVelocity {
        bool success = false;
        glm::vec3 velocity{0.f};
        float flyTime = 0.f;  // seconds until the shot reaches the target's height
    };

    // initAngle in degrees above the horizontal. Fails when the target lies above the line
    // of the launch direction, or straight above or below the start (no horizontal
    // distance to cover: the flight time would be undefined).
    static InitVelocity CalculateInitVelocity(glm::vec3 startPosition, glm::vec3 targetPosition,
                                              float initAngle);
    static InitVelocity CalculateInitVelocity(glm::vec3 startPosition, glm::vec3 targetPosition,
                                              float initAngle, glm::vec3 gravity);

    static glm::vec3 CalculateProjectilePosition(glm::vec3 startPosition, glm::vec3 initVelocity,
                                                 float flyTime);
    static glm::vec3 CalculateProjectilePosition(glm::vec3 startPosition, glm::vec3 initVelocity,
                                                 float flyTime, glm::vec3 gravity);

    static glm::vec3 Gravity();
};

}  // namespace Orvel::Util
