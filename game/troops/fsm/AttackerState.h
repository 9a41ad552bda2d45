// What the six attacker states share: the typed brain, the raider behind it and the
// way their tables are written (one row per sub-state: animation, move method on land,
// move method on a boat).
#pragma once

#include "troops/fsm/State.h"

#include <glm/glm.hpp>

#include <initializer_list>

class Troop;

namespace Battle::TroopFSM {

class AttackerBrain;
class AttackerHost;

class AttackerState : public State {
public:
    struct Row {
        AnimGroup anim;
        MoveMethod onLand;
        MoveMethod onBoat;
    };

    void Setup(Brain& brain, const Key& key) override;

protected:
    void SetTables(EState state, std::initializer_list<Row> rows);
    const Key& key() const { return *_troopKey; }
    static double Now();
    // Within the attack range of the troop (at most; strictly when strict).
    bool InAttackRange(const Troop* target, bool strict) const;
    void FaceTowards(glm::vec3 point);

    AttackerBrain* _attackerBrain = nullptr;
    AttackerHost* _host = nullptr;
};

}  // namespace Battle::TroopFSM
