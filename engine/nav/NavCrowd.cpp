#include "engine/nav/NavCrowd.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

// DetourCrowd.h uses dtVlen without including its header.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tw {

namespace {

// Largest agent radius the crowd plans for (metres); larger agents are clamped to it.
constexpr float kMaxAgentRadius = 1.f;
// How far a steering agent looks for neighbours and walls to avoid, in its radii.
constexpr float kQueryRangeInRadii = 5.f;

dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::min(a.radius(), kMaxAgentRadius);
    p.height = a.height();
    p.maxAcceleration = a.acceleration();
    p.maxSpeed = a.speed();
    p.collisionQueryRange = p.radius * kQueryRangeInRadii;
    p.pathOptimizationRange = p.radius * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

// Told to stand still: a zero velocity request.
bool IsStill(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY && ag.targetPos[0] == 0.f &&
           ag.targetPos[1] == 0.f && ag.targetPos[2] == 0.f;
}

}  // namespace

NavCrowd& NavCrowd::Get() {
    // Never destroyed: agents of objects torn down at exit may still unregister.
    static NavCrowd* instance = new NavCrowd();
    return *instance;
}

NavCrowd::NavCrowd() {
    // The callback is not removed again, which works because the instance lives until the process
    // ends.
    World::Get().AddFrameCallback(
        FramePhase::Update, [this] { Update(Time::deltaTime()); }, -50);
}

void NavCrowd::Register(NavMeshAgent* agent) {
    // The list also holds agents that are off the mesh or have no crowd yet, so OnMeshChanged can
    // place them later. Registering twice adds no second entry but does place the agent again.
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
    const glm::vec3 p = agent->transform().position();
    Place(agent, &p.x);
}

void NavCrowd::Unregister(NavMeshAgent* agent) {
    Remove(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
}

void NavCrowd::Remove(NavMeshAgent* agent) {
    if (crowd_ && agent->crowdIndex_ >= 0) crowd_->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
    agent->resting_ = false;
    agent->settledSteps_ = 0;
}

bool NavCrowd::Place(NavMeshAgent* agent, const float* position) {
    Remove(agent);
    if (!crowd_ || !mesh_) return false;
    const float r = std::min(agent->radius(), kMaxAgentRadius);
    const float ext[3] = {2.f * r + 0.5f, agent->height(), 2.f * r + 0.5f};
    dtPolyRef ref = 0;
    float nearest[3];
    mesh_->query()->findNearestPoly(position, ext, &mesh_->filter(), &ref, nearest);
    if (!ref) return false;
    const dtCrowdAgentParams params = ParamsOf(*agent);
    const int idx = crowd_->addAgent(nearest, &params);
    if (idx < 0) {
        LogError("The navigation crowd is full ({0} agents): '{1}' cannot walk", kMaxAgents,
                 agent->gameObject().name());
        return false;
    }
    agent->crowdIndex_ = idx;
    Transform& t = agent->transform();
    t.SetPosition(glm::vec3(nearest[0], nearest[1], nearest[2]));
    agent->writtenPosition_ = t.position();
    agent->writtenVersion_ = t.version();
    return true;
}

void NavCrowd::ApplyParams(NavMeshAgent* agent) {
    if (!crowd_ || agent->crowdIndex_ < 0) return;
    const dtCrowdAgentParams params = ParamsOf(*agent);
    crowd_->updateAgentParameters(agent->crowdIndex_, &params);
}

void NavCrowd::OnMeshChanging() {
    ++meshGeneration_;
    for (NavMeshAgent* a : agents_) Remove(a);
    if (crowd_) dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    mesh_ = nullptr;
}

void NavCrowd::OnMeshChanged(NavMeshData* mesh) {
    ++meshGeneration_;
    mesh_ = mesh;
    if (!mesh) return;
    crowd_ = dtAllocCrowd();
    if (!crowd_->init(kMaxAgents, kMaxAgentRadius, mesh->detour())) {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        mesh_ = nullptr;
        return;
    }
    // Medium-quality velocity sampling: good enough to pass each other in a crowd,
    // cheap enough for a few hundred agents in a frame.
    dtObstacleAvoidanceParams av{};
    av.velBias = 0.4f;
    av.weightDesVel = 2.f;
    av.weightCurVel = 0.75f;
    av.weightSide = 0.75f;
    av.weightToi = 2.5f;
    av.horizTime = 2.5f;
    av.gridSize = 33;
    av.adaptiveDivs = 5;
    av.adaptiveRings = 2;
    av.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &av);
    for (NavMeshAgent* a : agents_) {
        const glm::vec3 p = a->transform().position();
        Place(a, &p.x);
        if (a->hasDestination_ && !a->arrived_) a->SetDestination(a->destination_);
    }
}

