/*
 * Creates teams, finds them by ID and keeps the list of recently played IDs in step with them.
 * Creating a team and ending a battle finish by calling Progress::OnDataChanged, after both lists
 * are up to date.
 */
#include "progress/Formation.h"

#include "progress/Progress.h"

#include <algorithm>

ProgressTeam& Formation::CreateNewTeam(CommanderID commanderID) {
    int id = 0;
    if (!_teams.empty()) {
        // One above the largest ID, so gaps are not filled: teams 0, 1 and 4 give 5.
        int largest = _teams.front().ID();
        for (const auto& t : _teams) largest = std::max(largest, t.ID());
        id = largest + 1;
    }
    _teams.emplace_back(id, commanderID);
    _recentPlayTeams.insert(_recentPlayTeams.begin(), id);
    Progress::OnDataChanged(EventID::None);
    return _teams.back();
}

ProgressTeam* Formation::GetTeam(int teamID) {
    for (auto& t : _teams)
        if (t.ID() == teamID) return &t;
    return nullptr;
}

bool Formation::IsOwnedThisCommander(CommanderID commanderID) const {
    return std::any_of(_teams.begin(), _teams.end(),
                       [&](const ProgressTeam& t) { return t.commanderID() == commanderID; });
}

void Formation::OnBattleEnd(std::span<const PlayedTeam> played) {
    for (const auto& p : played)
        if (ProgressTeam* team = GetTeam(p.teamID)) team->OnBattleEnd(p.commanderSurvive);
    // Walked backwards so the first deployed ends up last: [1, 2, 3] with 3 then 1 played becomes
    // [2, 1, 3].
    for (auto it = played.rbegin(); it != played.rend(); ++it) {
        std::erase(_recentPlayTeams, it->teamID);
        _recentPlayTeams.push_back(it->teamID);
    }
    Progress::OnDataChanged(EventID::None);
}

void Formation::Serialize(tw::Archive& ar) {
    ar.Field("_teams", _teams);
    ar.Field("_recentPlayTeams", _recentPlayTeams);
}
