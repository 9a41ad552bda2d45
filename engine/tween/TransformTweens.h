// Tween shortcuts for transforms. Each tween's target is the transform, so
// Tweens::Kill(&transform) stops them; kill them before the transform goes away.
#pragma once

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

#include <vector>

namespace tw {

enum class PathType {
    Linear,      // straight lines between the points
    CatmullRom,  // a smooth curve through the points
};

enum class RotateMode {
    Fast,           // the short way round (quaternion slerp)
    FastBeyond360,  // Euler angles interpolated as given: 360 turns once
};

Tween DoMove(Transform& t, glm::vec3 end, float duration);
Tween DoLocalMove(Transform& t, glm::vec3 end, float duration);
Tween DoScale(Transform& t, glm::vec3 endLocalScale, float duration);
Tween DoScale(Transform& t, float endUniformScale, float duration);
// World rotation to Euler angles in degrees.
Tween DoRotate(Transform& t, glm::vec3 endDegrees, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DoLocalRotate(Transform& t, glm::vec3 endDegrees, float duration,
                    RotateMode mode = RotateMode::Fast);
// From the current world position through every point, at an even speed along
// the path. orientToPath turns +z along the direction of travel.
Tween DoPath(Transform& t, std::vector<glm::vec3> points, float duration,
             PathType type = PathType::Linear, bool orientToPath = false);
// To the end point in world space, hopping numJumps times, each jumpPower high
// (world units) above the straight line.
Tween DoJump(Transform& t, glm::vec3 end, float jumpPower, int numJumps, float duration);

}  // namespace tw
