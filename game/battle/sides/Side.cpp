#include "battle/sides/Side.h"

#include "battle/sides/Team.h"

#include <algorithm>

Side::~Side() = default;

void Side::PrepareBattle(::Battlefield* bf, ::Island* island, SideID sideId) {
    battlefield = bf;
    _island = island;
    _sideID = sideId;
    _troops.clear();
}
void Side::OnUpdate() {
    for (Team* team : teams) team->OnUpdate();
}
void Side::OnTroopBorn(Troop* troop) { _troops.push_back(troop); }
void Side::OnTroopDie(Troop* troop) { std::erase(_troops, troop); }
void Side::OnTeamDie(Team* team) {
    std::erase(teams, team);
    if (teams.empty()) OnAllTeamDie();
}
void Side::OnEndGame() {
    for (Team* team : teams) team->OnEndGame();
}
Team* Side::AddTeam(std::unique_ptr<Team> team) {
    Team* raw = team.get();
    _ownedTeams.push_back(std::move(team));
    teams.push_back(raw);
    return raw;
}
