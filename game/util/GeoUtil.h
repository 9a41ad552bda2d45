// Geometry on the battlefield: distance tests, projections, point-in-shape tests and
// the matching of one formation of points onto another. Ground means the x-z plane.
#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace Orvel::Util {

class GeoUtil {
public:
    // Normalises v; a vector of length 0.00001 or less becomes zero instead of NaN.
    static glm::vec3 Normalized(const glm::vec3& v);

    // 1 when the distance between the points is greater than length, -1 when smaller,
    // 0 when equal; compared without a square root. A negative length always gives 1.
    static int DistanceCompare(const glm::vec3& startPoint, const glm::vec3& endPoint,
                               float length);
    // Projection onto the infinite line through start and end.
    static glm::vec3 NearestPointOnLine(const glm::vec3& start, const glm::vec3& end,
                                        const glm::vec3& point);
    // Projection clamped to the segment start-end.
    static glm::vec3 NearestPointOnFiniteLine(const glm::vec3& start, const glm::vec3& end,
                                              const glm::vec3& point);
    // False when the line is parallel to the plane; the out point is then the line point
    // when the line lies in the plane and zero otherwise.
    static bool LinePlaneIntersection(const glm::vec3& linePoint, const glm::vec3& lineDirection,
                                      const glm::vec3& planePoint, const glm::vec3& planeNormal,
                                      glm::vec3& intersectionPoint);
    // Perpendicular foot of the point on the plane.
    static bool PointShadowOnPlane(const glm::vec3& point, const glm::vec3& planePoint,
                                   const glm::vec3& planeNormal, glm::vec3& shadow);
    // Bounds included.
    static bool IsPointInsideBox(const glm::vec3& point, const glm::vec3& boxCenter,
                                 const glm::vec3& boxHalfSize);
    // Even-odd rule on the ground plane (y ignored). Needs at least 3 vertices.
    static bool IsPointInPolygon(const glm::vec3& point,
                                 const std::vector<glm::vec3>& polygonVertices);
    // Arithmetic mean; zero for no points.
    static glm::vec3 GetCenter(const std::vector<glm::vec3>& points);
    // result[i] is the target index given to source i, so that the two formations,
    // each taken about its own centre, overlay each other (greedy, cheapest pair first).
    // Nothing when the lengths differ.
    static std::optional<std::vector<int>> GetCorrespondingPosition(
        const std::vector<glm::vec3>& sourcePoints, const std::vector<glm::vec3>& targetPoints);
};

}  // namespace Orvel::Util
