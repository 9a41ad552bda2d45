/*
 * Keeps the side's lists in step with births and deaths and hands frame updates and the end of
 * battle down to its teams. Each change to the troop list is followed by MarkChanged on the troop
 * index. Both walks over the teams use a copy, since a callback may shorten the list.
 */
#include "battle/sides/Side.h"

#include "battle/Battlefield.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/Team.h"
#include "troops/Troop.h"
#include "troops/fsm/TroopGrid.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

// The index receives _troops by reference, so _troops must stay declared before _troopIndex in the
// class.
Side::Side() : _troopIndex(std::make_unique<Battle::TroopFSM::TroopIndex<Troop>>(_troops)) {}

Side::~Side() = default;

void Side::PrepareBattle(::Battlefield* bf, ::Island* island, SideID sideId) {
    switch (sideId) {
        case SideID::Attack:
            opponentSide = bf ? bf->DefenseSide() : nullptr;
            break;
        case SideID::Defense:
            opponentSide = bf ? bf->AttackSide() : nullptr;
            break;
        default:
            // Throws before any field is written, so a refused side ID leaves the side as it was.
            throw std::logic_error(fmt::format("Not implement for {0}", static_cast<int>(sideId)));
    }
    battlefield = bf;
    _island = island;
    _sideID = sideId;
    _troops.clear();
    _troopIndex->MarkChanged();
}

void Side::OnUpdate() {
    // A team may die inside its own update; the copy keeps the walk valid, and the
    // side still owns a dead team, so its pointer stays good.
    const std::vector<Team*> snapshot = teams;
    for (Team* team : snapshot)
        if (!team->isDead()) team->OnUpdate();
}

void Side::OnTroopBorn(Troop* troop) {
    _troops.push_back(troop);
    _troopIndex->MarkChanged();
}

void Side::OnTroopDie(Troop* troop) {
    auto it = std::find(_troops.begin(), _troops.end(), troop);
    if (it != _troops.end()) _troops.erase(it);
    _troopIndex->MarkChanged();
}

void Side::OnTeamDie(Team* team) {
    auto it = std::find(teams.begin(), teams.end(), team);
    if (it == teams.end()) return;
    // The hook still finds the team in the list; a repeated report has already returned above, so
    // OnAllTeamDie isn't called twice.
    OnTeamRemoving(team);
    std::erase(teams, team);
    if (teams.empty()) OnAllTeamDie();
}

void Side::OnEndGame() {
    const std::vector<Team*> snapshot = teams;
    for (Team* team : snapshot) team->OnEndGame();
}

Team* Side::AddTeam(std::unique_ptr<Team> team) {
    Team* raw = team.get();
    _ownedTeams.push_back(std::move(team));
    teams.push_back(raw);
    return raw;
}
