/*
 * Finds the first contact of a ray or swept sphere by growing the target by the sphere's radius
 * and casting a plain ray at it. The box and triangle try their flat faces first and fall back to
 * RayCapsule for rounded edges, which in turn uses RaySphere for its ends. The distance found so
 * far is passed on as the next maxT, so later candidates can only win by being no farther. The
 * outputs t and n are written only on a hit.
 */
#include "engine/physics/ShapeCasts.h"

#include <cmath>
#include <utility>

namespace tw::casts {

// Solves |o + d t| = r, where a unit d makes the leading coefficient 1. With o = (0,0,-5), d =
// (0,0,1) and r = 1, b is -5, c is 24 and disc is 1, so t is 4 and n is (0,0,-1). The normal
// divides by r, so r must be positive.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, float r, float maxT, float& t,
               glm::vec3& n) {
    const float b = glm::dot(o, d);
    const float c = glm::dot(o, o) - r * r;
    if (c <= 0.f) return false;  // starts inside
    if (b > 0.f) return false;   // pointing away
    const float disc = b * b - c;
    if (disc < 0.f) return false;
    const float hit = -b - std::sqrt(disc);
    if (hit <= 0.f || hit > maxT) return false;
    t = hit;
    n = (o + d * hit) / r;
    return true;
}

bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                float r, float maxT, float& t, glm::vec3& n) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    bool found = false;
    float best = maxT;
    glm::vec3 bestN{0.f};
    // Starting inside: nothing.
    {
        // Clamping s gives the closest point on the segment; a zero-length segment uses a.
        const float s = len2 > 0.f ? glm::clamp(glm::dot(o - a, ab) / len2, 0.f, 1.f) : 0.f;
        const glm::vec3 q = a + ab * s - o;
        if (glm::dot(q, q) <= r * r) return false;
    }
    if (len2 > 1e-12f) {
        // The side: the infinite cylinder, kept where the foot lies within the segment.
        const glm::vec3 axis = ab / std::sqrt(len2);
        const glm::vec3 ao = o - a;
        // Removing the parts along the axis reduces the cylinder to a circle in the plane across
        // it.
        const glm::vec3 dp = d - axis * glm::dot(d, axis);
        const glm::vec3 op = ao - axis * glm::dot(ao, axis);
        const float A = glm::dot(dp, dp), B = glm::dot(op, dp), C = glm::dot(op, op) - r * r;
        // A ray parallel to the axis can only meet the end spheres.
        if (A > 1e-12f) {
            const float disc = B * B - A * C;
            if (disc >= 0.f) {
                const float hit = (-B - std::sqrt(disc)) / A;
                if (hit > 0.f && hit <= best) {
                    const glm::vec3 p = o + d * hit;
                    const float s = glm::dot(p - a, axis);
                    // The axis is a unit vector, so s is a length and comparing squares avoids
                    // another root.
                    if (s >= 0.f && s * s <= len2) {
                        best = hit;
                        bestN = (p - (a + axis * s)) / r;
                        found = true;
                    }
                }
            }
        }
    }
    for (const glm::vec3& c : {a, b}) {
        float hit;
        glm::vec3 hn;
        if (RaySphere(o - c, d, r, best, hit, hn)) {
            best = hit;
            bestN = hn;
            found = true;
        }
    }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

