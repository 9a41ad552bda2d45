#include "engine/render/ShadowVolume.h"

#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace tw {

FrustumPlaneSet FrustumPlanes(const glm::mat4& m) {
    // Rows of the matrix (glm stores columns); clip space keeps -w <= x, y, z <= w.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    FrustumPlaneSet p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& q : p) {
        float len = glm::length(glm::vec3(q));
        if (len > 0.f) q /= len;
    }
    return p;
}

bool BoxInFrustum(const FrustumPlaneSet& planes, const glm::vec3& c, const glm::vec3& e) {
    for (const glm::vec4& p : planes) {
        glm::vec3 n(p);
        if (glm::dot(n, c) + p.w + glm::dot(glm::abs(n), e) < 0.f) return false;
    }
    return true;
}

glm::mat4 ShadowFrustumInverse(const Camera& cam, float aspect, float shadowDistance) {
    float nearC = cam.nearClip();
    float farC = std::min(cam.farClip(), nearC + shadowDistance);
    glm::mat4 proj;
    if (cam.orthographic()) {
        float h = cam.orthographicSize(), w = h * aspect;
        proj = glm::orthoLH_NO(-w, w, -h, h, nearC, farC);
    } else {
        proj = glm::perspectiveLH_NO(glm::radians(cam.fieldOfView()), aspect, nearC, farC);
    }
    return glm::inverse(proj * cam.ViewMatrix());
}

