#include "troops/Defender.h"

#include "battle/sides/DefenseTeam.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/ComponentRegistry.h"

void Defender::Setup(DefenseTeam* team, DefenderID classID) { SetupDefender(team, classID, nullptr); }
void Defender::SetupDefender(DefenseTeam* team, DefenderID defenderID, const TroopStatConfig* stat) {
    _defenderID = defenderID;
    SetupTroop(team, stat);
}
DefenseTeam* Defender::defenseTeam() const { return static_cast<DefenseTeam*>(_team); }
void Defender::OnEnterHouse(House*) { _inHouse = true; }
void Defender::OnLeaveHouse() { _inHouse = false; }
void Defender::GetKilledByHouseDestroyed() { Kill(DeathCause::House); }
std::string Defender::KindName() const { return tw::EnumName(_defenderID); }

TW_COMPONENT(Defender)
