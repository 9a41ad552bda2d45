// An agent that walks its object over the current navigation mesh. All agents share one
// crowd that steers them around each other; it updates once per frame on scaled game
// time (a time scale of 0 freezes agents). The agent writes its object's position (on
// the mesh surface) and, with updateRotation, turns it toward its motion at
// angularSpeed. Disabling the component takes the agent out of the crowd (a physics body
// may then move the object); enabling it places the agent at the mesh point nearest to
// where the object is.
#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

struct dtCrowdAgent;

namespace tw {

class NavCrowd;

class NavMeshAgent : public Component {
public:
    ~NavMeshAgent() override;
    float speed() const { return speed_; }  // metres per second
    void SetSpeed(float metresPerSecond);
    float angularSpeed() const { return angularSpeed_; }  // degrees per second
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float acceleration() const { return acceleration_; }  // metres per second squared
    void SetAcceleration(float a);
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float metres) { stoppingDistance_ = metres < 0.f ? 0.f : metres; }
    float radius() const { return radius_; }
    void SetRadius(float metres);
    float height() const { return height_; }
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool on) { updateRotation_ = on; }

    // Starts moving toward the mesh point nearest to target. False (nothing changes)
    // when the agent is off the mesh or no mesh point is near the target.
    bool SetDestination(const glm::vec3& target);
    glm::vec3 destination() const { return destination_; }
    bool hasPath() const { return hasDestination_; }
    // A stopped agent brakes and holds; its path is kept for when it resumes.
    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped);
    // Forgets the destination and brakes.
    void ResetPath();
    // Both of the above.
    void Stop() {
        SetIsStopped(true);
        ResetPath();
    }
    // Moves the agent (and its object) to the mesh point nearest to position, dropping the
    // path. False when no mesh point is near.
    bool Warp(const glm::vec3& position);

    bool isOnNavMesh() const;
    // A path for the current destination is still being searched.
    bool pathPending() const;
    // Along the path from the agent to its end; infinity while the path is pending,
    // 0 without a destination.
    float remainingDistance() const;
    // remainingDistance() <= distance, without working out the whole path when the
    // first corners already lead farther than that.
    bool RemainingDistanceAtMost(float distance) const;
    // The next corner of the path, where the agent steers to now (GetPath's second corner);
    // false when the path has none (no destination, or pending).
    bool SteeringTarget(glm::vec3& corner) const;
    // The whole current path from the agent to its end. While it walks, the corner it
    // turned at in the frame's step may still be the first one, a step behind it.
    void GetPath(NavMeshPath& path) const;
    glm::vec3 velocity() const;
    // True once the agent came within the stopping distance of its destination.
    bool arrived() const { return arrived_; }

    void Serialize(Archive& ar) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavCrowd;
    float speed_ = 3.5f;
    float angularSpeed_ = 120.f;
    float acceleration_ = 8.f;
    float stoppingDistance_ = 0.f;
    float radius_ = 0.5f;
    float height_ = 2.f;
    bool updateRotation_ = true;

    int crowdIndex_ = -1;
    glm::vec3 destination_{0.f};
    bool hasDestination_ = false;
    bool isStopped_ = false;
    bool arrived_ = false;
    glm::vec3 pathEnd_{0.f};  // where the path ended on arrival
    glm::vec3 writtenPosition_{0.f};
    uint64_t writtenVersion_ = ~0ull;
    // Resting (see NavCrowd::RestSettledAgents): left out of the crowd's steps.
    bool resting_ = false;
    bool moved_ = false;      // it moved in the last step, or means to
    bool nearMover_ = false;  // something that moved came within touching reach and a margin
    int settledSteps_ = 0;
    float stepStart_[3] = {0, 0, 0};  // where the last step found it

    // The last straight path along the corridor, with what it was worked out from. Troops
    // ask for the path and the distance left several times a frame; it only changes when
    // the agent moves, its corridor changes or the mesh is replaced.
    struct StraightPath {
        bool valid = false;
        bool failed = false;
        uint64_t meshGeneration = 0;
        float from[3] = {0, 0, 0};
        float target[3] = {0, 0, 0};
        std::vector<unsigned int> polys;
        std::vector<glm::vec3> corners;
        float length = 0.f;
    };
    // Null when Detour could not straighten the corridor.
    const StraightPath* StraightPathOf(const dtCrowdAgent& agent) const;
    // Whether the crowd's steering corners of this step are the start of the agent's path.
    static bool SteersAlongPath(const dtCrowdAgent& agent);
    // The way from the agent through the crowd's steering corners.
    static float CornersReach(const dtCrowdAgent& agent);
    mutable StraightPath straight_;
};

}  // namespace tw
