#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleBoxCollision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeCasts.h"

#include <algorithm>
#include <cmath>

// Bullet's global rest time before a still body may sleep (seconds); its default of 2 s
// keeps pushed troops awake long after they stopped.
extern btScalar gDeactivationTime;

namespace tw {

using bt::ToBt;
using bt::ToGlm;

namespace {

// Collider::AddToWorld stores the pointer. Objects without one, such as the probe in
// OverlapSphere, give null.
Collider* ColliderOf(const btCollisionObject* o) {
    return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

bool StaticOrKinematic(const Collider* c) {
    return !c->attachedRigidbody() || !c->attachedRigidbody()->simulated();
}

// Pairs that need no narrow phase: layers that do not collide, query-only colliders, and
// two colliders that neither move by physics nor are triggers (static against static,
// kinematic against static); a trigger still hears about static ground and kinematic bodies.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
        if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
        auto* a = ColliderOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        auto* b = ColliderOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->queryOnly() || b->queryOnly()) return false;
        if (&a->gameObject() == &b->gameObject())
            return false;  // shapes of one object never touch each other
        const bool aStill = StaticOrKinematic(a), bStill = StaticOrKinematic(b);
        if (!a->attachedRigidbody() && !b->attachedRigidbody()) return false;
        if (aStill && bStill) return a->isTrigger() || b->isTrigger();
        return true;
    }
};

bool PassesQuery(const btCollisionObject* o, uint32_t layerMask, QueryTriggers triggers) {
    const Collider* c = ColliderOf(o);
    if (!c) return false;
    // The object's present layer is read, not the one the broadphase was told, so a layer change
    // affects queries before the next step rebuilds the collider.
    if ((Physics::LayerToMask(c->gameObject().layer()) & layerMask) == 0) return false;
    if (triggers == QueryTriggers::Ignore && c->isTrigger()) return false;
    return true;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t mask, QueryTriggers t)
        : ClosestConvexResultCallback(from, to), layerMask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PassesQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                           triggers);
    }
    // Returning the current closest fraction leaves the search limit as it was, so a skipped
    // overlap does not hide a real hit farther along.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Shapes the sphere already overlaps at its start are not hits.
        if (r.m_hitFraction <= btScalar(0)) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t layerMask;
    QueryTriggers triggers;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(uint32_t mask, QueryTriggers t, std::vector<Collider*>& o)
        : layerMask(mask), triggers(t), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PassesQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                           triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points that are near but still apart; those have a positive
        // distance.
        if (cp.getDistance() > 0.f) return 0;
        // The probe may be on either side, so both are tried; it has no collider and drops out.
        // One collider can yield several points, hence the search before adding.
        for (auto* w : {w0, w1}) {
            Collider* c = ColliderOf(w->getCollisionObject());
            if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
        return 0;
    }
    uint32_t layerMask;
    QueryTriggers triggers;
    std::vector<Collider*>& out;
};

// Casts longer than this are clipped (an "infinite" distance is common in callers).
constexpr float kMaxCastDistance = 100000.f;

bool CastDirection(const glm::vec3& direction, float maxDistance, glm::vec3& dir, float& dist) {
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails too. A zero direction or a negative
    // distance is refused, while an infinite distance passes and is clipped below.
    if (!(len > 1e-6f) || !(maxDistance >= 0.f) || std::isnan(maxDistance)) return false;
    dir = direction / len;
    dist = std::min(maxDistance, kMaxCastDistance);
    return true;
}

}  // namespace

