#include "troops/Troop.h"

#include "config/TroopsConfig.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"

#include "battle/sides/Team.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "flow/BattleTrace.h"
#include "util/PoolHelper.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

const char* CauseName(Troop::DeathCause cause) {
    switch (cause) {
        case Troop::DeathCause::Hit:
            return "hit";
        case Troop::DeathCause::Sea:
            return "sea";
        case Troop::DeathCause::OffMesh:
            return "offmesh";
        case Troop::DeathCause::House:
            return "house";
    }
    return "hit";
}

}  // namespace

glm::vec3 Troop::Position() const {
    return transform().position();
}

void Troop::Serialize(tw::Archive& ar) {
    ar.Field("_collider", _collider);
    ar.Field("_animator", _animator);
}

void Troop::SetupTroop(::Team* team, const TroopStatConfig* stat) {
    _team = team;
    _side = team ? team->side() : nullptr;
    _stat = stat;
    if (!stat) tw::LogError("{0} has no statistics", gameObject().name());
    _totalHealth = stat ? stat->Health() : 1.f;
    _remainHealth = _totalHealth;
    _alive = true;
    _moving = false;
    _poolPending = false;
    if (!_collider) _collider = gameObject().GetComponentInChildren<tw::Collider>(true);
    _navMeshAgent = gameObject().GetComponent<tw::NavMeshAgent>();

    // A pooled object is set up again and again: the counter goes on the first name.
    if (_baseName.empty()) _baseName = gameObject().name();
    const int number = NextCounter();
    gameObject().SetName(fmt::format("{0}-{1}", _baseName, number));
    _traceName = fmt::format("{0}#{1}", KindName(), number);

    if (_animator) {
        // A reused troop starts its animation life anew, its old subscriptions dropped.
        const TroopConfig* kind = KindConfig();
        std::shared_ptr<const TroopAnimConfig> anims;
        if (kind && !kind->animation().empty()) anims = TroopAnimConfig::Load(kind->animation());
        _animator->Setup(this, anims);
        _animator->SetAnimation(AnimGroup::Idle);
    }

    if (team) team->OnTroopBorn(this);
    if (_collider) _collider->SetEnabled(true);
    if (BattleTrace::On())
        BattleTrace::Emit("troop_spawned", {{"troop", _traceName},
                                            {"kind", KindName()},
                                            {"team", team ? team->traceName() : std::string()}});
}

void Troop::OnAttacked(glm::vec3, float damage) {
    if (!_alive) return;
    const float taken = damage > 0.f ? damage : 0.f;
    _remainHealth = std::max(0.f, _remainHealth - taken);
    if (BattleTrace::On())
        BattleTrace::Emit("troop_hit",
                          {{"troop", _traceName}, {"damage", taken}, {"health", _remainHealth}});
    if (_remainHealth <= 0.f) OnStartDie(DeathCause::Hit);
}

void Troop::CommandWarpToPosition(glm::vec3 position) {
    _moving = false;
    if (_navMeshAgent && _navMeshAgent->isActiveAndEnabled() && _navMeshAgent->isOnNavMesh() &&
        _navMeshAgent->Warp(position))
        return;
    transform().SetPosition(position);
}

void Troop::CommandWarpToRotation(glm::vec3 forward) {
    const glm::vec3 flat(forward.x, 0.f, forward.z);
    if (glm::dot(flat, flat) < 1e-8f) return;
    transform().SetRotation(tw::LookRotation(glm::normalize(flat)));
}

void Troop::OnSelectedByTap(bool, const std::shared_ptr<tw::Material>&) {}

void Troop::Kill(DeathCause cause) {
    if (!_alive) return;
    _remainHealth = 0.f;
    OnStartDie(cause);
}

bool Troop::CommandMoveTo(glm::vec3 destination) {
    _moving = false;
    if (!_navMeshAgent || !_navMeshAgent->isActiveAndEnabled() || !_navMeshAgent->isOnNavMesh())
        return false;
    if (!_navMeshAgent->SetDestination(destination)) return false;
    _navMeshAgent->SetIsStopped(false);
    _moving = true;
    if (_animator) _animator->SetAnimation(AnimGroup::Run);
    return true;
}

void Troop::Update() {
    if (_alive && _moving && _navMeshAgent && _navMeshAgent->arrived()) {
        _moving = false;
        if (_animator) _animator->SetAnimation(AnimGroup::Idle);
        OnMoveArrived();
    }
}

void Troop::LateUpdate() {
    if (!_poolPending) return;
    _poolPending = false;
    Orvel::Util::PoolHelper::TryPool(&gameObject());
}

void Troop::OnStartDie(DeathCause cause) {
    _alive = false;
    _moving = false;
    if (BattleTrace::On())
        BattleTrace::Emit("troop_died", {{"troop", _traceName},
                                         {"kind", KindName()},
                                         {"team", _team ? _team->traceName() : std::string()},
                                         {"cause", CauseName(cause)}});
    if (_collider) _collider->SetEnabled(false);
    if (_navMeshAgent && _navMeshAgent->isActiveAndEnabled()) _navMeshAgent->Stop();
    _poolPending = true;
    if (_team) _team->OnTroopDie(this);
}
