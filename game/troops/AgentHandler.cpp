/*
 * Each move request checks the key, stops any running move, sets the new state and stopping
 * distance, and hands the destination to the navigation agent. OnUpdate then drives the move: it
 * detects arrival, re-plans a chase, picks a speed from the slope, watches for a stuck troop and,
 * while idle, turns the troop towards a commanded heading. The state field ties these together,
 * since everything but the turning needs it to differ from Idle. Setup must come first, because
 * until it stores a key every keyed call is ignored. The manual path functions at the end are
 * static and use neither agent nor state.
 */
#include "troops/AgentHandler.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/TransformTweens.h"
#include "util/GeoUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

float Draw(glm::vec2 range) {
    return tw::Random::Range(range.x, range.y);
}

}  // namespace

// Runs again on each reuse of the object: the block under the flag happens only the first time,
// the resets below it every time. Listeners on onReachDestination are not touched here, so whoever
// subscribes must remove its own.
void AgentHandler::Setup(MoveOwner* troop, tw::NavMeshAgent* agent, const Key& troopKey) {
    _troop = troop;
    _agent = agent;
    _troopKey = troopKey;
    if (!_setupOnce) {
        // Speeds are drawn once per object so a pooled troop keeps its gait when it comes
        // back; the template's stopping distance is read before any request changes it.
        _setupOnce = true;
        _defaultStopRange = _agent->stoppingDistance();
        const MoveTuning tuning = _troop->MoverTuning();
        _speed = Draw(tuning.speedRange);
        _upSpeed = Draw(tuning.upSpeedRange);
        _downSpeed = Draw(tuning.downSpeedRange);
        _agent->SetSpeed(_speed);
        _agent->SetAngularSpeed(Draw(tuning.angularSpeedRange));
        _agent->SetAcceleration(tuning.acceleration);
    }
    _state = State::Idle;
    _rotatingOnCommand = false;
    _isBackwarding = false;
    _target = nullptr;
    _agent->SetUpdateRotation(true);
}

void AgentHandler::MoveToPosition(const Key& key, glm::vec3 position, float stopRange) {
    if (!KeyOk(key)) return;
    // Must come before the new state is stored, because StopMove sets the state back to Idle and
    // clears the target.
    if (isMoving()) StopMove();
    _state = State::Position;
    // A stop range of exactly 0 means the agent's original stopping distance. MoveToTarget has no
    // such rule and passes 0 on as it is.
    _agent->SetStoppingDistance(stopRange == 0.f ? _defaultStopRange : stopRange);
    _agent->SetDestination(position);
    StartMove();
}

void AgentHandler::MoveToTarget(const Key& key, const tw::Transform* target, float stopRange) {
    if (!KeyOk(key) || !target) return;
    if (isMoving()) StopMove();
    _target = target;
    _state = State::Target;
    _agent->SetStoppingDistance(stopRange);
    _agent->SetDestination(target->position());
    StartMove();
}

void AgentHandler::Stop(const Key& key) {
    if (!KeyOk(key)) return;
    if (isMoving()) StopMove();
}

void AgentHandler::SetAgentActive(const Key& key, bool isOn) {
    if (!KeyOk(key)) return;
    if (_agent->enabled() != isOn) _agent->SetEnabled(isOn);
}

// While backwarding is on, the agent no longer turns the troop into its path, and OnUpdate skips
// the slope speeds so that backwardSpeed is not overwritten. Switching it off restores the level
// speed; a slope is taken into account again on the next update.
void AgentHandler::SetMoveBackward(const Key& key, bool isBackwarding, float backwardSpeed) {
    if (!KeyOk(key)) return;
    _isBackwarding = isBackwarding;
    _agent->SetUpdateRotation(!isBackwarding);
    ApplySpeed(isBackwarding ? backwardSpeed : _speed);
}

// Only stores the wanted heading; OnUpdate does the turning, and only while the state is Idle, so
// a command given during a move waits until the move ends. A near-zero direction changes nothing.
// Height is dropped: (3, 5, 4) flattens to (3, 0, 4), length 5, and gives the heading (0.6, 0,
// 0.8).
void AgentHandler::SetForward(glm::vec3 direction, const Key& key) {
    if (!KeyOk(key)) return;
    if (glm::dot(direction, direction) < 1e-10f) return;
    glm::vec3 flat{direction.x, 0.f, direction.z};
    const float len = glm::length(flat);
    flat = len <= 1e-5f ? glm::vec3(0.f) : flat / len;
    // Straight up or down has no heading to look along: the identity, as a zero look gives.
    _targetRotation =
        len <= 1e-5f ? glm::quat(1.f, 0.f, 0.f, 0.f) : tw::LookRotation(flat, {0.f, 1.f, 0.f});
    _rotatingOnCommand = true;
}

