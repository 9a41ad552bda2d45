/*
 * Stateless vector geometry in which the line and plane functions first reduce directions to unit
 * length, so that dot products come out as world distances. Directions too short to normalise
 * become zero, and the results then fall back to a given point or to false. The polygon test
 * counts edge crossings, and the formation matching compares offsets from each formation's centre.
 */
#include "util/GeoUtil.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <limits>

namespace Orvel::Util {

glm::vec3 GeoUtil::Normalized(const glm::vec3& v) {
    float len = glm::length(v);
    if (len <= 0.00001f) return glm::vec3(0.f);
    return v / len;
}

int GeoUtil::DistanceCompare(const glm::vec3& startPoint, const glm::vec3& endPoint, float length) {
    // Squaring would lose the sign, and -2 would then compare like 2.
    if (length < 0.f) return 1;
    glm::vec3 d = endPoint - startPoint;
    float sq = glm::dot(d, d);
    float lengthSq = length * length;
    if (sq > lengthSq) return 1;
    if (sq < lengthSq) return -1;
    return 0;
}

glm::vec3 GeoUtil::NearestPointOnLine(const glm::vec3& start, const glm::vec3& end,
                                      const glm::vec3& point) {
    // When start and end coincide, d is zero and the result is start.
    glm::vec3 d = Normalized(end - start);
    return start + d * glm::dot(point - start, d);
}

glm::vec3 GeoUtil::NearestPointOnFiniteLine(const glm::vec3& start, const glm::vec3& end,
                                            const glm::vec3& point) {
    glm::vec3 d = Normalized(end - start);
    // With d of unit length, t is the distance from start. For a segment from x = 0 to x = 10, a
    // point at x = 14 gives t = 14, clamped to 10, which is the end.
    float t = std::clamp(glm::dot(point - start, d), 0.f, glm::length(end - start));
    return start + d * t;
}

bool GeoUtil::LinePlaneIntersection(const glm::vec3& linePoint, const glm::vec3& lineDirection,
                                    const glm::vec3& planePoint, const glm::vec3& planeNormal,
                                    glm::vec3& intersectionPoint) {
    glm::vec3 direction = Normalized(lineDirection);
    glm::vec3 normal = Normalized(planeNormal);
    float f = glm::dot(direction, normal);
    float g = glm::dot(planePoint - linePoint, normal);
    // f is the cosine between line and normal, g the signed distance to the plane along the
    // normal. Only an exact zero counts as parallel, and a zero direction or normal also ends
    // here. Otherwise g / f is the way to go along the line: from height 6 straight down to a
    // plane at 0 with an upward normal, f = -1 and g = -6, so 6.
    if (f == 0.f) {
        intersectionPoint = g == 0.f ? linePoint : glm::vec3(0.f);
        return false;
    }
    intersectionPoint = linePoint + direction * (g / f);
    return true;
}

bool GeoUtil::PointShadowOnPlane(const glm::vec3& point, const glm::vec3& planePoint,
                                 const glm::vec3& planeNormal, glm::vec3& shadow) {
    // The line runs along the normal itself, so f is about 1 on either side of the plane, and the
    // call fails only for a normal too short to normalise.
    return LinePlaneIntersection(point, planeNormal, planePoint, planeNormal, shadow);
}

bool GeoUtil::IsPointInsideBox(const glm::vec3& point, const glm::vec3& boxCenter,
                               const glm::vec3& boxHalfSize) {
    for (int i = 0; i < 3; ++i) {
        if (point[i] < boxCenter[i] - boxHalfSize[i]) return false;
        if (point[i] > boxCenter[i] + boxHalfSize[i]) return false;
    }
    return true;
}

bool GeoUtil::IsPointInPolygon(const glm::vec3& point,
                               const std::vector<glm::vec3>& polygonVertices) {
    size_t n = polygonVertices.size();
    if (n < 3) {
        tw::LogError("A polygon must have at least 3 vertices.");
        return false;
    }
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const glm::vec3& a = polygonVertices[i];
        const glm::vec3& b = polygonVertices[j];
        // A vertex exactly at the point's z counts as not above, so a crossing through a vertex
        // shared by two edges is not counted twice. Edges with equal z fail the test, which keeps
        // the division below from being by zero.
        if ((a.z > point.z) != (b.z > point.z)) {
            float x = (b.x - a.x) * (point.z - a.z) / (b.z - a.z) + a.x;
            // Only crossings on the +x side flip the result. In a square from 0 to 4 on x and z,
            // the point (1, 2) has crossings at x = 0 and x = 4; only the second counts, so it is
            // inside.
            if (point.x < x) inside = !inside;
        }
    }
    return inside;
}

glm::vec3 GeoUtil::GetCenter(const std::vector<glm::vec3>& points) {
    glm::vec3 sum(0.f);
    if (points.empty()) return sum;
    for (const auto& p : points) sum += p;
    return sum / static_cast<float>(points.size());
}

std::optional<std::vector<int>> GeoUtil::GetCorrespondingPosition(
    const std::vector<glm::vec3>& sourcePoints, const std::vector<glm::vec3>& targetPoints) {
    if (sourcePoints.size() != targetPoints.size()) {
        tw::Log("GetCorrespondingPosition fail");
        return std::nullopt;
    }
    size_t n = sourcePoints.size();
    glm::vec3 sc = GetCenter(sourcePoints);
    glm::vec3 tc = GetCenter(targetPoints);
    std::vector<float> cost(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            // Taking both centres off first makes the cost ignore how far apart the formations
            // stand.
            glm::vec3 d = (sourcePoints[i] - sc) - (targetPoints[j] - tc);
            cost[i * n + j] = glm::dot(d, d);
        }
    std::vector<int> result(n, -1);
    std::vector<bool> sourceUsed(n, false), targetUsed(n, false);
    for (size_t round = 0; round < n; ++round) {
        float best = std::numeric_limits<float>::infinity();
        size_t bi = n, bj = n;
        for (size_t i = 0; i < n; ++i) {
            if (sourceUsed[i]) continue;
            for (size_t j = 0; j < n; ++j) {
                if (targetUsed[j]) continue;
                // The strict comparison keeps the first pair found on a tie: the lowest source
                // index, then the lowest target index. Each round rescans the whole table, so the
                // work grows with the cube of n.
                if (cost[i * n + j] < best) {
                    best = cost[i * n + j];
                    bi = i;
                    bj = j;
                }
            }
        }
        // Reached when no remaining cost is below infinity, as with NaN coordinates; the sources
        // left over keep -1.
        if (bi == n) {
            tw::LogError("Case iLook {0} not found!", round);
            continue;
        }
        result[bi] = static_cast<int>(bj);
        sourceUsed[bi] = true;
        targetUsed[bj] = true;
    }
    return result;
}

}  // namespace Orvel::Util
