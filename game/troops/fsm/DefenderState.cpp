/*
 * These helpers let the concrete states query stats and request turns without repeating null
 * checks. Values come from the defender behind the typed brain pointer, which Setup must fill
 * first; without a defender the ranges are 0. Turn requests pass through TurnTo, which sends them
 * with the state's own key.
 */
#include "troops/fsm/DefenderState.h"

#include "battle/sides/DefenseTeam.h"
#include "config/TroopStatConfig.h"
#include "progress/ProgressTeam.h"
#include "troops/Attacker.h"
#include "troops/Defender.h"
#include "troops/fsm/BrainHost.h"
#include "troops/fsm/DefenderBrain.h"
#include "util/GeoUtil.h"

namespace Battle::TroopFSM {

void DefenderState::Setup(Brain& brain, const Key& key) {
    // The cast is unchecked, so the brain must really be a DefenderBrain. It is stored before the
    // base setup so that anything run from there can already reach the defender.
    _defenderBrain = static_cast<DefenderBrain*>(&brain);
    State::Setup(brain, key);
}

Defender* DefenderState::defender() const {
    return _defenderBrain ? _defenderBrain->defender() : nullptr;
}

float DefenderState::rangeAttack() const {
    const Defender* d = defender();
    return d ? d->RealtimeStat().rangeAttack() : 0.f;
}

float DefenderState::rangeChase() const {
    const Defender* d = defender();
    return d ? d->RealtimeStat().rangeChase() : 0.f;
}

float DefenderState::rangeSight() const {
    const Defender* d = defender();
    return d ? d->RealtimeStat().rangeSight() : 0.f;
}

float DefenderState::attackDelay() const {
    if (!_stat) return 0.f;
    const Defender* d = defender();
    const DefenseTeam* team = d ? d->defenseTeam() : nullptr;
    // A team without progress data counts as Militia.
    const DefenderID teamClass = team && team->progressData() ? team->progressData()->classID()
                                                              : DefenderID::Militia;
    return _stat->AttackDelay(d && d->IsCommander(), teamClass);
}

bool DefenderState::InRange(const Attacker* target, float range, bool strictly) const {
    if (!target || !target->IsAlive() || !_troop) return false;
    const int c = Orvel::Util::GeoUtil::DistanceCompare(_troop->Position(), target->Position(), range);
    // Only the edge differs: at distance 3 with range 3, the strict test fails and the other
    // passes.
    return strictly ? c < 0 : c <= 0;
}

void DefenderState::TurnToward(glm::vec3 point) {
    if (_troop) TurnTo(point - _troop->Position());
}

void DefenderState::TurnTo(glm::vec3 direction) {
    // Dropping the height keeps the troop upright. What remains may be almost zero, as for a point
    // straight overhead, and gives no heading, so the request is skipped.
    direction.y = 0.f;
    if (glm::dot(direction, direction) < 1e-8f || !_troop || !_troopKey) return;
    _troop->RequestRotationTo(direction, *_troopKey);
}

}  // namespace Battle::TroopFSM
