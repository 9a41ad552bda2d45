#include "troops/RigidbodyHandler.h"

#include "engine/base/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/nav/NavMesh.h"
#include "util/NavMeshUtil.h"

#include <cmath>

void RigidbodyHandler::Setup(MoveOwner* troop, tw::Rigidbody* rigidbody, const Key& troopKey) {
    _troop = troop;
    _rigidbody = rigidbody;
    _troopKey = troopKey;
    if (!_setupOnce) {
        _setupOnce = true;
        _seaLevel = _troop->MoverSeaLevel();
        // Heavier troops settle sooner: the threshold grows with the mass.
        _rigidbody->SetSleepThreshold(_rigidbody->mass() * 0.5f * 0.5f * 0.5f);
    }
    _isSimulating = false;
    _onBoat = false;
    _onBoatBudge = false;
}

void RigidbodyHandler::TakeForce(const Key& key, glm::vec3 sourcePosition, float force,
                                 float extraAlpha) {
    if (!_troopKey || *_troopKey != key) return;
    _isSimulating = true;
    _onBoatBudge = false;
    _restSeconds = 0.f;
    _onBoat = _troop->MoverOnBoat();
    const glm::vec3 impulse =
        PushImpulse(_troop->MoverTransform().position(), sourcePosition, force, extraAlpha);
    _rigidbody->WakeUp();
    _rigidbody->AddForce(impulse, tw::ForceMode::Impulse);
}

glm::vec3 RigidbodyHandler::PushImpulse(glm::vec3 troopPosition, glm::vec3 sourcePosition,
                                        float force, float extraAlpha) {
    const glm::vec3 d{troopPosition.x - sourcePosition.x, 0.f, troopPosition.z - sourcePosition.z};
    const float v = extraAlpha == 0.f ? 0.f : glm::length(d) * std::tan(glm::radians(extraAlpha));
    const glm::vec3 dir{d.x, v, d.z};
    const float len = glm::length(dir);
    if (len < 1e-5f) return glm::vec3(0.f);
    return dir / len * force;
}

void RigidbodyHandler::SetRigidbodyActive(const Key& key, bool isActive) {
    if (!_troopKey || *_troopKey != key) return;
    if (_rigidbody->isKinematic() != !isActive) _rigidbody->SetKinematic(!isActive);
}

void RigidbodyHandler::OnUpdate(bool /*allowHeavyTask*/) {
    if (!_isSimulating) return;
    const glm::vec3 at = _rigidbody->position();
    if (at.y < _seaLevel - 2.f) {
        EndPush();
        _troop->PlaySeaSplash({at.x, _seaLevel, at.z});
        return;
    }
    if (_rigidbody->IsSleeping() || RestsOnItsOwn()) {
        EndPush();
        return;
    }
    if (_onBoat) {
        // A boat rocks and carries the body along, so it may never fall asleep there: a
        // troop that has been set moving and slows down again counts as stopped.
        const glm::vec3 vel = _rigidbody->velocity();
        const float speed2 = glm::dot(vel, vel);
        if (speed2 > 0.1f) _onBoatBudge = true;
        if (_onBoatBudge && speed2 < 0.25f) EndPush();
    }
}

bool RigidbodyHandler::DiesAtRest(glm::vec3 position, float seaLevel, float remainHealth,
                                  bool checkMesh) {
    if (position.y <= seaLevel - 2.f || remainHealth <= 0.f) return true;
    return checkMesh && !IsOnWalkableGround(position);
}

bool RigidbodyHandler::IsOnWalkableGround(glm::vec3 position) {
    tw::NavMeshHit hit;
    const float reach = std::sqrt(kOnMeshRadius * kOnMeshRadius + kOnMeshHeight * kOnMeshHeight);
    if (!tw::NavMesh::SamplePosition(position, reach, hit)) return false;
    const glm::vec2 across{hit.position.x - position.x, hit.position.z - position.z};
    return glm::dot(across, across) <= kOnMeshRadius * kOnMeshRadius &&
           std::abs(hit.position.y - position.y) <= kOnMeshHeight;
}

bool RigidbodyHandler::RestsOnItsOwn() {
    // The physics engine puts bodies to sleep by islands, and a kinematic body touching one
    // (a neighbour walking by its agent, a boat) keeps it awake however still it lies. The
    // body's own sleep test: both speeds below the one its threshold gives, for the rest
    // time the engine itself waits.
    const float sleepSpeed2 = 2.f * _rigidbody->sleepThreshold();
    const glm::vec3 v = _rigidbody->velocity();
    const glm::vec3 w = _rigidbody->angularVelocity();
    if (glm::dot(v, v) >= sleepSpeed2 || glm::dot(w, w) >= sleepSpeed2) {
        _restSeconds = 0.f;
        return false;
    }
    _restSeconds += tw::Time::deltaTime();
    return _restSeconds >= kRestSeconds;
}

void RigidbodyHandler::EndPush() {
    _isSimulating = false;
    _troop->OnRigidbodyStop();
    onRigidbodyStop.Invoke();
}
