// Closed-form ray and swept-sphere tests against the convex shapes (physics internals).
// Bullet's general convex casts cost microseconds each; these cost tens of nanoseconds.
// All in the shape's local space; d is a unit direction; a hit needs 0 < t <= maxT.
// A cast starting inside the (grown) shape reports nothing.
#pragma once

#include <glm/glm.hpp>

namespace tw::casts {

// Ray against a sphere of radius r at the origin.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, float r, float maxT, float& t, glm::vec3& n);
// Ray against the capsule around segment a-b with radius r.
bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                float r, float maxT, float& t, glm::vec3& n);
// Ray against the box with half extents h grown by r with rounded edges (r = 0: the box).
bool RayRoundedBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, float r, float maxT,
                   float& t, glm::vec3& n);

// Ray (r = 0) or swept sphere against a two-sided triangle.
bool RayRoundedTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a,
                        const glm::vec3& b, const glm::vec3& c, float r, float maxT, float& t,
                        glm::vec3& n);

}  // namespace tw::casts