namespace {

struct StepWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Bullet works out a kinematic body's velocity from its pose before and after the
    // step. Ours are moved by setting both at once (Collider::SyncFromTransform), so that
    // velocity is always nothing, but for rounding in the difference of the rotations, for
    // an arc cosine and a square root a body. It is set to nothing outright.
    void saveKinematicState(btScalar) override {
        const btVector3 zero(0, 0, 0);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            if (!b->isKinematicObject() || b->getActivationState() == ISLAND_SLEEPING) continue;
            if (!b->getLinearVelocity().isZero()) b->setLinearVelocity(zero);
            if (!b->getAngularVelocity().isZero()) b->setAngularVelocity(zero);
            b->setInterpolationWorldTransform(b->getWorldTransform());
        }
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    // Before the dispatcher: it must not outlive what it creates algorithms with.
    CapsuleBoxCollision::CreateFunc capsuleBox, boxCapsule;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
};

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: colliders of objects torn down at exit may still unregister.
    static PhysicsWorld* instance = new PhysicsWorld();
    return *instance;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    dynamics_ = &impl_->world;
    impl_->boxCapsule.m_swapped = true;
    impl_->dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                                  &impl_->capsuleBox);
    impl_->dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                                  &impl_->boxCapsule);
    dynamics_->setGravity(ToBt(gravity_));
    dynamics_->getPairCache()->setOverlapFilterCallback(&impl_->filter);
    // Moved static and kinematic colliders update their boxes themselves.
    dynamics_->setForceUpdateAllAabbs(false);
    gDeactivationTime = 0.5f;
    // The broadphase keeps each box a little larger than its shape and only re-files it
    // when the shape leaves that larger box. Bullet's 5 cm is one frame of a walking
    // troop, so every walker was re-filed (a tree removal, insertion and two tree
    // queries) every frame; 25 cm, stretched a further quarter of the box the way it
    // moves, lasts several frames. Contacts are unchanged: they come from the shapes.
    gDbvtMargin = 0.25f;
    impl_->broadphase.setVelocityPrediction(0.5f);
    // Six passes over the contacts instead of Bullet's ten, as most game engines do: what
    // touches here are pushed troops sliding to rest on the ground and on each other,
    // never tall stacks that need the extra passes to stand.
    dynamics_->getSolverInfo().m_numIterations = 6;
    callbackId_ = World::Get().AddFrameCallback(
        FramePhase::FixedUpdate, [this] { Step(Time::fixedDeltaTime()); }, -100);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
    // Bullet's own setter passes the new value to active bodies only, so this loop reaches the
    // sleeping ones as well. Bodies with gravity switched off keep zero.
    for (Collider* c : colliders_) {
        Rigidbody* rb = c->attachedRigidbody();
        if (rb && rb->simulated() && rb->useGravity()) c->body()->setGravity(ToBt(g));
    }
}

void PhysicsWorld::FilterFor(int layer, int& group, int& mask) {
    // Bullet takes signed filters. Layer 31 becomes a negative number, but the bits stay the same
    // and the filter tests only bits.
    group = static_cast<int>(Physics::LayerToMask(layer));
    mask = static_cast<int>(Physics::CollisionMaskOf(layer));
}

// Needs a finished body: adding it reads its collision flags, gravity flag and pose. The layer is
// recorded so that SyncTransforms can notice a later change.
void PhysicsWorld::Add(Collider* c) {
    int group, mask;
    c->filterLayer_ = c->gameObject().layer();
    FilterFor(c->filterLayer_, group, mask);
    dynamics_->addRigidBody(c->body(), group, mask);
    colliders_.push_back(c);
}

void PhysicsWorld::Remove(Collider* c) {
    dynamics_->removeRigidBody(c->body());
    // The last entry fills the gap, so the order of colliders_ is not stable.
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it != colliders_.end()) {
        *it = colliders_.back();
        colliders_.pop_back();
    }
    // Pairs with this collider must go, as their pointers may soon be dangling. A collider that
    // leaves and comes back therefore reports its touches as new.
    for (auto p = touching_.begin(); p != touching_.end();) {
        if (p->first == c || p->second == c)
            p = touching_.erase(p);
        else
            ++p;
    }
}

void PhysicsWorld::RefreshFilters() {
    // Filter bits are fixed when a body is added, so each collider is taken out and put in again.
    // The loop runs over a copy because Rebuild changes colliders_.
    for (Collider* c : std::vector<Collider*>(colliders_)) c->Rebuild();
}

void PhysicsWorld::SyncTransforms() {
    // A rebuild takes the collider out and back in: walk a copy.
    syncScratch_.assign(colliders_.begin(), colliders_.end());
    for (Collider* c : syncScratch_) {
        if (c->gameObject().layer() != c->filterLayer_) {
            c->Rebuild();
            continue;
        }
        c->SyncFromTransform(false);
    }
}

