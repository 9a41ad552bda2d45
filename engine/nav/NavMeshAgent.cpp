/*
 * Lets one object walk the navigation mesh as a member of the shared crowd. The component keeps
 * the wishes (speed, destination, stopped or arrived) and a crowd index, while position, velocity
 * and corridor are read from the Detour agent behind that index. It registers on enable and leaves
 * on disable. Path queries share one cached straight path per agent and use the corners the crowd
 * has already worked out where they can.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <limits>

TW_COMPONENT_NAMED(tw::NavMeshAgent, "NavMeshAgent")

namespace tw {

namespace {
// Sizes a buffer on the stack in StraightPathOf: 256 corners of three floats are 3 KB.
constexpr int kMaxCorners = 256;
const float kDestinationExtents[3] = {2.f, 4.f, 2.f};

// The gate to the crowd's data. It gives null without a crowd, for a negative index and for an
// inactive slot, so callers need one null test before they use the agent or the crowd.
const dtCrowdAgent* CrowdAgent(int index) {
    dtCrowd* crowd = NavCrowd::Get().crowd();
    if (!crowd || index < 0) return nullptr;
    const dtCrowdAgent* ag = crowd->getAgent(index);
    return ag && ag->active ? ag : nullptr;
}
}  // namespace

// The clamped value is stored first, because ApplyParams is handed just the agent. The other
// setters keep the same order.
void NavMeshAgent::SetSpeed(float v) {
    speed_ = v < 0.f ? 0.f : v;
    NavCrowd::Get().ApplyParams(this);
}

void NavMeshAgent::SetAcceleration(float a) {
    acceleration_ = a < 0.f ? 0.f : a;
    NavCrowd::Get().ApplyParams(this);
}

// The floor of 0.01 matches the lower bound in Serialize, so the radius never reaches zero.
void NavMeshAgent::SetRadius(float r) {
    radius_ = r < 0.01f ? 0.01f : r;
    NavCrowd::Get().ApplyParams(this);
}

// Never left behind in the crowd, even when freed without being disabled first.
NavMeshAgent::~NavMeshAgent() {
    NavCrowd::Get().Unregister(this);
}

void NavMeshAgent::OnEnable() {
    NavCrowd::Get().Register(this);
}

void NavMeshAgent::OnDisable() {
    NavCrowd::Get().Unregister(this);
    // A switched-off agent forgets where it was going, as a fresh one would.
    hasDestination_ = false;
    arrived_ = false;
}

bool NavMeshAgent::isOnNavMesh() const {
    return CrowdAgent(crowdIndex_) != nullptr;
}

// Moves the target onto the mesh, searching 2 m sideways and 4 m up and down, and remembers that
// point instead of the one asked for. When it returns false, an earlier destination stays as it
// was.
bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    NavCrowd& nc = NavCrowd::Get();
    if (!ag) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    nc.mesh()->query()->findNearestPoly(&target.x, kDestinationExtents, &nc.mesh()->filter(), &ref,
                                        nearest);
    if (!ref) return false;
    destination_ = glm::vec3(nearest[0], nearest[1], nearest[2]);
    hasDestination_ = true;
    arrived_ = false;
    // A stopped agent just remembers the destination, and SetIsStopped(false) sends the request
    // later.
    if (!isStopped_) nc.crowd()->requestMoveTarget(crowdIndex_, ref, nearest);
    return true;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped == isStopped_) return;
    isStopped_ = stopped;
    if (!CrowdAgent(crowdIndex_)) return;
    if (stopped) {
        // Requesting a velocity makes Detour drop the move target. destination_ is kept here, so
        // resuming has to ask for the path again through SetDestination.
        const float zero[3] = {0, 0, 0};
        NavCrowd::Get().crowd()->requestMoveVelocity(crowdIndex_, zero);
    } else if (hasDestination_ && !arrived_) {
        SetDestination(destination_);
    }
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    arrived_ = false;
    if (CrowdAgent(crowdIndex_)) NavCrowd::Get().crowd()->resetMoveTarget(crowdIndex_);
}

// The destination is forgotten even when the agent is disabled and the call returns false.
bool NavMeshAgent::Warp(const glm::vec3& position) {
    hasDestination_ = false;
    arrived_ = false;
    if (!isActiveAndEnabled()) return false;
    return NavCrowd::Get().Place(this, &position.x);
}

// True from the request until Detour has an answer. A stopped agent is in the velocity state, so
// it does not count as pending.
bool NavMeshAgent::pathPending() const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    if (!ag || !hasDestination_ || arrived_) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Tells whether the crowd's corners for this frame can be used. Requiring at least one corner also
// makes the callers' index ncorners - 1 valid.
bool NavMeshAgent::SteersAlongPath(const dtCrowdAgent& ag) {
    return ag.state == DT_CROWDAGENT_STATE_WALKING &&
           ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.ncorners > 0;
}

// Length of the way from the agent through the crowd's corners. These are just the next few, so
// for a longer path this is a lower bound.
float NavMeshAgent::CornersReach(const dtCrowdAgent& ag) {
    float reach = 0.f;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        reach += dtVdist(from, &ag.cornerVerts[3 * i]);
        from = &ag.cornerVerts[3 * i];
    }
    return reach;
}

// Returns the agent's own buffer, which the next call may overwrite, so callers copy what they
// want to keep. Null means that Detour failed.
const NavMeshAgent::StraightPath* NavMeshAgent::StraightPathOf(const dtCrowdAgent& ag) const {
    static_assert(sizeof(dtPolyRef) == sizeof(unsigned int));
    NavCrowd& nc = NavCrowd::Get();
    const int count = ag.corridor.getPathCount();
    const dtPolyRef* polys = ag.corridor.getPath();
    const float* target = ag.corridor.getTarget();
    StraightPath& c = straight_;
    // The crowd straightens the start of every walking agent's corridor each frame to
    // steer it. When those few corners already reach the end of the path they are the
    // whole path, from where the agent stood before the frame's step; the step only
    // shortens the first leg, so the path from here is here and the same corners.
    // Straightening the corridor again would walk all of it for the same answer.
    if (SteersAlongPath(ag) && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
        // The corners no longer belong to the stored inputs, so the entry is marked invalid.
        // Otherwise a later call with the old inputs would take these corners for its answer.
        c.valid = false;
        c.failed = false;
        c.corners.clear();
        c.corners.emplace_back(ag.npos[0], ag.npos[1], ag.npos[2]);
        for (int i = 0; i < ag.ncorners; ++i)
            c.corners.emplace_back(ag.cornerVerts[3 * i], ag.cornerVerts[3 * i + 1],
                                   ag.cornerVerts[3 * i + 2]);
        c.length = NavMeshPath::LengthOf(c.corners);
        return &c;
    }
    // Bit for bit the same inputs give the same corners: Detour's answer depends on
    // nothing else.
    const bool same = c.valid && c.meshGeneration == nc.meshGeneration() &&
                      std::memcmp(c.from, ag.npos, sizeof c.from) == 0 &&
                      std::memcmp(c.target, target, sizeof c.target) == 0 &&
                      c.polys.size() == static_cast<size_t>(count) &&
                      std::equal(c.polys.begin(), c.polys.end(), polys);
    if (!same) {
        // Set even when the query below fails, so that a failure is remembered too and not tried
        // again for the same inputs.
        c.valid = true;
        c.meshGeneration = nc.meshGeneration();
        std::memcpy(c.from, ag.npos, sizeof c.from);
        std::memcpy(c.target, target, sizeof c.target);
        c.polys.assign(polys, polys + count);
        c.corners.clear();
        c.length = 0.f;
        float pts[kMaxCorners * 3];
        int n = 0;
        c.failed = dtStatusFailed(nc.mesh()->query()->findStraightPath(
            ag.npos, target, polys, count, pts, nullptr, nullptr, &n, kMaxCorners));
        if (!c.failed) {
            for (int i = 0; i < n; ++i) c.corners.emplace_back(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
            c.length = NavMeshPath::LengthOf(c.corners);
        }
    }
    return c.failed ? nullptr : &c;
}

// Without a destination, or while the path is still being worked out, the result stays empty and
// Invalid. After arrival it is a two-point path from the agent to where the path ended.
void NavMeshAgent::GetPath(NavMeshPath& path) const {
    path.Clear();
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    if (!ag || !hasDestination_) return;
    const glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
    if (arrived_) {
        path.corners = {pos, pathEnd_};
        path.status = NavMeshPathStatus::Complete;
        return;
    }
    if (pathPending() || ag->corridor.getPathCount() == 0) return;
    const StraightPath* straight = StraightPathOf(*ag);
    if (!straight) return;
    path.corners = straight->corners;
    path.status = ag->partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
}

// Infinity stands for a distance not known yet, so a test like "remaining <= stopping distance"
// does not mistake a pending path for an arrival. Without a destination the answer is 0.
float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0.f;
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    if (!ag || pathPending()) return std::numeric_limits<float>::infinity();
    if (arrived_) return glm::distance(glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]), pathEnd_);
    if (ag->corridor.getPathCount() == 0) return std::numeric_limits<float>::infinity();
    const StraightPath* straight = StraightPathOf(*ag);
    if (!straight || straight->corners.empty()) return std::numeric_limits<float>::infinity();
    return straight->length;
}

// Same answer as comparing remainingDistance, but it can often say no cheaply. If the crowd's
// corners already reach 12 m and the limit is 5, the path is too long whatever follows. If they
// reach 3 m, the whole path is measured.
bool NavMeshAgent::RemainingDistanceAtMost(float distance) const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    if (hasDestination_ && ag && !arrived_ && !pathPending() && ag->corridor.getPathCount() > 0 &&
        SteersAlongPath(*ag) && !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        // The path goes on past these corners: it is at least as long as the way to them.
        if (CornersReach(*ag) > distance) return false;
    }
    return remainingDistance() <= distance;
}

// Gives the next point to walk to. The crowd's first corner is used when the agent is being
// steered, and the straight path otherwise.
bool NavMeshAgent::SteeringTarget(glm::vec3& corner) const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    if (!ag || !hasDestination_) return false;
    if (arrived_) {
        corner = pathEnd_;  // as GetPath has it: here, then where the path ended
        return true;
    }
    if (pathPending() || ag->corridor.getPathCount() == 0) return false;
    if (SteersAlongPath(*ag)) {
        corner = glm::vec3(ag->cornerVerts[0], ag->cornerVerts[1], ag->cornerVerts[2]);
        return true;
    }
    const StraightPath* straight = StraightPathOf(*ag);
    if (!straight || straight->corners.size() < 2) return false;
    // Corner 0 is the agent's own position, so the next point is corner 1, and a path with fewer
    // than two corners has none.
    corner = straight->corners[1];
    return true;
}

glm::vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = CrowdAgent(crowdIndex_);
    return ag ? glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : glm::vec3(0.f);
}

void NavMeshAgent::Serialize(Archive& ar) {
    ar.Field("speed", speed_, 0.f, 1000.f);
    ar.Field("angularSpeed", angularSpeed_, 0.f, 100000.f);
    ar.Field("acceleration", acceleration_, 0.f, 10000.f);
    ar.Field("stoppingDistance", stoppingDistance_, 0.f, 10000.f);
    ar.Field("radius", radius_, 0.01f, 100.f);
    ar.Field("height", height_, 0.01f, 100.f);
    ar.Field("updateRotation", updateRotation_);
}

}  // namespace tw
