// The closed-form capsule-box contact: the nearest points of a segment and a box, and the
// contacts it gives Bullet, checked against brute force and against Bullet's own search.
#include "engine/physics/CapsuleBoxCollision.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

using tw::ClosestSegmentBox;

namespace {

float BoxDistance(const btVector3& p, const btVector3& e) {
    btVector3 q = p;
    for (int i = 0; i < 3; ++i) q[i] = std::clamp(p[i], -e[i], e[i]);
    return (p - q).length();
}

}  // namespace

TEST(SegmentBoxClosest, IsNoFartherThanAnyPointOfTheSegment) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-3.f, 3.f);
    const btVector3 e(1.f, 0.5f, 2.f);
    for (int n = 0; n < 400; ++n) {
        const btVector3 a(coord(rng), coord(rng), coord(rng));
        const btVector3 b = n % 5 == 0 ? a : btVector3(coord(rng), coord(rng), coord(rng));
        const tw::SegmentBoxClosest c = ClosestSegmentBox(a, b, e);
        float sampled = 1e9f;
        for (int k = 0; k <= 4000; ++k) sampled = std::min(sampled, BoxDistance(a.lerp(b, k / 4000.f), e));
        ASSERT_LE(c.distance, sampled + 1e-5f) << "segment " << n;
        ASSERT_GE(c.distance, sampled - 0.005f) << "segment " << n;
        EXPECT_NEAR(BoxDistance(c.onSegment, e), c.distance, 1e-4f);
        EXPECT_LT((a.lerp(b, c.t) - c.onSegment).length(), 1e-4f);
    }
}

TEST(SegmentBoxClosest, ALevelStretchGivesItsMiddleAndACrossingGivesNoDistance) {
    const btVector3 e(1.f, 1.f, 1.f);
    // Lying 0.5 above the top, from x = -3 to x = 0: equally near from x = -1 to 0.
    tw::SegmentBoxClosest level = ClosestSegmentBox({-3.f, 1.5f, 0.f}, {0.f, 1.5f, 0.f}, e);
    EXPECT_NEAR(level.distance, 0.5f, 1e-6f);
    EXPECT_NEAR(level.onSegment.x(), -0.5f, 1e-5f);
    tw::SegmentBoxClosest through = ClosestSegmentBox({-3.f, 0.2f, 0.f}, {3.f, 0.2f, 0.f}, e);
    EXPECT_EQ(through.distance, 0.f);
    EXPECT_NEAR(through.onSegment.x(), 0.f, 1e-5f);
}

namespace {

// A capsule and a box in a collision world of their own, with or without our algorithm.
struct PairWorld {
    explicit PairWorld(bool closedForm) {
        if (closedForm) {
            boxCapsule.m_swapped = true;
            dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                                   &capsuleBox);
            dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                                   &boxCapsule);
        }
    }
    // The deepest contact as (depth, normal pointing from the box to the capsule, point on
    // the box); false when there is none.
    bool Deepest(bool capsuleFirst, const btTransform& capsulePose, const btTransform& boxPose,
                 float& depth, btVector3& normal, btVector3& onBox) {
        btCollisionObject capsuleObject, boxObject;
        capsuleObject.setCollisionShape(&capsule);
        boxObject.setCollisionShape(&box);
        capsuleObject.setWorldTransform(capsulePose);
        boxObject.setWorldTransform(boxPose);
        btCollisionObject* first = capsuleFirst ? &capsuleObject : &boxObject;
        btCollisionObject* second = capsuleFirst ? &boxObject : &capsuleObject;
        world.addCollisionObject(first);
        world.addCollisionObject(second);
        world.performDiscreteCollisionDetection();
        bool found = false;
        depth = 1e9f;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const bool boxIsB = manifold->getBody1() == &boxObject;
            for (int k = 0; k < manifold->getNumContacts(); ++k) {
                const btManifoldPoint& p = manifold->getContactPoint(k);
                if (p.getDistance() >= depth) continue;
                found = true;
                depth = p.getDistance();
                normal = boxIsB ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
                onBox = boxIsB ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
            }
        }
        world.removeCollisionObject(first);
        world.removeCollisionObject(second);
        return found;
    }
    tw::CapsuleBoxCollision::CreateFunc capsuleBox, boxCapsule;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btCapsuleShape capsule{0.4f, 1.5f};
    btBoxShape box{btVector3(1.5f, 0.75f, 1.5f)};
};