void NavCrowd::Update(float seconds) {
    if (!crowd_ || !(seconds > 0.f) || agents_.empty()) return;
    // Objects moved by code since the last frame take their agents along.
    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        Transform& t = a->transform();
        if (t.version() == a->writtenVersion_) continue;
        const glm::vec3 p = t.position();
        if (glm::distance(p, a->writtenPosition_) > 1e-3f) {
            const bool moving = a->hasDestination_ && !a->arrived_;
            Place(a, &p.x);
            if (moving) a->SetDestination(a->destination_);
        } else {
            a->writtenVersion_ = t.version();
        }
    }
    ChooseSteeringWork();
    crowd_->update(seconds, nullptr);
    RestSettledAgents();
    for (NavMeshAgent* a : agents_)
        if (a->crowdIndex_ >= 0) WriteBack(a, seconds);
}

// A still agent that stays where it is, with nothing that moves within its touching
// distance and a margin, goes through the crowd's whole step for nothing: no steering, no
// push, no move. Such an agent rests: the crowd leaves it out of its step (its state says
// it is not walking) but keeps it in its neighbour grid, so the others see it as before.
// Whatever moves wakes the resting agents it finds within that distance, for the next
// step, while it is still a margin away from touching them (a walker covers a few
// centimetres a step); a new order wakes an agent too. So it rests only through steps it
// would have stood through unmoved, and the crowd moves as it did, but in a pile-up: a
// mover sees only its six nearest neighbours, and may reach a seventh that rests.
void NavCrowd::RestSettledAgents() {
    active_.resize(kMaxAgents);
    active_.resize(static_cast<size_t>(crowd_->getActiveAgents(active_.data(), kMaxAgents)));
    for (NavMeshAgent* a : agents_) {
        a->nearMover_ = false;
        a->moved_ = false;
        if (a->crowdIndex_ < 0 || a->resting_) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        const bool still = IsStill(*ag);
        a->moved_ = !still || ag->state != DT_CROWDAGENT_STATE_WALKING || ag->vel[0] != 0.f ||
                    ag->vel[1] != 0.f || ag->vel[2] != 0.f ||
                    std::memcmp(a->stepStart_, ag->npos, sizeof a->stepStart_) != 0;
    }
    for (NavMeshAgent* a : agents_) {
        if (!a->moved_) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
        for (int j = 0; j < ag->nneis; ++j) {
            const size_t idx = static_cast<size_t>(ag->neis[j].idx);
            if (idx >= active_.size()) continue;
            const dtCrowdAgent* nei = active_[idx];
            auto* other = static_cast<NavMeshAgent*>(nei->params.userData);
            const float reach = ag->params.radius + nei->params.radius + kWakeMargin;
            if (!other || ag->neis[j].dist > reach * reach) continue;  // dist is squared
            other->nearMover_ = true;
            if (other->resting_) Wake(other);
        }
    }
    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0 || a->resting_) continue;
        a->settledSteps_ = a->moved_ || a->nearMover_ ? 0 : a->settledSteps_ + 1;
        if (a->settledSteps_ < kRestAfterSteps) continue;
        crowd_->getEditableAgent(a->crowdIndex_)->state = DT_CROWDAGENT_STATE_INVALID;
        a->resting_ = true;
    }
}

void NavCrowd::Wake(NavMeshAgent* a) {
    a->resting_ = false;
    a->settledSteps_ = 0;
    if (a->crowdIndex_ < 0 || !crowd_) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
    if (ag && ag->active && ag->state == DT_CROWDAGENT_STATE_INVALID)
        ag->state = DT_CROWDAGENT_STATE_WALKING;
}

