#include "battle/sides/DefenseTeam.h"

#include "battle/sides/DefenseSide.h"

tw::Task<> DefenseTeam::Setup(DefenseSide* side, ProgressTeam* progressTeam, GatherArea*) {
    Team::Setup(side);
    _progressData = progressTeam;
    co_return;
}
void DefenseTeam::GatherTo(GatherArea* newArea) { SetTargetToArea(newArea); }
void DefenseTeam::SetTargetToArea(GatherArea* newArea) { _gatherArea = newArea; }
void DefenseTeam::OnLostAreaByOtherTeam(DefenseTeam*, GatherArea*) {}
void DefenseTeam::RetreatToHouse(House* house) { _house = house; }
void DefenseTeam::OnMemberGatherDone(Troop*) {}
void DefenseTeam::OnTroopReachedHouse(Troop*, House*) {}
tw::Task<> DefenseTeam::OnHouseRecoverDone(House*, GatherArea*, House::RecoverID, int) { co_return; }
void DefenseTeam::StartCastSkill(GatherArea*) {}
void DefenseTeam::StartCastItem(GatherArea*, House*) {}
std::vector<GatherArea*> DefenseTeam::GetSkillTargetableAreas() { return {}; }
std::pair<std::vector<GatherArea*>, std::vector<House*>> DefenseTeam::GetItemTargetableAreasHouses() {
    return {};
}
glm::vec3 DefenseTeam::FindLargestGroup() const { return glm::vec3(0.f); }
bool DefenseTeam::IsInline() const { return true; }
void DefenseTeam::OnTeamSelected(bool) {}
void DefenseTeam::DebugKillTroop() {}
void DefenseTeam::OnEndGame() { Team::OnEndGame(); }
tw::Color DefenseTeam::commanderColor() const { return tw::Color::White(); }
int DefenseTeam::TroopCount() const { return 0; }
