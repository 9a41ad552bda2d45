#include "engine/physics/CapsuleBoxCollision.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace tw {

SegmentBoxClosest ClosestSegmentBox(const btVector3& a, const btVector3& b,
                                    const btVector3& halfExtents) {
    // The squared distance from the box along the segment is a convex function of t,
    // quadratic between the parameters where the segment crosses one of the six face
    // planes: minimise it piece by piece. Doubles keep the near-flat pieces exact enough.
    const double pa[3] = {a.x(), a.y(), a.z()};
    const double pd[3] = {b.x() - a.x(), b.y() - a.y(), b.z() - a.z()};
    const double e[3] = {halfExtents.x(), halfExtents.y(), halfExtents.z()};
    double ts[8];
    int n = 0;
    ts[n++] = 0.0;
    ts[n++] = 1.0;
    for (int i = 0; i < 3; ++i) {
        if (pd[i] == 0.0) continue;
        for (double side : {-e[i], e[i]}) {
            const double t = (side - pa[i]) / pd[i];
            if (t > 0.0 && t < 1.0) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // eight at most
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    auto distance2 = [&](double t) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double x = pa[i] + pd[i] * t;
            const double over = x > e[i] ? x - e[i] : (x < -e[i] ? x + e[i] : 0.0);
            sum += over * over;
        }
        return sum;
    };
    double best = std::numeric_limits<double>::infinity();
    double lo = 0.0, hi = 0.0;
    auto consider = [&](double from, double to) {
        const double v = distance2(0.5 * (from + to));
        const double tolerance = 1e-12 * (1.0 + v);
        if (!(v > best - tolerance)) {  // the first piece too, against an infinite best
            best = v;
            lo = from;
            hi = to;
        } else if (v <= best + tolerance) {
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        }
    };
    for (int k = 0; k + 1 < n; ++k) {
        const double t0 = ts[k], t1 = ts[k + 1];
        if (k > 0 && !(t1 > t0)) continue;
        // Between two crossings each coordinate stays on one side of its slab:
        // distance2(t) = A t^2 + B t + C there.
        const double mid = 0.5 * (t0 + t1);
        double A = 0.0, B = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double x = pa[i] + pd[i] * mid;
            if (x > e[i] || x < -e[i]) {
                const double c = pa[i] - (x > e[i] ? e[i] : -e[i]);
                A += pd[i] * pd[i];
                B += 2.0 * c * pd[i];
            }
        }
        if (A > 1e-18) {
            const double t = std::clamp(-B / (2.0 * A), t0, t1);
            consider(t, t);
        } else if (std::abs(B) <= 1e-18) {
            consider(t0, t1);  // level: every t of the piece is as near
        } else {
            const double t = B > 0.0 ? t0 : t1;
            consider(t, t);
        }
    }
    SegmentBoxClosest out;
    const double t = 0.5 * (lo + hi);
    out.t = static_cast<float>(t);
    double seg[3], box[3], d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        seg[i] = pa[i] + pd[i] * t;
        box[i] = std::clamp(seg[i], -e[i], e[i]);
        d2 += (seg[i] - box[i]) * (seg[i] - box[i]);
    }
    out.onSegment.setValue(static_cast<btScalar>(seg[0]), static_cast<btScalar>(seg[1]),
                           static_cast<btScalar>(seg[2]));
    out.onBox.setValue(static_cast<btScalar>(box[0]), static_cast<btScalar>(box[1]),
                       static_cast<btScalar>(box[2]));
    out.distance = static_cast<float>(std::sqrt(d2));
    return out;
}

CapsuleBoxCollision::CapsuleBoxCollision(btPersistentManifold* manifold,
                                         const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* w0,
                                         const btCollisionObjectWrapper* w1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(manifold), swapped_(swapped) {
    if (!manifold_ &&
        m_dispatcher->needsCollision(w0->getCollisionObject(), w1->getCollisionObject())) {
        manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
        ownManifold_ = true;
    }
}

CapsuleBoxCollision::~CapsuleBoxCollision() {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxCollision::processCollision(const btCollisionObjectWrapper* w0,
                                           const btCollisionObjectWrapper* w1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? w1 : w0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? w0 : w1;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    result->setPersistentManifold(manifold_);

    const btTransform& capsulePose = capsuleWrap->getWorldTransform();
    const btTransform& boxPose = boxWrap->getWorldTransform();
    btVector3 axis(0, 0, 0);
    axis[capsule->getUpAxis()] = capsule->getHalfHeight();
    const btVector3 a = boxPose.invXform(capsulePose * -axis);
    const btVector3 b = boxPose.invXform(capsulePose * axis);
    const btVector3 e = box->getHalfExtentsWithMargin();
    const btScalar radius = capsule->getRadius();

    // In the box's space: the normal points from the box to the capsule.
    btVector3 normal, onBox;
    btScalar depth;
    const SegmentBoxClosest closest = ClosestSegmentBox(a, b, e);
    if (closest.distance > btScalar(1e-6)) {
        normal = (closest.onSegment - closest.onBox) / closest.distance;
        onBox = closest.onBox;
        depth = closest.distance - radius;
    } else {
        // The core runs through the box: out through the face that needs the least move.
        depth = -std::numeric_limits<btScalar>::infinity();
        for (int i = 0; i < 3; ++i) {
            for (int side : {1, -1}) {
                // The end of the core deepest behind this face, and how far behind it the
                // capsule's surface reaches.
                const btVector3& deep = (side > 0 ? a[i] <= b[i] : a[i] >= b[i]) ? a : b;
                const btScalar d = side * deep[i] - e[i] - radius;
                if (d <= depth) continue;
                depth = d;
                normal.setValue(0, 0, 0);
                normal[i] = btScalar(side);
                onBox = deep;
                onBox[i] = side * e[i];
                for (int k = 0; k < 3; ++k)
                    if (k != i) onBox[k] = std::clamp(onBox[k], -e[k], e[k]);
            }
        }
    }
    const btVector3 normalWorld = boxPose.getBasis() * normal;
    const btVector3 onBoxWorld = boxPose * onBox;
    // Bullet's convention: the point lies on the second shape, the normal points from it
    // to the first.
    if (!swapped_)
        result->addContactPoint(normalWorld, onBoxWorld, depth);
    else
        result->addContactPoint(-normalWorld, onBoxWorld + normalWorld * depth, depth);
    if (ownManifold_) result->refreshContactPoints();
}

void CapsuleBoxCollision::getAllContactManifolds(btManifoldArray& out) {
    if (manifold_ && ownManifold_) out.push_back(manifold_);
}

btCollisionAlgorithm* CapsuleBoxCollision::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
    const btCollisionObjectWrapper* w1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxCollision));
    return new (memory) CapsuleBoxCollision(nullptr, ci, w0, w1, m_swapped);
}

}  // namespace tw
