/*
 * Solves a throw in closed form: CalculateInitVelocity finds the launch velocity for a given
 * elevation, and CalculateProjectilePosition gives the place at a given time. Both must use the
 * same gravity for the shot to land on its target.
 */
#include "troops/projectiles/ProjectileUtil.h"

#include "engine/physics/PhysicsWorld.h"

#include <cmath>

namespace Orvel::Util {

namespace {
// Below this horizontal distance a lob has no defined flight time.
constexpr float kMinHorizontalDistance = 1e-4f;
}  // namespace

glm::vec3 ProjectileUtil::Gravity() {
    return tw::PhysicsWorld::Get().gravity();
}

ProjectileUtil::InitVelocity ProjectileUtil::CalculateInitVelocity(glm::vec3 startPosition,
                                                                   glm::vec3 targetPosition,
                                                                   float initAngle) {
    return CalculateInitVelocity(startPosition, targetPosition, initAngle, Gravity());
}

ProjectileUtil::InitVelocity ProjectileUtil::CalculateInitVelocity(glm::vec3 startPosition,
                                                                   glm::vec3 targetPosition,
                                                                   float initAngle,
                                                                   glm::vec3 gravity) {
    // Only the strength of gravity is used here, while the position formula uses the whole vector.
    // The two agree when gravity points straight down.
    const float g = glm::length(gravity);
    const float theta = glm::radians(initAngle);
    const glm::vec2 flat(targetPosition.x - startPosition.x, targetPosition.z - startPosition.z);
    const float d = glm::length(flat);
    if (d < kMinHorizontalDistance) return {};

    // How far the straight launch line passes above the target; gravity has to pull the shot down
    // by just this much on the way.
    const float drop = startPosition.y + d * std::tan(theta) - targetPosition.y;
    // Follows from drop = g/2 * t * t with t = d / (v * cos(theta)). For 10 units on level ground
    // at 45 degrees and g = 9.81, drop is 10, v about 9.9 and the flight time about 1.43 s.
    const float v = d / std::cos(theta) * std::sqrt((g * 0.5f) / drop);
    // NaN: the target is above the launch line; infinite: it lies on it.
    if (!std::isfinite(v) || v <= 0.f) return {};

    const glm::vec2 u = flat / d;
    const float horizontalSpeed = v * std::cos(theta);
    InitVelocity result;
    result.success = true;
    result.velocity = glm::vec3(u.x * horizontalSpeed, v * std::sin(theta), u.y * horizontalSpeed);
    result.flyTime = d / horizontalSpeed;
    return result;
}

glm::vec3 ProjectileUtil::CalculateProjectilePosition(glm::vec3 startPosition,
                                                      glm::vec3 initVelocity, float flyTime) {
    return CalculateProjectilePosition(startPosition, initVelocity, flyTime, Gravity());
}

glm::vec3 ProjectileUtil::CalculateProjectilePosition(glm::vec3 startPosition,
                                                      glm::vec3 initVelocity, float flyTime,
                                                      glm::vec3 gravity) {
    return startPosition + initVelocity * flyTime + gravity * (0.5f * flyTime * flyTime);
}

}  // namespace Orvel::Util