void NavCrowd::ChooseSteeringWork() {
    // An agent told to stand still (a zero velocity request) wants no speed, so every
    // velocity the avoidance would sample for it is zero, and so is its answer; the push
    // away from its neighbours is cut down to that zero speed as well. Leaving such agents
    // out of both gives the same velocities for a fraction of the work (most of a battle's
    // troops stand in their areas or fight where they are). Collisions still part them,
    // and only neighbours that touch it take part in those: such an agent looks for
    // neighbours only that far, and the margin within which it wakes resting ones
    // (walkers still find it with their own reach). A shorter search also
    // keeps the crowd's neighbour list, which holds the first 32 agents found in the grid
    // cells searched, from filling up with far ones in a dense melee.
    float largest = 0.f;
    for (NavMeshAgent* a : agents_)
        if (a->crowdIndex_ >= 0)
            largest = std::max(largest, crowd_->getAgent(a->crowdIndex_)->params.radius);
    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
        if (!ag || !ag->active) continue;
        const bool still = IsStill(*ag);
        constexpr unsigned char kSteering = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        if (!still && a->resting_) Wake(a);
        std::memcpy(a->stepStart_, ag->npos, sizeof a->stepStart_);
        if (still) {
            ag->params.updateFlags &= static_cast<unsigned char>(~kSteering);
            ag->params.collisionQueryRange = ag->params.radius + largest + kWakeMargin;
        } else {
            // The walls around a standing agent were gathered with its short reach: gather
            // them again now that it steers.
            if (!(ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)) ag->boundary.reset();
            ag->params.updateFlags |= kSteering;
            ag->params.collisionQueryRange = ag->params.radius * kQueryRangeInRadii;
        }
        // The corridor drifts from the shortest way only as far as steering pushes the
        // agent aside in a few steps: straightening it (a ray along the mesh) every few
        // steps keeps it as short, spread over the agents so each step does a share.
        if ((steps_ + static_cast<uint64_t>(a->crowdIndex_)) % kStraightenEvery == 0)
            ag->params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
        else
            ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }
    ++steps_;
}

void NavCrowd::WriteBack(NavMeshAgent* a, float seconds) {
    const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
    if (!ag || !ag->active) return;
    Transform& t = a->transform();
    const glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
    const glm::vec3 vel(ag->vel[0], ag->vel[1], ag->vel[2]);

    if (a->updateRotation_) {
        const float speedXZ = std::sqrt(vel.x * vel.x + vel.z * vel.z);
        if (speedXZ > 0.05f) {
            const glm::vec3 f = t.forward();
            const float cur = std::atan2(f.x, f.z);
            const float want = std::atan2(vel.x, vel.z);
            float delta = want - cur;
            while (delta > 3.14159265f) delta -= 6.2831853f;
            while (delta < -3.14159265f) delta += 6.2831853f;
            const float maxStep = glm::radians(a->angularSpeed_) * seconds;
            delta = std::clamp(delta, -maxStep, maxStep);
            t.SetRotation(glm::angleAxis(cur + delta, glm::vec3(0, 1, 0)));
        }
    }
    // A standing agent is written back where it already is: leaving its transform alone
    // keeps everything that follows the transform (its colliders above all) from redoing
    // its work for nothing.
    if (pos != a->writtenPosition_ || t.version() != a->writtenVersion_) {
        t.SetPosition(pos);
        a->writtenPosition_ = t.position();
        a->writtenVersion_ = t.version();
    }

    // Arrival: the crowd itself only slows down near the goal, so stopping is ours.
    if (a->hasDestination_ && !a->arrived_ && !a->isStopped_ && !a->pathPending()) {
        if (ag->ncorners == 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            dtVdist(ag->npos, ag->corridor.getTarget()) <= std::max(a->stoppingDistance_, 0.05f)) {
            a->arrived_ = true;
            const float* end = ag->corridor.getTarget();
            a->pathEnd_ = glm::vec3(end[0], end[1], end[2]);
            const float zero[3] = {0, 0, 0};
            crowd_->requestMoveVelocity(a->crowdIndex_, zero);
        } else if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            if (NavMeshAgent::CornersReach(*ag) <= std::max(a->stoppingDistance_, 0.05f)) {
                a->arrived_ = true;
                const float* end = &ag->cornerVerts[3 * (ag->ncorners - 1)];
                a->pathEnd_ = glm::vec3(end[0], end[1], end[2]);
                const float zero[3] = {0, 0, 0};
                crowd_->requestMoveVelocity(a->crowdIndex_, zero);
            }
        }
    }
}

}  // namespace tw