void PhysicsWorld::WriteBackBodies() {
    for (Collider* c : colliders_) {
        Rigidbody* rb = c->attachedRigidbody();
        if (!rb || !rb->simulated()) continue;
        btRigidBody* b = c->body();
        // A sleeping body has not moved, so its transform is left alone unless its version has
        // changed since the last sync.
        if (!b->isActive() && c->syncedVersion() == c->transform().version()) continue;
        const btTransform& t = b->getWorldTransform();
        glm::quat r = ToGlm(t.getRotation());
        Transform& tr = c->transform();
        // Undoes the centre offset of ShapeWorldMatrix: with centre (0, 1, 0), scale 1 and no
        // rotation, a body at y = 3 puts the object at y = 2.
        glm::vec3 p = ToGlm(t.getOrigin()) - r * (c->center() * tr.lossyScale());
        tr.SetPositionAndRotation(p, r);
        // Setting the pose changes the version; recording it keeps the next sync from treating
        // this write as an outside move.
        c->SetSyncedVersion(tr.version());
    }
}

void PhysicsWorld::ReportTriggers() {
    // The set only answers "were these two touching"; the events go out in Bullet's
    // manifold order, which a seeded run repeats, and never in the order of addresses,
    // which differ from run to run and would change who is hit first.
    std::set<std::pair<const Collider*, const Collider*>> now;
    std::vector<std::pair<Collider*, Collider*>> entered;
    const int n = impl_->dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
        const Collider* a = ColliderOf(m->getBody0());
        const Collider* b = ColliderOf(m->getBody1());
        if (!a || !b || (!a->isTrigger() && !b->isTrigger())) continue;
        bool touching = false;
        for (int k = 0; k < m->getNumContacts() && !touching; ++k)
            touching = m->getContactPoint(k).getDistance() <= 0.f;
        if (!touching) continue;
        const auto key = b < a ? std::make_pair(b, a) : std::make_pair(a, b);
        if (now.insert(key).second && !touching_.count(key))
            entered.push_back({const_cast<Collider*>(a), const_cast<Collider*>(b)});
    }
    touching_ = std::move(now);

    // A listener may disable colliders; each delivery checks that both are still there.
    auto alive = [this](Collider* c) {
        return std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end();
    };
    auto deliver = [&](Collider* self, Collider* other) {
        if (!alive(self) || !alive(other)) return;
        std::vector<ITriggerListener*> listeners;
        self->gameObject().GetComponents<ITriggerListener>(listeners);
        for (ITriggerListener* l : listeners) {
            auto* comp = dynamic_cast<Component*>(l);
            if (comp && !comp->isActiveAndEnabled()) continue;
            if (!alive(self) || !alive(other)) return;
            l->OnTriggerEnter(*other);
        }
        if (self->onTriggerEnter && alive(self) && alive(other)) self->onTriggerEnter(*other);
    };
    for (auto& [a, b] : entered) {
        deliver(a, b);
        deliver(b, a);
    }
}

void PhysicsWorld::Step(float seconds) {
    // Zero, negative and NaN times are skipped and do not count as a step.
    if (!(seconds > 0.f)) return;
    SyncTransforms();
    // With 0 as the substep limit Bullet takes one step of exactly this length, with no leftover
    // time and no interpolation.
    dynamics_->stepSimulation(seconds, 0);
    WriteBackBodies();
    ReportTriggers();
    ++stepCount_;
}