namespace {

// Corners of the view volume, and the points where its edges cross the heights y0 and
// y1: together they span the view cut to y0 <= y <= y1.
std::vector<glm::vec3> ViewBetweenHeights(const glm::mat4& inv, float y0, float y1, bool cut) {
    std::array<glm::vec3, 8> c;
    for (int k = 0; k < 8; ++k) {
        glm::vec4 p =
            inv * glm::vec4((k & 1) ? 1.f : -1.f, (k & 2) ? 1.f : -1.f, (k & 4) ? 1.f : -1.f, 1.f);
        c[size_t(k)] = glm::vec3(p) / p.w;
    }
    std::vector<glm::vec3> out;
    if (!cut) return {c.begin(), c.end()};
    for (auto& p : c)
        if (p.y >= y0 && p.y <= y1) out.push_back(p);
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (auto& e : kEdges) {
        glm::vec3 a = c[size_t(e[0])], b = c[size_t(e[1])];
        for (float y : {y0, y1}) {
            if ((a.y - y) * (b.y - y) > 0.f || a.y == b.y) continue;
            float t = (y - a.y) / (b.y - a.y);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

struct LightBox {
    glm::vec3 mn, mx;
};
LightBox ToLight(const glm::mat4& lightView, const InstanceBounds& b) {
    glm::vec3 c = glm::vec3(lightView * glm::vec4(b.center, 1.f));
    glm::vec3 e = glm::abs(glm::vec3(lightView[0])) * b.extent.x +
                  glm::abs(glm::vec3(lightView[1])) * b.extent.y +
                  glm::abs(glm::vec3(lightView[2])) * b.extent.z;
    return {c - e, c + e};
}

int PowerOfTwoNear(float v) {
    if (!(v > 0.f)) return kDefaultShadowMapSize;
    int p = int(std::lround(std::log2(v)));
    return std::clamp(1 << std::clamp(p, 0, 20), kMinShadowMapSize, kMaxShadowMapSize);
}

}  // namespace

ShadowSelection SelectShadowCasters(DrawList& list, const ShadowInputs& in) {
    ShadowSelection sel;
    glm::vec3 dir = glm::normalize(in.lightDirection);
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.f), dir, up);

    // Heights where a visible shadow can fall.
    float recvLow = 1e30f, recvHigh = -1e30f, castHigh = -1e30f;
    bool anyCaster = false;
    auto& batches = list.batches();
    for (auto& b : batches) {
        const bool receiver = (b.flags & kDrawLit) && !(b.flags & kDrawTransparent) &&
                              !(b.flags & kDrawNoShadowReceive);
        const bool caster = b.flags & kDrawCastShadows;
        if (!receiver && !caster) continue;
        for (const InstanceBounds& box : b.bounds) {
            if (caster) {
                castHigh = std::max(castHigh, box.center.y + box.extent.y);
                anyCaster = true;
            }
            if (receiver && BoxInFrustum(in.viewPlanes, box.center, box.extent)) {
                recvLow = std::min(recvLow, box.center.y - box.extent.y);
                recvHigh = std::max(recvHigh, box.center.y + box.extent.y);
            }
        }
    }
    auto nothing = [&] {
        sel.casters.clear();
        sel.mapSize = kMinShadowMapSize;
        sel.lightViewProjection = glm::orthoLH_NO(-1.f, 1.f, -1.f, 1.f, 0.f, 1.f) * lightView;
        return sel;
    };
    if (!anyCaster || recvLow > recvHigh) return nothing();
    // Light from above: nothing above the highest caster can be shaded.
    const bool fromAbove = dir.y < -0.05f;
    float yHigh = fromAbove ? std::min(recvHigh, castHigh) : recvHigh;
    std::vector<glm::vec3> pts =
        ViewBetweenHeights(in.cameraInverseViewProjection, recvLow, yHigh, fromAbove);
    if (pts.empty()) return nothing();
    glm::vec3 rmn(1e30f), rmx(-1e30f);
    for (auto& p : pts) {
        glm::vec3 l = glm::vec3(lightView * glm::vec4(p, 1.f));
        rmn = glm::min(rmn, l);
        rmx = glm::max(rmx, l);
    }

    // Casters whose box, seen from the light, overlaps that part of the view and lies
    // before its far side; the window shrinks to them.
    glm::vec3 cmn(1e30f), cmx(-1e30f);
    for (uint32_t bi = 0; bi < batches.size(); ++bi) {
        auto& b = batches[bi];
        if (!(b.flags & kDrawCastShadows)) continue;
        for (uint32_t k = 0; k < b.bounds.size(); ++k) {
            LightBox lb = ToLight(lightView, b.bounds[k]);
            if (lb.mx.x < rmn.x || lb.mn.x > rmx.x || lb.mx.y < rmn.y || lb.mn.y > rmx.y ||
                lb.mn.z > rmx.z)
                continue;
            sel.casters.push_back({bi, k});
            cmn = glm::min(cmn, lb.mn);
            cmx = glm::max(cmx, lb.mx);
        }
    }
    if (sel.casters.empty()) return nothing();
    glm::vec2 mn = glm::max(glm::vec2(rmn), glm::vec2(cmn));
    glm::vec2 mx = glm::min(glm::vec2(rmx), glm::vec2(cmx));
    // A square window whose side moves in steps of about 19 % and whose corner sits on
    // whole texels, so shadows do not crawl while troops and the camera move.
    float side = std::max({mx.x - mn.x, mx.y - mn.y, 1.f});
    side = std::exp2(std::ceil(std::log2(side) * 4.f) / 4.f);
    sel.mapSize =
        in.pixelsPerUnit > 0.f ? PowerOfTwoNear(side * in.pixelsPerUnit) : kDefaultShadowMapSize;
    float texel = side / float(sel.mapSize);
    glm::vec2 centre = (mn + mx) * 0.5f;
    glm::vec2 lo = glm::floor((centre - side * 0.5f) / texel) * texel;
    glm::vec2 hi = lo + glm::vec2(side);
    sel.windowSize = glm::vec2(side);
    float zNear = cmn.z - 1.f, zFar = rmx.z + 1.f;
    sel.lightViewProjection = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, zNear, zFar) * lightView;
    // About two texels of world depth, so lit faces do not shade themselves.
    sel.depthBias = std::clamp(2.f * texel / (zFar - zNear), 1e-5f, 0.01f);
    return sel;
}

}  // namespace tw
