/*
 * Puts the given progress teams on the island. Deploy loads their templates, creates one
 * DefenseTeam per entry with a short gap between them, and waits for all their setups to finish.
 * The references it loaded stay listed until ClearBattle releases them. _life covers the waits of
 * a deployment and is cancelled by ClearBattle and by the destructor. The death of the last team
 * asks for the battle to end as a defeat, and the queries at the end look only at teams still in
 * the list.
 */
#include "battle/sides/DefenseSide.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "battle/sides/DefenseTeam.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "flow/AssetLoader.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "flow/Wingman.h"
#include "progress/ProgressTeam.h"

#include <algorithm>
#include <limits>

namespace {

AssetLoader* Loader() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Wingman() ? gm->Wingman()->assetLoader() : nullptr;
}

}  // namespace

// The source exists from construction on, so ClearBattle and the destructor can cancel it without
// a null test.
DefenseSide::DefenseSide() : _life(std::make_unique<tw::CancellationSource>()) {}

DefenseSide::~DefenseSide() {
    _life->Cancel();
}

tw::Task<> DefenseSide::PrepareBattle(::Battlefield* bf, ::Island* island) {
    Side::PrepareBattle(bf, island, SideID::Defense);
    teams.clear();
    co_return;
}

tw::Task<> DefenseSide::LoadTemplate(tw::AssetRef assetRef) {
    // Commander and defender templates share this list, and one used by two teams is entered only
    // once.
    if (std::find(_troopARs.begin(), _troopARs.end(), assetRef) == _troopARs.end())
        _troopARs.push_back(assetRef);
    AssetLoader* loader = Loader();
    if (!loader) {
        tw::LogError("No asset loader to load {0}", assetRef.path);
        co_return;
    }
    co_await loader->GetAsset(assetRef);
}

tw::Task<> DefenseSide::Deploy(std::vector<ProgressTeam*> progressTeams) {
    _troopARs.clear();
    _progressTeams = std::move(progressTeams);
    _deployed = true;
    _deployedCount = 0;
    // Taken once at the start, because ClearBattle replaces _life: a token fetched after that
    // would belong to the new source and would not stop this deployment.
    const tw::CancellationToken token = lifeToken();

    const GameConfig* config = Shortcut::Config();
    const TroopsAssetConfig* troopsAsset = config ? config->TroopsAsset() : nullptr;
    if (troopsAsset) {
        for (ProgressTeam* team : _progressTeams) {
            co_await LoadTemplate(troopsAsset->GetCommanderAR(team->commanderID()));
            co_await LoadTemplate(troopsAsset->GetDefenderAR(team->classID(), team->classLevel()));
        }
    }

    const std::vector<GatherArea*> startAreas =
        _island ? _island->StartAreas() : std::vector<GatherArea*>{};
    // Team i takes start area i, so the count is checked before any team is created: 3 teams on 2
    // areas deploy none at all.
    if (startAreas.size() < _progressTeams.size()) {
        tw::LogError("DefenseSide Deploy fail. startAreas.Count < commanderIDs.Count");
        co_return;
    }

    std::vector<tw::Task<>> setups;
    for (size_t i = 0; i < _progressTeams.size(); ++i) {
        auto team = std::make_unique<DefenseTeam>();
        DefenseTeam* raw = team.get();
        raw->SetSlot(static_cast<int>(i));
        // Owned and listed before its troops are born, so each birth finds its team.
        AddTeam(std::move(team));
        ++_deployedCount;
        setups.push_back(raw->Setup(this, _progressTeams[i], startAreas[i]));
        // There is no gap after the last team: 4 teams wait 3 times, 0.75 in all.
        if (i + 1 < _progressTeams.size()) co_await tw::Delay(0.25f, token);
    }
    co_await tw::WhenAll(std::move(setups));
}

void DefenseSide::OnAllTeamDie() {
    tw::Log("LOSE");
    GameManager* gm = GameManager::Ins();
    // False reports a defeat; AttackSide passes true for its own last team. Outside a running
    // battle nothing is requested.
    if (gm && gm->IsBattling()) gm->RequestEndBattle(false);
}

void DefenseSide::OnTeamRemoving(Team* team) {
    // The battlefield drops a dead team it has selected before the team leaves the list.
    if (battlefield) battlefield->OnDefenseTeamDie(static_cast<DefenseTeam*>(team));
}

tw::Task<> DefenseSide::ClearBattle() {
    _life->Cancel();
    // A cancelled source stays cancelled, so the next deployment needs a new one.
    _life = std::make_unique<tw::CancellationSource>();
    if (_deployed)
        if (AssetLoader* loader = Loader())
            for (const tw::AssetRef& ref : _troopARs) loader->RequestReleaseAsset(ref);
    co_return;
}

DefenseTeam* DefenseSide::GetNearestInlineTeam(glm::vec3 source, DefenderID classID) const {
    DefenseTeam* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Team* team : teams) {
        auto* defenseTeam = static_cast<DefenseTeam*>(team);
        if (!defenseTeam->progressData() || defenseTeam->progressData()->classID() != classID)
            continue;
        if (!defenseTeam->IsInline()) continue;
        const glm::vec3 d = defenseTeam->GetCentroid() - source;
        const float distance = glm::dot(d, d);
        // Distances are squared, which keeps their order. The strict comparison leaves the earlier
        // team in place on a tie, and null is returned when no team of the class is inline.
        if (!nearest || distance < best) {
            nearest = defenseTeam;
            best = distance;
        }
    }
    return nearest;
}

bool DefenseSide::IsThisTeamSurvive(int teamID) const {
    // Surviving means still being in the list; no troop is looked at. A team without progress data
    // never matches, and an empty list gives false.
    return std::any_of(teams.begin(), teams.end(), [teamID](Team* team) {
        const ProgressTeam* progress = static_cast<DefenseTeam*>(team)->progressData();
        return progress && progress->ID() == teamID;
    });
}
