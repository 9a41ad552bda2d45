#include "ui/screens/DeployWindow.h"

#include "ui/framework/UIUtil.h"
#include "ui/screens/CommanderUI.h"

#include "battle/IslandMetadata.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>

void DeployWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_islandNameTxt", _islandNameTxt);
    ar.Field("_cardsHolder", _cardsHolder);
    ar.Field("_cardSample", _cardSample);
    ar.Field("_chosenTxt", _chosenTxt);
    ar.Field("_deployBtn", _deployBtn);
    ar.Field("_exitBtn", _exitBtn);
}

void DeployWindow::OnSetup() {
    Window::OnSetup();
    if (_deployBtn) _deployBtn->onClick.AddListener([this] { DeployBtnPressed(); });
    if (_exitBtn) _exitBtn->onClick.AddListener([this] { ExitBtnPressed(); });
}

void DeployWindow::OnShow() {
    Window::OnShow();
    _chosen.clear();
    _cards.clear();
    GameManager* gm = GameManager::Ins();
    if (_islandNameTxt && gm && gm->islandMeta()) {
        std::string name = gm->islandMeta()->IslandId();
        if (const GameConfig* config = Shortcut::Config(); config && config->IslandsOutside())
            for (const IslandOutsideConfig& island : config->IslandsOutside()->Islands())
                if (island.ID() == name) name = island.Name();
        _islandNameTxt->SetText(name);
    }
    ProgressData* data = Progress::data();
    if (data && _cardsHolder && _cardSample) {
        std::vector<ProgressTeam*> teams;
        for (ProgressTeam& team : data->formation().teams()) teams.push_back(&team);
        _cards = Orvel::Util::UIUtil::SpawnSample<CommanderUI>(
            _cardsHolder->transform(), _cardSample->transform(), static_cast<int>(teams.size()));
        for (size_t i = 0; i < _cards.size(); ++i) {
            CommanderUI* card = _cards[i];
            if (!card) continue;
            card->Setup();
            card->SetProgressTeam(teams[i]);
            ProgressTeam* team = teams[i];
            if (card->button()) {
                card->button()->onClick.RemoveAllListeners();
                card->button()->onClick.AddListener([this, team] { ToggleTeam(team); });
            }
        }
    }
    Refresh();
}

void DeployWindow::ToggleTeam(ProgressTeam* team) {
    if (!team) return;
    auto it = std::find(_chosen.begin(), _chosen.end(), team);
    if (it != _chosen.end())
        _chosen.erase(it);
    else if (static_cast<int>(_chosen.size()) < kSlots && team->energy() > 0)
        _chosen.push_back(team);
    Refresh();
}

void DeployWindow::Refresh() {
    for (CommanderUI* card : _cards) {
        if (!card || !card->progressTeam()) continue;
        const bool isChosen =
            std::find(_chosen.begin(), _chosen.end(), card->progressTeam()) != _chosen.end();
        // A chosen card sits a little higher, so the player sees the slots filling.
        card->transform().SetLocalScale(glm::vec3(isChosen ? 1.08f : 1.f));
    }
    if (_chosenTxt) _chosenTxt->SetText(fmt::format("{0}/{1}", _chosen.size(), kSlots));
    if (_deployBtn) _deployBtn->SetInteractable(!_chosen.empty());
}

void DeployWindow::DeployBtnPressed() {
    if (_chosen.empty()) return;
    GameManager* gm = GameManager::Ins();
    if (!gm) return;
    const GameConfig* config = Shortcut::Config();
    if (AudioService* audio = Shortcut::Audio(); audio && config && config->Audio())
        audio->PlaySound(config->Audio()->sound.ui.DeployBtn());
    gm->UserDeployDone(_chosen);
}

void DeployWindow::ExitBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->LoadHomeFromBattle(true);
}

TW_COMPONENT(DeployWindow)