btTransform Pose(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    btQuaternion q(btVector3(u(rng), u(rng), u(rng) + 1.5f).normalized(), u(rng) * 3.14159f);
    return btTransform(q, btVector3(u(rng), u(rng), u(rng)) * spread);
}

}  // namespace

// Where the capsule's core stays outside the box (the capsule sunk in by less than its
// radius), the contact is the one Bullet's general search finds, in either order of the
// pair, but for the rounding of Bullet's box edges.
TEST(CapsuleBoxCollision, GivesTheContactOfBulletsGeneralSearch) {
    PairWorld general(false), closedForm(true);
    std::mt19937 rng(11);
    int compared = 0, onAFace = 0;
    for (int n = 0; n < 3000 && compared < 300; ++n) {
        const btTransform boxPose = Pose(rng, 0.5f);
        const btTransform capsulePose = Pose(rng, 2.6f);
        // Shallow contacts only: the core at least 0.1 from the box, and the surface at
        // least 0.03 into it (a rounded corner of Bullet's box may be that much farther).
        btVector3 axis(0, 0.75f, 0);
        const tw::SegmentBoxClosest core =
            ClosestSegmentBox(boxPose.invXform(capsulePose * -axis),
                              boxPose.invXform(capsulePose * axis), general.box.getHalfExtentsWithMargin());
        if (core.distance < 0.1f || core.distance > 0.37f) continue;
        // On a face, away from the edges Bullet rounds by its collision margin, the two
        // agree closely; at an edge or corner ours is the sharp box, a little deeper.
        const btVector3 e = general.box.getHalfExtentsWithMargin();
        int onFaces = 0;
        bool nearEdge = false;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(std::abs(core.onBox[i]) - e[i]) < 1e-4f)
                ++onFaces;
            else if (std::abs(core.onBox[i]) > e[i] - 0.1f)
                nearEdge = true;
        }
        const bool face = onFaces == 1 && !nearEdge;
        onAFace += face;
        const float rounding = general.box.getMargin() * (std::sqrt(3.f) - 1.f);
        for (bool capsuleFirst : {true, false}) {
            float d0, d1;
            btVector3 n0, n1, p0, p1;
            ASSERT_TRUE(general.Deepest(capsuleFirst, capsulePose, boxPose, d0, n0, p0));
            ASSERT_TRUE(closedForm.Deepest(capsuleFirst, capsulePose, boxPose, d1, n1, p1))
                << "pair " << n;
            EXPECT_LE(d1, d0 + 2e-3f) << "pair " << n;
            EXPECT_GE(d1, d0 - (face ? 0.f : rounding) - 2e-3f) << "pair " << n;
            EXPECT_GT(n1.dot(n0), face ? 0.999f : 0.9f) << "pair " << n;
        }
        ++compared;
    }
    EXPECT_GE(compared, 100);
    EXPECT_GE(onAFace, 30);
}

// A capsule whose core has sunk into the box is pushed out through the nearest face.
TEST(CapsuleBoxCollision, ACoreInsideTheBoxLeavesByTheNearestFace) {
    PairWorld closedForm(true);
    btTransform boxPose;
    boxPose.setIdentity();
    btTransform capsulePose;
    capsulePose.setIdentity();
    capsulePose.setOrigin({0.3f, 1.f, 0.2f});  // core from y = 0.25 to 1.75; top face at 0.75
    float depth;
    btVector3 normal, onBox;
    for (bool capsuleFirst : {true, false}) {
        ASSERT_TRUE(closedForm.Deepest(capsuleFirst, capsulePose, boxPose, depth, normal, onBox));
        EXPECT_NEAR(depth, 0.25f - 0.75f - 0.4f, 1e-5f);  // lowest core point, radius
        EXPECT_GT(normal.y(), 0.999f);
        EXPECT_NEAR(onBox.y(), 0.75f, 1e-5f);
    }
}
