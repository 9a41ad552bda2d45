/*
 * Compares the closed-form sweep functions with a slow but simple reference. Random rays are
 * started outside the shape; FirstContact walks along them using a distance function until the
 * sphere's radius is reached, and hit flag and distance must agree with the function tested. Rays
 * of zero radius against the triangle use a plane crossing instead. Minimum hit counts make sure
 * the comparisons really took place, and the last test covers starts inside the shape, range
 * limits and rays that point away.
 */
#include "engine/physics/ShapeCasts.h"

#include <gtest/gtest.h>

#include <random>

using namespace tw::casts;

namespace {

// The box is centred on the origin and h holds its half extents. Folding p into the positive
// octant leaves one corner to consider, and the clamp to zero drops axes on which p is within the
// box. With h.x = 1, the point (-2, 0, 0) gives 1; points inside give 0.
float BoxDistance(const glm::vec3& p, const glm::vec3& h) {
    const glm::vec3 q = glm::max(glm::abs(p) - h, glm::vec3(0.f));
    return glm::length(q);
}

// Measures to the core segment, not to the capsule's surface, so callers compare the result with
// the radius. The points a and b must differ, since the squared length of the segment is a
// divisor.
float CapsuleDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float s = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
    return glm::distance(p, a + ab * s);
}

// Distance from p to the triangle abc (closest point by Voronoi regions).
float TriangleDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                       const glm::vec3& c) {
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // Both projections point away from the triangle, so corner a is nearest. Corners are tested
    // before the edges next to them.
    if (d1 <= 0 && d2 <= 0) return glm::distance(p, a);
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return glm::distance(p, b);
    const float vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab. The difference d1 - d3 equals the squared length of ab, so the quotient
    // is the fraction of the way from a to b.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return glm::distance(p, a + ab * (d1 / (d1 - d3)));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return glm::distance(p, c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return glm::distance(p, a + ac * (d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return glm::distance(p, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    // No corner or edge claimed the point, so it projects into the face. Here va, vb and vc are
    // unnormalised weights of the corners, and dividing by their sum makes them add up to 1.
    const float denom = 1.f / (va + vb + vc);
    return glm::distance(p, a + ab * (vb * denom) + ac * (vc * denom));
}

// First t along the ray where dist(t) <= r, by marching and bisection (-1: none).
template <typename Dist>
float FirstContact(const glm::vec3& o, const glm::vec3& d, float r, float maxT, Dist dist) {
    // The direction must have unit length for t to be a distance. A contact shorter than this step
    // can slip between two samples.
    const float step = 0.002f;
    float prev = 0.f;
    for (float t = step; t <= maxT; t += step) {
        if (dist(o + d * t) <= r) {
            float lo = prev, hi = t;
            // Keeps hi in contact and lo at the last sample that was not. Thirty halvings of 0.002
            // go below float precision, so the error left comes from rounding.
            for (int i = 0; i < 30; ++i) {
                float mid = 0.5f * (lo + hi);
                (dist(o + d * mid) <= r ? hi : lo) = mid;
            }
            return hi;
        }
        prev = t;
    }
    return -1.f;
}

TEST(ShapeCasts, SweptSphereAgainstBoxMatchesMarching) {
    // Rays aimed near the box's faces, edges and corners, all starting outside the grown box.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    const glm::vec3 h(1.f, 0.5f, 2.f);
    int hits = 0, edgeOrCorner = 0;
    for (int i = 0; i < 300; ++i) {
        // Radii run from 0.3 to 1.3. The box corner is 2.29 from the centre, so the grown box
        // stays within 3.6 and the starts at distance 6 are outside it.
        const float r = 0.3f + 0.5f * (u(rng) + 1.f);
        glm::vec3 o(u(rng), u(rng), u(rng));
        o = glm::normalize(o) * 6.f;
        // Aims a little beyond the half extents, so that misses and edge contacts occur as well as
        // face hits.
        const glm::vec3 aim(u(rng) * 1.6f, u(rng) * 1.1f, u(rng) * 2.6f);
        const glm::vec3 d = glm::normalize(aim - o);
        float t = 0.f;
        glm::vec3 n;
        const bool got = RayRoundedBox(o, d, h, r, 20.f, t, n);
        const float want =
            FirstContact(o, d, r, 20.f, [&](const glm::vec3& p) { return BoxDistance(p, h); });
        SCOPED_TRACE(i);
        ASSERT_EQ(got, want >= 0.f) << "expected t " << want;
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(t, want, 0.003f);
        EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
        // The normal points from the box's nearest point to the sphere's centre.
        const glm::vec3 c = o + d * t;
        const glm::vec3 nearest = glm::clamp(c, -h, h);
        EXPECT_GT(glm::dot(n, glm::normalize(c - nearest)), 0.999f);
        const glm::vec3 out = glm::abs(nearest) - h;
        // Counts the axes on which the nearest point lies on the box's boundary: one means a face,
        // two an edge, three a corner.
        if ((out.x > -1e-4f) + (out.y > -1e-4f) + (out.z > -1e-4f) >= 2) ++edgeOrCorner;
    }
    // Without this the test could pass with nothing compared, as misses skip the checks on
    // distance and normal.
    EXPECT_GT(hits, 150);
    EXPECT_GT(edgeOrCorner, 10);  // the rounded parts were exercised
}

