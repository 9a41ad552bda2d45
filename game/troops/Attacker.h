// A raider of an attack team: rides its boat to the beach, then goes for the houses.
#pragma once

#include "config/Identifiers.h"
#include "troops/Troop.h"

#include <glm/glm.hpp>

class AttackTeam;
namespace tw {
class Transform;
}

class Attacker : public Troop {
public:
    // Joins the team and sits at the boat seat.
    void Setup(AttackTeam* team, AttackerID attackerID, tw::Transform* boatAnchor);
    AttackerID attackerID() const { return _attackerID; }
    AttackTeam* attackTeam() const;
    std::string KindName() const override;
    const TroopConfig* KindConfig() const override;

private:
    AttackerID _attackerID = AttackerID::Militia;
};
