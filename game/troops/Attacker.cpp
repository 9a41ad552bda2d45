#include "troops/Attacker.h"

#include "battle/sides/AttackTeam.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/ComponentRegistry.h"

void Attacker::Setup(AttackTeam* team, AttackerID attackerID, tw::Transform*) {
    _attackerID = attackerID;
    SetupTroop(team, nullptr);
}
AttackTeam* Attacker::attackTeam() const { return static_cast<AttackTeam*>(_team); }
std::string Attacker::KindName() const { return tw::EnumName(_attackerID); }

TW_COMPONENT(Attacker)