TEST(ShapeCasts, RayAgainstCapsuleMatchesMarching) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    // A core of length 1 with radius 0.5 reaches from y = -1 to 1, so aiming up to 1.3 also
    // produces misses past the caps.
    const glm::vec3 a(0.f, -0.5f, 0.f), b(0.f, 0.5f, 0.f);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const float r = 0.5f;
        glm::vec3 o = glm::normalize(glm::vec3(u(rng), u(rng), u(rng))) * 5.f;
        const glm::vec3 d =
            glm::normalize(glm::vec3(u(rng) * 0.8f, u(rng) * 1.3f, u(rng) * 0.8f) - o);
        float t = 0.f;
        glm::vec3 n;
        const bool got = RayCapsule(o, d, a, b, r, 20.f, t, n);
        const float want = FirstContact(
            o, d, r, 20.f, [&](const glm::vec3& p) { return CapsuleDistance(p, a, b); });
        SCOPED_TRACE(i);
        ASSERT_EQ(got, want >= 0.f);
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(t, want, 0.003f);
    }
    EXPECT_GT(hits, 100);
}

TEST(ShapeCasts, SweptSphereAgainstTriangleMatchesMarching) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    const glm::vec3 a(-1.f, 0.f, -1.f), b(1.5f, 0.3f, -0.5f), c(0.f, -0.2f, 1.5f);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // Each third case is a bare ray. Marching cannot serve as its reference, because samples
        // hardly ever land at distance exactly 0 from a flat triangle.
        const float r = i % 3 == 0 ? 0.f : 0.2f + 0.4f * (u(rng) + 1.f);
        const glm::vec3 o = glm::normalize(glm::vec3(u(rng), u(rng), u(rng))) * 5.f;
        const glm::vec3 d =
            glm::normalize(glm::vec3(u(rng) * 2.f, u(rng) * 0.5f, u(rng) * 2.f) - o);
        float t = 0.f;
        glm::vec3 n;
        const bool got = RayRoundedTriangle(o, d, a, b, c, r, 20.f, t, n);
        SCOPED_TRACE(i);
        if (r == 0.f) {  // a plain ray: compare with the plane crossing
            const glm::vec3 nrm = glm::normalize(glm::cross(b - a, c - a));
            const float tp = glm::dot(a - o, nrm) / glm::dot(d, nrm);
            // The ray hits if it crosses the triangle's plane ahead of the start and the crossing
            // point lies on the triangle, within rounding.
            const bool want = tp > 0.f && TriangleDistance(o + d * tp, a, b, c) < 1e-4f;
            // Crossings between 1e-4 and 1e-3 outside the border are skipped, since rounding may
            // decide them either way.
            if (std::abs(TriangleDistance(o + d * tp, a, b, c)) < 1e-3f && !want)
                continue;  // grazing
            ASSERT_EQ(got, want);
            if (got) {
                EXPECT_NEAR(t, tp, 1e-3f);
            }
            hits += got;
            continue;
        }
        const float want = FirstContact(
            o, d, r, 20.f, [&](const glm::vec3& p) { return TriangleDistance(p, a, b, c); });
        ASSERT_EQ(got, want >= 0.f) << "expected t " << want;
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(t, want, 0.003f);
    }
    EXPECT_GT(hits, 100);
}

TEST(ShapeCasts, StartingInsideOrTooShortReportsNothing) {
    float t;
    glm::vec3 n;
    EXPECT_FALSE(RaySphere({0.1f, 0, 0}, {1, 0, 0}, 1.f, 10.f, t, n));
    EXPECT_FALSE(RayRoundedBox({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, 0.f, 10.f, t, n));
    EXPECT_FALSE(RayCapsule({0, 0.2f, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f, 10.f, t, n));
    // The near face is at x = -1, 4 m from the start, so a range of 3.9 falls short and 4.1
    // reaches it. Radius 0 makes this a plain box.
    EXPECT_FALSE(RayRoundedBox({-5, 0, 0}, {1, 0, 0}, {1, 1, 1}, 0.f, 3.9f, t, n));
    ASSERT_TRUE(RayRoundedBox({-5, 0, 0}, {1, 0, 0}, {1, 1, 1}, 0.f, 4.1f, t, n));
    EXPECT_FLOAT_EQ(t, 4.f);
    EXPECT_EQ(n, glm::vec3(-1, 0, 0));
    EXPECT_FALSE(RaySphere({-5, 0, 0}, {-1, 0, 0}, 1.f, 10.f, t, n));  // pointing away
}

}  // namespace
