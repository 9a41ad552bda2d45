// Contacts between a capsule and a box in closed form, in place of Bullet's general convex
// search (GJK), which walks the two shapes' support points step by step. A pushed troop's
// capsule lying or sliding on the island's ground boxes is the commonest contact of a
// battle. Registered for both orders of the pair by PhysicsWorld.
#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btVector3.h>

class btPersistentManifold;

namespace tw {

// The closest points of a segment and a solid box centred on the origin with the given
// half extents, all in the box's space: on the segment a + t (b - a) at parameter t, and
// on (or in) the box. When the segment passes through the box the distance is 0 and the
// points are the same. Where a stretch of the segment is equally near (lying along a
// face), t is the middle of that stretch.
struct SegmentBoxClosest {
    float t = 0.f;
    btVector3 onSegment{0, 0, 0};
    btVector3 onBox{0, 0, 0};
    float distance = 0.f;
};
SegmentBoxClosest ClosestSegmentBox(const btVector3& a, const btVector3& b,
                                    const btVector3& halfExtents);

class CapsuleBoxCollision : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxCollision(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        bool swapped);
    ~CapsuleBoxCollision() override;

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.f;
    }
    void getAllContactManifolds(btManifoldArray& out) override;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* w0,
                                                       const btCollisionObjectWrapper* w1) override;
    };

private:
    bool ownManifold_ = false;
    btPersistentManifold* manifold_ = nullptr;
    bool swapped_ = false;  // the box comes first
};

}  // namespace tw
