// Drives one troop's navigation agent: destinations, following a moving target, stop
// range, slope-dependent speed, stuck detection, turning on command and walking
// backwards. Owned by the troop, which calls OnUpdate every frame; every mutating call
// carries the troop's key and is ignored for any other.
#pragma once

#include "config/Key.h"
#include "engine/nav/NavMesh.h"
#include "engine/tween/Tween.h"
#include "troops/MoveOwner.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tw {
class NavMeshAgent;
class Transform;
}  // namespace tw

class AgentHandler {
public:
    enum class State : int32_t { Idle = 0, Position = 1, Target = 2 };

    void Setup(MoveOwner* troop, tw::NavMeshAgent* agent, const Key& troopKey);

    void MoveToPosition(const Key& key, glm::vec3 position, float stopRange);
    // The target must outlive the movement (or the movement must be stopped first).
    void MoveToTarget(const Key& key, const tw::Transform* target, float stopRange);
    void Stop(const Key& key);
    void SetAgentActive(const Key& key, bool isOn);
    void SetMoveBackward(const Key& key, bool isBackwarding, float backwardSpeed);
    void SetForward(glm::vec3 direction, const Key& key);
    void WarpToPosition(const Key& key, glm::vec3 position);
    void WarpToRotation(const Key& key, glm::vec3 forward);

    // allowHeavyTask: this frame the throttle lets the troop re-plan and check for being
    // stuck.
    void OnUpdate(bool allowHeavyTask);

    static bool IsApproximatePosition(glm::vec3 a, glm::vec3 b);

    bool isMoving() const { return _state != State::Idle; }
    State state() const { return _state; }
    float defaultStopRange() const { return _defaultStopRange; }
    float speed() const { return _speed; }
    float upSpeed() const { return _upSpeed; }
    float downSpeed() const { return _downSpeed; }
    float targetSpeed() const { return _targetSpeed; }
    bool isStucking() const { return _isStucking; }
    bool isBackwarding() const { return _isBackwarding; }
    bool rotatingOnCommand() const { return _rotatingOnCommand; }
    glm::vec3 velocity() const;
    tw::NavMeshPath path() const;

    MoveEvent onReachDestination;

    // Scripted run along straight segments at an even speed on game time (the time scale
    // slows it like everything else in the fight). onWaypoint(i) is told whenever the run
    // heads for path[i], the first time at its start.
    static float PathLength(glm::vec3 from, const std::vector<glm::vec3>& path);
    static tw::Tween StartManualPath(tw::Transform& transform, const std::vector<glm::vec3>& path,
                                     float speed, std::function<void(size_t)> onWaypoint,
                                     std::function<void()> onDone);

private:
    void StartMove();
    void StopMove();
    glm::vec3 OwnerPosition() const;
    void ApplySpeed(float speed);

    MoveOwner* _troop = nullptr;
    std::optional<Key> _troopKey;
    float _defaultStopRange = 0.f;
    bool _setupOnce = false;
    tw::NavMeshAgent* _agent = nullptr;
    float _speed = 0.f;
    float _upSpeed = 0.f;
    float _downSpeed = 0.f;
    float _targetSpeed = 0.f;
    float _yDistanceConsiderSlope = 0.5f;
    bool _rotatingOnCommand = false;
    glm::quat _targetRotation{1.f, 0.f, 0.f, 0.f};
    bool _isStucking = false;
    glm::vec3 _stuckCheckLastPosition{0.f};
    static constexpr float _stuckCheckPositionThreshold = 0.01f;
    double _stuckCheckLastTimeInThatPosition = 0.0;
    static constexpr float _stuckTimeThreshold = 3.f;
    const tw::Transform* _target = nullptr;
    bool _isBackwarding = false;
    State _state = State::Idle;

    bool KeyOk(const Key& key) const { return _troopKey && *_troopKey == key; }
};
