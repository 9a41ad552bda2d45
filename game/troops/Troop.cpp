#include "troops/Troop.h"

#include "battle/sides/Team.h"
#include "engine/core/Archive.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

glm::vec3 Troop::Position() const { return transform().position(); }
void Troop::Serialize(tw::Archive& ar) { ar.Field("_collider", _collider); }
void Troop::SetupTroop(::Team* team, const TroopStatConfig* stat) {
    _team = team;
    _side = team ? team->side() : nullptr;
    _stat = stat;
    _alive = true;
    if (team) team->OnTroopBorn(this);
}
void Troop::OnAttacked(glm::vec3, float damage) {
    if (!_alive) return;
    _remainHealth -= damage;
    if (_remainHealth <= 0.f) OnStartDie(DeathCause::Hit);
}
void Troop::CommandWarpToPosition(glm::vec3 position) { transform().SetPosition(position); }
void Troop::CommandWarpToRotation(glm::vec3) {}
void Troop::OnSelectedByTap(bool, const std::shared_ptr<tw::Material>&) {}
void Troop::Kill(DeathCause cause) {
    if (_alive) OnStartDie(cause);
}
void Troop::OnStartDie(DeathCause) {
    _alive = false;
    if (_team) _team->OnTroopDie(this);
}
