/*
 * Gives the attacker states their typed access to brain and host, and turns their rows into the
 * two parallel tables indexed by sub-state. Setup has to run before the range test, which reads
 * the host.
 */
#include "troops/fsm/AttackerState.h"

#include "engine/base/Time.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/BrainHost.h"
#include "util/GeoUtil.h"

namespace Battle::TroopFSM {

void AttackerState::Setup(Brain& brain, const Key& key) {
    // A brain of another type makes the cast yield null, and the host then stays null too. Both
    // are set before State::Setup, so whatever that calls can already use them.
    _attackerBrain = dynamic_cast<AttackerBrain*>(&brain);
    _host = _attackerBrain ? &_attackerBrain->host() : nullptr;
    State::Setup(brain, key);
}

void AttackerState::SetTables(EState state, std::initializer_list<Row> rows) {
    _eState = state;
    _subStateToAnims.clear();
    _attackerSubStateToMoveMethods.clear();
    for (const Row& row : rows) {
        _subStateToAnims.push_back(row.anim);
        _attackerSubStateToMoveMethods.push_back({row.onLand, row.onBoat});
    }
}

double AttackerState::Now() {
    return tw::Time::time();
}

bool AttackerState::InAttackRange(const Troop* target, bool strict) const {
    const int c = Orvel::Util::GeoUtil::DistanceCompare(
        _troop->Position(), _host->TargetPosition(target), _host->RangeAttack());
    return strict ? c < 0 : c <= 0;
}

void AttackerState::FaceTowards(glm::vec3 point) {
    _troop->RequestRotationTo(point - _troop->Position(), key());
}

}  // namespace Battle::TroopFSM
