/*
 * Walks a polyline by arc length and passes alpha and placement changes on to the engine's
 * objects.
 */
#include "util/OrvelExtensions.h"

#include "engine/ui/Graphic.h"

#include <algorithm>

glm::vec3 OvSampleDistance(const std::vector<glm::vec3>& corners, float distance) {
    if (corners.empty()) return glm::vec3(0.f);
    if (distance <= 0.f) return corners.front();
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        float length = glm::length(corners[i + 1] - corners[i]);
        // Whole segments are used up first: with corners at x = 0, 3 and 7, distance 5 leaves 2,
        // and 2/4 of the second segment gives x = 5. Zero-length segments are skipped here too, so
        // the division below has a positive length.
        if (distance >= length) {
            distance -= length;
            continue;
        }
        return corners[i] + (corners[i + 1] - corners[i]) * std::clamp(distance / length, 0.f, 1.f);
    }
    return corners.back();
}

void OvSetAlpha(tw::Graphic& image, float newAlpha) {
    image.SetAlpha(newAlpha);
}

void OvSetup(tw::Transform& transform, const glm::vec3& position, const glm::quat& rotation,
             tw::Transform* parent) {
    transform.SetPositionAndRotation(position, rotation);
    transform.SetParent(parent, true);
}
