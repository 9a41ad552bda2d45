/*
 * Pins down the edge cases of a set of static geometry helpers with points worked out by hand. The
 * tests cover comparing distances, projecting onto lines and planes, testing whether a point lies
 * inside a shape, and pairing two groups of points. Degenerate input gives a defined result
 * instead of NaN, and input that cannot be used is refused with a log line.
 */
#include "util/GeoUtil.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

using Orvel::Util::GeoUtil;

namespace {
// Compares each component within 1e-5, since projections and roots rarely come out exact.
void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
}  // namespace

TEST(GeoUtil, DistanceCompareWithoutRoot) {
    struct Case {
        float length;
        int expected;
    };
    // The points are 5 apart, and the result is 1 when the distance is greater than the length, 0
    // when equal and -1 when less. Without a root, 4.9 compares as 25 against 24.01. The sign of a
    // negative length must be looked at before squaring, or -0.5 would count as 0.25 and beat a
    // distance of zero.
    for (Case c : {Case{5.f, 0}, Case{4.9f, 1}, Case{5.1f, -1}, Case{-1.f, 1}, Case{0.f, 1}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(GeoUtil::DistanceCompare({0, 0, 0}, {3, 4, 0}, c.length), c.expected);
    }
    // Negative length beats even a zero distance.
    EXPECT_EQ(GeoUtil::DistanceCompare({1, 1, 1}, {1, 1, 1}, -0.5f), 1);
}

TEST(GeoUtil, ProjectionsOntoLines) {
    // The projection falls at x = 15, past the end, so the finite line stops at 10 while the
    // endless one keeps 15. On the other side, -4 is held at the start.
    ExpectVec(GeoUtil::NearestPointOnFiniteLine({0, 0, 0}, {10, 0, 0}, {15, 3, 0}), {10, 0, 0});
    ExpectVec(GeoUtil::NearestPointOnLine({0, 0, 0}, {10, 0, 0}, {15, 3, 0}), {15, 0, 0});
    ExpectVec(GeoUtil::NearestPointOnFiniteLine({0, 0, 0}, {10, 0, 0}, {-4, 3, 0}), {0, 0, 0});
    // A degenerate line has no direction: the start comes back, not NaN.
    ExpectVec(GeoUtil::NearestPointOnLine({2, 3, 4}, {2, 3, 4}, {9, 9, 9}), {2, 3, 4});
    ExpectVec(GeoUtil::NearestPointOnFiniteLine({2, 3, 4}, {2, 3, 4}, {9, 9, 9}), {2, 3, 4});
}

TEST(GeoUtil, LinePlaneIntersectionCases) {
    // Filled with 7 so that each case shows whether it wrote the result, including those that
    // return false.
    glm::vec3 out(7.f);
    // Neither the direction nor the normal has length 1, so the result must not depend on unit
    // vectors. The line drops from y = 5 to the plane at y = 0.
    EXPECT_TRUE(GeoUtil::LinePlaneIntersection({1, 5, 1}, {0, -2, 0}, {0, 0, 0}, {0, 3, 0}, out));
    ExpectVec(out, {1, 0, 1});
    // Parallel and inside the plane: the line point.
    EXPECT_FALSE(GeoUtil::LinePlaneIntersection({1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, out));
    ExpectVec(out, {1, 0, 1});
    // Parallel above the plane: zero.
    EXPECT_FALSE(GeoUtil::LinePlaneIntersection({1, 2, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, out));
    ExpectVec(out, {0, 0, 0});

    glm::vec3 shadow;
    // The plane lies at y = 1, so the point falls along the normal from 8 to 1 and keeps x and z.
    EXPECT_TRUE(GeoUtil::PointShadowOnPlane({3, 8, -2}, {0, 1, 0}, {0, 1, 0}, shadow));
    ExpectVec(shadow, {3, 1, -2});
}

TEST(GeoUtil, BoxBoundsIncluded) {
    EXPECT_TRUE(GeoUtil::IsPointInsideBox({1, 1, 1}, {0, 0, 0}, {1, 1, 1}));
    // The third argument is half the size: a box around zero with 1 reaches from -1 to 1, and a
    // point on a face counts as inside.
    EXPECT_TRUE(GeoUtil::IsPointInsideBox({-1, 0, 0.5f}, {0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(GeoUtil::IsPointInsideBox({1.001f, 0, 0}, {0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(GeoUtil::IsPointInsideBox({0, 0, -1.5f}, {0, 0, 0}, {1, 1, 1}));
}

TEST(GeoUtil, PolygonOnGroundIgnoresHeight) {
    // The corners have different heights on purpose; x and z alone decide.
    std::vector<glm::vec3> square{{0, 5, 0}, {2, -3, 0}, {2, 0, 2}, {0, 9, 2}};
    EXPECT_TRUE(GeoUtil::IsPointInPolygon({1, 100, 1}, square));
    EXPECT_FALSE(GeoUtil::IsPointInPolygon({3, 0, 1}, square));
    EXPECT_FALSE(GeoUtil::IsPointInPolygon({1, 0, -0.5f}, square));
    // A concave L: the notch is outside.
    std::vector<glm::vec3> ell{{0, 0, 0}, {4, 0, 0}, {4, 0, 1}, {1, 0, 1}, {1, 0, 4}, {0, 0, 4}};
    // z = 3 lies in the upright arm for x = 0.5, but in the notch for x = 3, though both are
    // within the outer bounds.
    EXPECT_TRUE(GeoUtil::IsPointInPolygon({0.5f, 0, 3}, ell));
    EXPECT_FALSE(GeoUtil::IsPointInPolygon({3, 0, 3}, ell));

    tw::LogCapture log;
    // Two corners enclose nothing, so the answer is false along with an error.
    EXPECT_FALSE(GeoUtil::IsPointInPolygon({0, 0, 0}, {{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "A polygon must have at least 3 vertices."));
}

TEST(GeoUtil, CorrespondingPositionIgnoresPlacement) {
    // The points are spaced unevenly, so each has one clear partner after the whole group is moved
    // by 100 in x and z.
    std::vector<glm::vec3> source{{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {5, 0, 5}, {-1, 0, 4}};
    std::vector<glm::vec3> target;
    for (auto p : source) target.push_back(p + glm::vec3(100, 0, 100));
    auto r = GeoUtil::GetCorrespondingPosition(source, target);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<int>{0, 1, 2, 3, 4}));

    // Reversed target order: every source still finds its own point.
    std::vector<glm::vec3> reversed(target.rbegin(), target.rend());
    // Entry i of the result is the target index for source i, so in the reversed list source 0
    // finds its partner at 4.
    r = GeoUtil::GetCorrespondingPosition(source, reversed);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(GeoUtil, CorrespondingPositionTiesGoToFirstPair) {
    // Two sources equally far from two targets: the scan order decides.
    std::vector<glm::vec3> source{{-1, 0, 0}, {1, 0, 0}};
    std::vector<glm::vec3> target{{0, 0, -1}, {0, 0, 1}};
    // All four pairs are the square root of 2 apart. The first pair scanned takes 0 with 0, which
    // leaves 1 with 1.
    auto r = GeoUtil::GetCorrespondingPosition(source, target);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<int>{0, 1}));
}

TEST(GeoUtil, CorrespondingPositionRefusesDifferentSizes) {
    tw::LogCapture log;
    // Three points cannot be paired one to one with four, so the result is empty and the refusal
    // is logged at the plain level.
    EXPECT_FALSE(GeoUtil::GetCorrespondingPosition({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}})
                     .has_value());
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "GetCorrespondingPosition fail"));
}

TEST(GeoUtil, CenterAndNormalize) {
    ExpectVec(GeoUtil::GetCenter({{0, 0, 0}, {2, 4, 6}}), {1, 2, 3});
    // A vector this short counts as having no direction and gives zero, instead of being scaled up
    // to length 1.
    ExpectVec(GeoUtil::Normalized({0.000001f, 0, 0}), {0, 0, 0});
    ExpectVec(GeoUtil::Normalized({0, 3, 4}), {0, 0.6f, 0.8f});
}