bool RayRoundedBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, float r, float maxT,
                   float& t, glm::vec3& n) {
    const glm::vec3 g = h + glm::vec3(r);
    // Slabs of the grown box.
    float tmin = 0.f, tmax = maxT;
    // Stays -1 when no entry plane lies ahead of the origin.
    int axis = -1;
    float sign = 0.f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab never crosses its planes, so it must already lie between
        // them; this also avoids dividing by zero.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -g[i] || o[i] > g[i]) return false;
            continue;
        }
        const float inv = 1.f / d[i];
        float t0 = (-g[i] - o[i]) * inv, t1 = (g[i] - o[i]) * inv;
        // The entry face is the negative one unless the ray travels backwards along the axis, when
        // the swap makes it positive. For h = 1, r = 0.5, o.x = -5 and d.x = 1, t0 is 3.5 and the
        // normal is -x.
        float s = -1.f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.f;
        }
        if (t0 > tmin) {
            tmin = t0;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // the origin is inside the grown box
    const glm::vec3 p = o + d * tmin;
    // Which core-box limits the contact lies beyond: none or one is a face hit.
    int outside = 0;
    // The tolerance stops rounding error from turning a face hit into an edge hit.
    constexpr float eps = 1e-5f;
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i]) > h[i] + eps) ++outside;
    if (outside <= 1) {
        t = tmin;
        n = glm::vec3(0.f);
        n[axis] = sign;
        return true;
    }
    if (r <= 0.f) return false;
    // Edge or corner region: the rounded part, capsules along the box edges there.
    bool found = false;
    float best = maxT;
    glm::vec3 bestN{0.f};
    for (int i = 0; i < 3; ++i) {
        // Edges along axis i whose other two coordinates sit at the corner nearest to p.
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // Beyond two limits one edge qualifies; beyond all three, the three edges meeting at that
        // corner do.
        if (std::abs(p[j]) <= h[j] + eps || std::abs(p[k]) <= h[k] + eps) continue;
        glm::vec3 a, b;
        a[j] = b[j] = p[j] > 0.f ? h[j] : -h[j];
        a[k] = b[k] = p[k] > 0.f ? h[k] : -h[k];
        a[i] = -h[i];
        b[i] = h[i];
        float hit;
        glm::vec3 hn;
        if (RayCapsule(o, d, a, b, r, best, hit, hn)) {
            best = hit;
            bestN = hn;
            found = true;
        }
    }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

bool RayRoundedTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a,
                        const glm::vec3& b, const glm::vec3& c, float r, float maxT, float& t,
                        glm::vec3& n) {
    glm::vec3 nrm = glm::cross(b - a, c - a);
    const float len = glm::length(nrm);
    if (len < 1e-12f) return false;
    nrm /= len;
    const glm::vec3 wound = nrm;  // the winding's own normal, for the inside test
    // Flipping nrm towards the origin makes the triangle two-sided and side a non-negative
    // distance.
    float side = glm::dot(o - a, nrm);
    if (side < 0.f) {
        nrm = -nrm;
        side = -side;
    }
    auto inside = [&](const glm::vec3& p) {
        const glm::vec3 c0 = glm::cross(b - a, p - a), c1 = glm::cross(c - b, p - b),
                        c2 = glm::cross(a - c, p - c);
        return glm::dot(c0, wound) >= 0.f && glm::dot(c1, wound) >= 0.f &&
               glm::dot(c2, wound) >= 0.f;
    };
    const float approach = -glm::dot(d, nrm);
    if (side > r && approach > 0.f) {
        // The centre stops r short of the plane: with side 5, r 1 and approach 1, hit is 4.
        // Subtracting nrm * r then gives the touching point on the plane.
        const float hit = (side - r) / approach;
        // The edge capsules reach no farther than r from the plane, so they cannot be hit sooner
        // either.
        if (hit > maxT) return false;
        if (inside(o + d * hit - nrm * r)) {
            t = hit;
            n = nrm;
            return true;
        }
    } else if (side <= r && inside(o - nrm * side)) {
        return false;  // starts touching the face
    }
    // A plain ray has no rounded edges to meet, and the capsule normals divide by r.
    if (r <= 0.f) return false;
    bool found = false;
    float best = maxT;
    glm::vec3 bestN{0.f};
    // Reached when the plane contact falls outside the triangle, or the origin is near the plane
    // but beside the face.
    const glm::vec3 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& e : edges) {
        float hit;
        glm::vec3 hn;
        if (RayCapsule(o, d, e[0], e[1], r, best, hit, hn)) {
            best = hit;
            bestN = hn;
            found = true;
        }
    }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

}  // namespace tw::casts
