#include "battle/sides/DefenseSide.h"

tw::Task<> DefenseSide::PrepareBattle(::Battlefield* bf, ::Island* island) {
    Side::PrepareBattle(bf, island, SideID::Defense);
    co_return;
}
tw::Task<> DefenseSide::Deploy(std::vector<ProgressTeam*> progressTeams) {
    _progressTeams = std::move(progressTeams);
    co_return;
}
void DefenseSide::OnAllTeamDie() {}
tw::Task<> DefenseSide::ClearBattle() { co_return; }
DefenseTeam* DefenseSide::GetNearestInlineTeam(glm::vec3, DefenderID) const { return nullptr; }
bool DefenseSide::IsThisTeamSurvive(int) const { return false; }