void AgentHandler::WarpToPosition(const Key& key, glm::vec3 position) {
    if (!KeyOk(key)) return;
    _agent->Warp(position);
}

void AgentHandler::WarpToRotation(const Key& key, glm::vec3 forward) {
    if (!KeyOk(key)) return;
    SetForward(forward, key);
    if (_rotatingOnCommand) _troop->MoverTransform().SetRotation(_targetRotation);
}

void AgentHandler::OnUpdate(bool allowHeavyTask) {
    if (!_agent) return;
    // Arrival and slope are not judged while a path is still being computed. The stuck check
    // further down asks the agent again, because a SetDestination in between may have started new
    // planning.
    const bool planning = _agent->pathPending();
    if (_state != State::Idle && _agent->isOnNavMesh() && !planning) {
        if (_state == State::Position) {
            // Arrival at a point is measured along the remaining path, whereas a chase compares
            // the positions of troop and target.
            if (_agent->RemainingDistanceAtMost(_agent->stoppingDistance())) {
                // The move is ended before listeners are told, so a listener may start the next
                // move from inside the event without having it cancelled here.
                StopMove();
                onReachDestination.Invoke();
            }
        } else if (_state == State::Target) {
            const glm::vec3 goal = _target->position();
            if (Orvel::Util::GeoUtil::DistanceCompare(OwnerPosition(), goal,
                                                      _agent->stoppingDistance()) <= 0) {
                StopMove();
                onReachDestination.Invoke();
            } else if (allowHeavyTask) {
                // Re-planning is the expensive part; between allowed frames the agent keeps
                // walking the path it has.
                _agent->SetDestination(goal);
            }
        }
        // The slope of the path's first leg, from the agent to its next corner.
        glm::vec3 next;
        // The state is read again because the arrival branches above may have ended the move, or a
        // listener may have begun another.
        if (_state != State::Idle && !_isBackwarding && _agent->SteeringTarget(next)) {
            // With the threshold of 0.5, a next corner at height 2.0 seen from 1.2 gives a rise of
            // 0.8 and the uphill speed; a rise of -0.8 gives the downhill speed. Exactly 0.5
            // either way still counts as level.
            const float rise = next.y - _agent->transform().position().y;
            float chosen = _speed;
            if (-rise > _yDistanceConsiderSlope)
                chosen = _downSpeed;
            else if (rise > _yDistanceConsiderSlope)
                chosen = _upSpeed;
            _targetSpeed = chosen;
            ApplySpeed(chosen);
        }
    }

    if (allowHeavyTask && !_isStucking && _state != State::Idle && !_agent->pathPending()) {
        const glm::vec3 here = OwnerPosition();
        const glm::vec3 moved = here - _stuckCheckLastPosition;
        // The threshold is a squared distance, so 0.01 means 0.1 units. The reference point moves
        // only once that distance is exceeded, so a slow troop that creeps 0.04 per check still
        // counts as moving after a few checks.
        if (glm::dot(moved, moved) < _stuckCheckPositionThreshold) {
            if (tw::Time::time() - _stuckCheckLastTimeInThatPosition >= _stuckTimeThreshold) {
                tw::Log("Troop {0} got stuck", _troop->MoverName());
                // Setting the flag stops further checks, so the log line appears once per move;
                // StartMove clears it. The move itself goes on.
                _isStucking = true;
            }
        } else {
            _stuckCheckLastPosition = here;
            _stuckCheckLastTimeInThatPosition = tw::Time::time();
        }
    }

    if (_rotatingOnCommand && _state == State::Idle) {
        tw::Transform& t = _troop->MoverTransform();
        const glm::quat now = t.rotation();
        // The absolute value is needed because a quaternion and its negative describe the same
        // rotation.
        if (std::abs(glm::dot(now, _targetRotation)) > 0.999999f) {
            _rotatingOnCommand = false;
        } else {
            const float maxDegrees = _agent->angularSpeed() * tw::Time::deltaTime();
            // Rounding can push the dot product slightly above 1, where acos would return NaN.
            const float cosHalf = std::min(1.f, std::abs(glm::dot(now, _targetRotation)));
            const float angle = glm::degrees(2.f * std::acos(cosHalf));
            // Turns at the agent's angular speed: at 120 degrees per second and a frame of 0.05 s,
            // 6 degrees are allowed, so a remaining angle of 90 gives a step of 6 / 90, about
            // 0.067. An angle within the allowance is finished in one step.
            const float step = angle <= maxDegrees ? 1.f : maxDegrees / angle;
            t.SetRotation(glm::normalize(glm::slerp(now, _targetRotation, step)));
        }
    }
}

