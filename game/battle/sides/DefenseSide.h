// The player's side: deploys one defence team per chosen progress team onto the
// island's start areas, 0.25 s apart; loses the battle when every defence team is dead.
#pragma once

#include "battle/sides/Side.h"
#include "config/Identifiers.h"
#include "engine/async/Cancellation.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class DefenseTeam;
class ProgressTeam;

class DefenseSide : public Side {
public:
    DefenseSide();
    // Deployments and set-ups still waiting must not wake up on a side that is gone.
    ~DefenseSide() override;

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
    // Cancelled when the side is cleared or goes: every wait of a deployment takes it.
    tw::CancellationToken lifeToken() const { return _life->Token(); }
    const std::vector<tw::AssetRef>& troopARs() const { return _troopARs; }

protected:
    void OnTeamRemoving(Team* team) override;

private:
    tw::Task<> LoadTemplate(tw::AssetRef assetRef);

    std::vector<tw::AssetRef> _troopARs;
    std::vector<ProgressTeam*> _progressTeams;
    bool _deployed = false;
    int _deployedCount = 0;
    std::unique_ptr<tw::CancellationSource> _life;
};