namespace {

// Closest triangle of a mesh along a ray or swept sphere, in the mesh's space.
struct MeshCast : btTriangleCallback {
    glm::vec3 o, d;
    // t is both the limit passed to the test and the result: an accepted hit lowers it, so later
    // triangles are tested against a shorter reach.
    float r, t;
    glm::vec3 n{0.f};
    bool found = false;
    MeshCast(const glm::vec3& origin, const glm::vec3& dir, float radius, float maxT)
        : o(origin), d(dir), r(radius), t(maxT) {}
    void processTriangle(btVector3* tri, int, int) override {
        float hit;
        glm::vec3 hn;
        if (casts::RayRoundedTriangle(o, d, ToGlm(tri[0]), ToGlm(tri[1]), ToGlm(tri[2]), r, t, hit,
                                      hn)) {
            t = hit;
            n = hn;
            found = true;
        }
    }
};

// One ray or swept sphere against everything whose box it passes: closed-form tests for
// boxes, spheres and capsules, Bullet's own for triangle meshes.
struct CastQuery : btBroadphaseRayCallback {
    glm::vec3 origin, dir;
    float maxDistance, radius;
    uint32_t layerMask;
    QueryTriggers triggers;
    const btCollisionWorld* world;
    float best;
    RaycastHit result;
    bool found = false;