// Compares squared distances, so positions less than 0.1 units apart count as the same.
bool AgentHandler::IsApproximatePosition(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 0.01f;
}

glm::vec3 AgentHandler::velocity() const {
    return _agent ? _agent->velocity() : glm::vec3(0.f);
}

tw::NavMeshPath AgentHandler::path() const {
    tw::NavMeshPath p;
    if (_agent) _agent->GetPath(p);
    return p;
}

void AgentHandler::StartMove() {
    _agent->SetIsStopped(false);
    _isStucking = false;
    _stuckCheckLastPosition = OwnerPosition();
    _stuckCheckLastTimeInThatPosition = tw::Time::time();
}

void AgentHandler::StopMove() {
    // The state becomes Idle even when the agent is off the mesh; only the agent calls below are
    // skipped then.
    _state = State::Idle;
    _target = nullptr;
    if (!_agent->isOnNavMesh()) {
        tw::LogError("StopMove error. Agent {0} not on NavMesh", _troop->MoverName());
        return;
    }
    _agent->ResetPath();
    _agent->SetIsStopped(true);
}

glm::vec3 AgentHandler::OwnerPosition() const {
    return _troop->MoverTransform().position();
}

void AgentHandler::ApplySpeed(float speed) {
    if (_agent->speed() != speed) _agent->SetSpeed(speed);
}

// Includes the leg from the start to the first point: from the origin through (3, 0, 0) to (3, 0,
// 4) is 3 + 4 = 7.
float AgentHandler::PathLength(glm::vec3 from, const std::vector<glm::vec3>& path) {
    if (path.empty()) return 0.f;
    float length = glm::distance(from, path[0]);
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    return length;
}

tw::Tween AgentHandler::StartManualPath(tw::Transform& transform,
                                        const std::vector<glm::vec3>& path, float speed,
                                        std::function<void(size_t)> onWaypoint,
                                        std::function<void()> onDone) {
    const glm::vec3 from = transform.position();
    const float length = PathLength(from, path);
    // A path of length 7 at speed 2 takes 3.5 seconds. A speed of zero or less gives duration 0,
    // which the update callback treats as the whole run done.
    const float duration = speed > 0.f ? length / speed : 0.f;
    // Distance along the run at which each waypoint is reached, to tell which one the
    // run heads for from the tween's elapsed time.
    auto reachedAt = std::make_shared<std::vector<float>>();
    float sum = 0.f;
    glm::vec3 prev = from;
    for (const glm::vec3& p : path) {
        sum += glm::distance(prev, p);
        reachedAt->push_back(sum);
        prev = p;
    }
    // Shared, because the lambda below is copied into the tween's callback and every copy must see
    // the same last reported index. The -1 matches no waypoint, so the first report always gets
    // through.
    auto heading = std::make_shared<long>(-1);
    tw::Tween tween = tw::DoPath(transform, path, duration, tw::PathType::Linear);
    tween.SetEase(tw::Ease::Linear);
    auto report = [reachedAt, heading, onWaypoint](float travelled) {
        if (!onWaypoint) return;
        size_t i = 0;
        while (i + 1 < reachedAt->size() && (*reachedAt)[i] <= travelled) ++i;
        // Reports changes only. With waypoints at distances 3 and 7, index 0 holds below 3 and
        // index 1 from 3 on; the last index is kept to the end. A frame that passes several
        // waypoints reports only the one now ahead.
        if (static_cast<long>(i) != *heading) {
            *heading = static_cast<long>(i);
            onWaypoint(i);
        }
    };
    // Calls onWaypoint before this function returns, so the caller does not hold the tween yet. If
    // the first point is the start position itself and more follow, the first index reported is 1
    // or later.
    if (!path.empty()) report(0.f);
    // Weak: the tween owns this callback, a strong handle would keep it alive for ever.
    std::weak_ptr<tw::detail::TweenCore> self = tween.core();
    tween.OnUpdate([report, self, length, duration]() {
        auto core = self.lock();
        if (!core) return;
        const float frac = duration > 0.f ? std::min(1.f, core->position / duration) : 1.f;
        report(frac * length);
    });
    if (onDone) tween.OnComplete(std::move(onDone));
    return tween;
}
