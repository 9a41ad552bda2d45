/*
 * Reads the defending teams of the battle and turns them into cards, progress updates and sounds.
 * SpawnTeamCards previews the energy cost, and CommitBattle reports the teams and the outcome to
 * the progress data. Both ask DefenseSide who survived, so preview and report follow the same
 * rule.
 */
#include "ui/screens/ResultScreen.h"

#include "ui/framework/UIUtil.h"
#include "ui/screens/CommanderUI.h"

#include "battle/Battlefield.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/DefenseSide.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "progress/Formation.h"
#include "progress/MapProgress.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/core/GameObject.h"

#include <vector>

namespace ResultScreen {

namespace {

DefenseSide* Defenders() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Battlefield() ? gm->Battlefield()->DefenseSide() : nullptr;
}


}  // namespace

void SpawnTeamCards(tw::Transform* holder, CommanderUI* sample) {
    DefenseSide* side = Defenders();
    if (!holder || !sample || !side) return;
    const std::vector<ProgressTeam*>& teams = side->progressTeams();
    std::vector<CommanderUI*> cards = Orvel::Util::UIUtil::SpawnSample<CommanderUI>(
        *holder, sample->transform(), static_cast<int>(teams.size()));
    for (size_t i = 0; i < cards.size(); ++i) {
        // Index i pairs a card with its team, so a null on either side is skipped without shifting
        // the later pairs.
        if (!cards[i] || !teams[i]) continue;
        cards[i]->Setup();
        // A surviving team at energy 3 previews 2, and a fallen one previews 0 whatever it had.
        // The subtraction starts from the current energy, so the cards have to be spawned before
        // CommitBattle has it spent.
        const int energy = side->IsThisTeamSurvive(teams[i]->ID()) ? teams[i]->energy() - 1 : 0;
        cards[i]->SetProgressTeamFakeEnergy(teams[i], energy);
    }
}

void CommitBattle(bool isWin) {
    GameManager* gm = GameManager::Ins();
    ProgressData* data = Progress::data();
    DefenseSide* side = Defenders();
    if (!gm || !data) return;
    std::vector<Formation::PlayedTeam> played;
    // Without a defence side the list stays empty, yet the formation is still told that the battle
    // ended.
    if (side)
        for (ProgressTeam* team : side->progressTeams())
            if (team) played.push_back({team->ID(), side->IsThisTeamSurvive(team->ID())});
    data->formation().OnBattleEnd(played);
    // The win or loss is recorded per island, so without island metadata only the formation update
    // goes through.
    if (IslandMetadata* meta = gm->islandMeta())
        data->map().OnBattleEnd(gm->iCampaign(), meta->IslandId(), isWin);
}

void PlayUISoundVictory(bool isWin) {
    Shortcut::PlayUISound(isWin ? &UISoundConfig::VictoryShow : &UISoundConfig::DefeatShow);
}

void PlayUISoundContinue() {
    Shortcut::PlayUISound(&UISoundConfig::ContinueBtn);
}

void PlayUISoundRestart() {
    Shortcut::PlayUISound(&UISoundConfig::RestartBtn);
}

}  // namespace ResultScreen
