// The player's side: deploys one defence team per chosen progress team onto the
// island's start areas, 0.25 s apart; loses the battle when every defence team is dead.
#pragma once

#include "battle/sides/Side.h"
#include "config/Identifiers.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>

#include <vector>

class DefenseTeam;
class ProgressTeam;

class DefenseSide : public Side {
public:
    tw::Task<> PrepareBattle(::Battlefield* battlefield, ::Island* island);
    tw::Task<> Deploy(std::vector<ProgressTeam*> progressTeams);
    void StartBattle() {}
    void OnAllTeamDie() override;
    tw::Task<> ClearBattle() override;
    DefenseTeam* GetNearestInlineTeam(glm::vec3 source, DefenderID classID) const;
    bool IsThisTeamSurvive(int teamID) const;

    const std::vector<ProgressTeam*>& progressTeams() const { return _progressTeams; }
    // Teams placed by the last Deploy (0 when it placed none).
    int deployedCount() const { return _deployedCount; }

private:
    std::vector<tw::AssetRef> _troopARs;
    std::vector<ProgressTeam*> _progressTeams;
    bool _deployed = false;
    int _deployedCount = 0;
};