    CastQuery(const glm::vec3& o, const glm::vec3& d, float maxDist, float r, uint32_t mask,
              QueryTriggers t, const btCollisionWorld* w)
        : origin(o),
          dir(d),
          maxDistance(maxDist),
          radius(r),
          layerMask(mask),
          triggers(t),
          world(w),
          best(maxDist) {
        for (int i = 0; i < 3; ++i) {
            // The broadphase tree test needs the inverse direction, its signs and the ray length
            // set by hand in a callback of this kind. A zero component gets a very large number
            // instead of a division by zero: direction (0, -1, 0) gives signs 0, 1, 0.
            m_rayDirectionInverse[i] = d[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = maxDist;
    }

    // Tests one candidate in its own space. Boxes come in tree order and not by distance, so the
    // search goes on after a hit, with best as the new limit.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!PassesQuery(obj, layerMask, triggers)) return true;
        const btTransform& tr = obj->getWorldTransform();
        const btCollisionShape* shape = obj->getCollisionShape();
        const glm::mat3 rot = glm::mat3_cast(ToGlm(tr.getRotation()));
        // The transpose of a rotation is its inverse. Rotation keeps lengths, so a distance found
        // in local space holds in world space as well.
        const glm::vec3 o = glm::transpose(rot) * (origin - ToGlm(tr.getOrigin()));
        const glm::vec3 d = glm::transpose(rot) * dir;
        float t = 0.f;
        glm::vec3 n{0.f};
        bool hit = false;
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                const auto* box = static_cast<const btBoxShape*>(shape);
                // A swept sphere against a box is treated as a ray against the box rounded
                // outwards by the radius. Bullet stores the half extents reduced by its margin, so
                // the margin is added back to get the true size.
                hit = casts::RayRoundedBox(o, d, ToGlm(box->getHalfExtentsWithMargin()), radius,
                                           best, t, n);
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                const auto* sph = static_cast<const btSphereShape*>(shape);
                // Sweeping a sphere against a sphere equals a ray against the sum of the radii:
                // 0.5 and 0.25 make 0.75.
                hit = casts::RaySphere(o, d, sph->getRadius() + radius, best, t, n);
                break;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* cap = static_cast<const btCapsuleShape*>(shape);
                // Bullet's half height covers the cylinder part, so these are the centres of the
                // two caps on the local y axis.
                const glm::vec3 half(0.f, cap->getHalfHeight(), 0.f);
                hit = casts::RayCapsule(o, d, -half, half, cap->getRadius() + radius, best, t, n);
                break;
            }
            case EMPTY_SHAPE_PROXYTYPE:
                return true;
            case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
                MeshCast mc(o, d, radius, best);
                auto* mesh = const_cast<btBvhTriangleMeshShape*>(
                    static_cast<const btBvhTriangleMeshShape*>(shape));
                // The segment ends at the best hit so far, which keeps the mesh tree from visiting
                // triangles beyond it.
                const btVector3 from = ToBt(o), to = ToBt(o + d * best);
                if (radius <= 0.f) {
                    mesh->performRaycast(&mc, from, to);
                } else {
                    const btVector3 grow(radius, radius, radius);
                    // The box around the sphere selects candidate triangles; MeshCast then tests
                    // the sphere itself.
                    mesh->performConvexcast(&mc, from, to, -grow, grow);
                }
                if (!mc.found) return true;
                t = mc.t;
                n = mc.n;
                hit = true;
                break;
            }
            default:
                return GeneralCast(obj);
        }
        if (!hit) return true;
        Record(obj, t, rot * n);
        return true;
    }

    // Expects a world space normal and a t below the current limit, and overwrites the previous
    // hit.
    void Record(const btCollisionObject* obj, float t, const glm::vec3& n) {
        best = t;
        found = true;
        result.collider = ColliderOf(obj);
        result.distance = t;
        result.normal = glm::normalize(n);
        // origin + dir * t is the sphere's centre. A sphere of radius 0.5 cast down from y = 10
        // onto ground at y = 0 stops at t = 9.5 with its centre at 0.5, and stepping back along
        // the normal gives y = 0.
        result.point = origin + dir * t - result.normal * radius;
    }

    // Triangle meshes (and any other shape) through Bullet.
    bool GeneralCast(const btCollisionObject* obj) {
        // The segment has length best, so Bullet's hit fraction times best is the distance along
        // the cast.
        const btVector3 from = ToBt(origin), to = ToBt(origin + dir * best);
        const btTransform ft(btQuaternion::getIdentity(), from),
            tt(btQuaternion::getIdentity(), to);
        if (radius <= 0.f) {
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            btCollisionWorld::rayTestSingle(ft, tt, const_cast<btCollisionObject*>(obj),
                                            obj->getCollisionShape(), obj->getWorldTransform(), cb);
            if (cb.hasHit())
                Record(obj, cb.m_closestHitFraction * best, ToGlm(cb.m_hitNormalWorld));
        } else {
            btSphereShape sphere(radius);
            SweepCallback cb(from, to, layerMask, triggers);
            btCollisionWorld::objectQuerySingle(
                &sphere, ft, tt, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                obj->getWorldTransform(), cb, 0.f);
            if (cb.hasHit()) {
                const float t = cb.m_closestHitFraction * best;
                Record(obj, t, ToGlm(cb.m_hitNormalWorld));
                // Record works the point out from the normal; here Bullet's own contact point
                // replaces it.
                result.point = ToGlm(cb.m_hitPointWorld);
            }
        }
        return true;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) const {
    glm::vec3 dir;
    float dist;
    // An unusable direction or distance counts as a miss. hit keeps its old contents on a miss,
    // here and after the search.
    if (!CastDirection(direction, maxDistance, dir, dist)) return false;
    CastQuery q(origin, dir, dist, 0.f, layerMask, triggers, dynamics_);
    dynamics_->getBroadphase()->rayTest(ToBt(origin), ToBt(origin + dir * dist), q);
    if (!q.found) return false;
    hit = q.result;
    return true;
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, uint32_t layerMask, RaycastHit& hit,
                              QueryTriggers triggers) const {
    glm::vec3 dir;
    float dist;
    // A radius of zero or NaN is also a miss; Raycast is the query for zero width.
    if (!CastDirection(direction, maxDistance, dir, dist) || !(radius > 0.f)) return false;
    CastQuery q(origin, dir, dist, radius, layerMask, triggers, dynamics_);
    const btVector3 grow(radius, radius, radius);
    // The broadphase boxes are widened by the radius, or colliders that the sphere touches but its
    // centre line passes by would not be offered to the query.
    dynamics_->getBroadphase()->rayTest(ToBt(origin), ToBt(origin + dir * dist), q, -grow, grow);
    if (!q.found) return false;
    hit = q.result;
    return true;
}

// Adds to out without clearing it, and skips colliders already listed, so several calls can gather
// into one list. A radius that is not positive adds nothing.
void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                 std::vector<Collider*>& out, QueryTriggers triggers) const {
    if (!(radius > 0.f)) return;
    btSphereShape sphere(radius);
    // The probe stays outside the world and lives for this call, so nothing else can collide with
    // it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    std::vector<Collider*> found;
    OverlapCallback cb(layerMask, triggers, found);
    dynamics_->contactTest(&probe, cb);
    for (Collider* c : found)
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
}

}  // namespace tw
