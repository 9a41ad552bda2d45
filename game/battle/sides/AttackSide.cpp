#include "battle/sides/AttackSide.h"

tw::Task<> AttackSide::PrepareBattle(::Battlefield* bf, ::Island* island) {
    Side::PrepareBattle(bf, island, SideID::Attack);
    co_return;
}
void AttackSide::StartBattle() {}
tw::Task<> AttackSide::StartWaves() {
    _doneSpawn = true;
    co_return;
}
BoatID AttackSide::NumberTroopToBoatID(int) { return BoatID::Small; }
void AttackSide::OnAllTeamDie() {}
void AttackSide::OnEndGame() { Side::OnEndGame(); }
tw::Task<> AttackSide::ClearBattle() { co_return; }
