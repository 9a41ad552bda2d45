/*
 * Keeps the card slider, the upgrade zone and the home scene's stage on one selected team. Showing
 * the window rebuilds the cards from the formation's teams and presses one card's button. A card
 * becomes the current tab when the slider reports clamping on it, and that handler passes its team
 * to the zone and the stage; after an upgrade the team is pushed out again to the stage and its
 * card. Cards, teams and slider indices share one order, and teams are matched by address.
 */
#include "ui/screens/FormationWindow.h"

#include "ui/framework/CardSlider.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/FormationUpgradeZone.h"
#include "ui/screens/UIManager.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "presentation/HomeStage.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace {
void PlayUISound(const AudioClipRef& (UISoundConfig::*pick)() const) {
    Shortcut::PlayUISound(pick);
}
}  // namespace

void FormationWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_cardSlider", _cardSlider);
    ar.Field("_upgradeZone", _upgradeZone);
    ar.Field("_closeBtn", _closeBtn);
}

void FormationWindow::OnSetup() {
    Window::OnSetup();
    if (_upgradeZone) _upgradeZone->OnSetup(this);
    _homeStage = FindHomeStage();
    if (_homeStage) _homeStage->Setup(this);
    if (_closeBtn) _closeBtn->onClick.AddListener([this] { OnCloseBtnPressed(); });
    if (_cardSlider) {
        _cardSlider->onScrollValueChanged.AddListener(
            [this](const std::vector<float>& inOuts) { OnCardSliderValueChanged(inOuts); });
        _cardSlider->onScrollClamping.AddListener(
            [this](int index) { OnCardSliderClamping(index); });
    }
}

// Stages already being destroyed are passed over, since during a scene change the old one can
// still be found beside its replacement.
HomeStage* FormationWindow::FindHomeStage() {
    std::vector<HomeStage*> stages;
    tw::World::Get().FindObjectsOfType(stages, true);
    for (HomeStage* stage : stages)
        if (!stage->gameObject().isDestroying()) return stage;
    return nullptr;
}

HomeStage* FormationWindow::Stage() {
    // A home scene loaded again without this window being built anew (a recovery from a
    // failed scene change) took the old stage with it and brings one of its own.
    if (!HomeStage::Exists(_homeStage)) {
        _homeStage = FindHomeStage();
        // A replacement stage has not been bound to this window yet, so it gets the same Setup
        // call as the one found in OnSetup.
        if (_homeStage) _homeStage->Setup(this);
    }
    return _homeStage;
}

void FormationWindow::OnShow() {
    Window::OnShow();
    if (HomeStage* stage = Stage()) stage->SetVisible(true);
    SetupCommanderTabs();
    if (_upgradeZone) _upgradeZone->OnShow();
    // Forgetting the tab makes the next clamping count as a change even if it lands on the same
    // card, so the zone and the stage are given their team again.
    _currentTab = nullptr;
    if (_commanderUIs.empty()) return;
    // The first card is the fallback when no team was requested or no card holds the requested
    // one.
    CommanderUI* pick = _commanderUIs.front();
    for (CommanderUI* card : _commanderUIs)
        if (card && _requestShowTeam && card->progressTeam() == _requestShowTeam) pick = card;
    if (pick && pick->button()) pick->button()->onClick.Invoke();
}

void FormationWindow::SetupCommanderTabs() {
    _commanderUIs.clear();
    ProgressData* data = Progress::data();
    if (!_cardSlider || !data) return;
    std::vector<ProgressTeam>& teams = data->formation().teams();
    std::vector<tw::UIRect*> cards = _cardSlider->RuntimeSetup(static_cast<int>(teams.size()));
    for (size_t i = 0; i < cards.size() && i < teams.size(); ++i) {
        CommanderUI* card = cards[i] ? cards[i]->gameObject().GetComponent<CommanderUI>() : nullptr;
        // A null card is stored too: skipping it would shift later entries, and index i must mean
        // the same team here, in the formation and in the slider's callbacks.
        _commanderUIs.push_back(card);
        if (!card) continue;
        card->Setup();
        // The card keeps the address of an element of the teams vector, so growing or reordering
        // that vector calls for another SetupCommanderTabs.
        card->SetProgressTeam(&teams[i]);
    }
    _cardSlider->AfterRuntimeSetup();
}

void FormationWindow::OnCardSliderValueChanged(const std::vector<float>& inOuts) {
    for (size_t i = 0; i < inOuts.size() && i < _commanderUIs.size(); ++i)
        if (_commanderUIs[i]) _commanderUIs[i]->SetNameTxt(inOuts[i]);
}

void FormationWindow::OnCardSliderClamping(int cardIndex) {
    if (cardIndex < 0 || cardIndex >= static_cast<int>(_commanderUIs.size())) return;
    CommanderUI* card = _commanderUIs[static_cast<size_t>(cardIndex)];
    if (!card) return;
    // Clamping again on the current card skips the zone and stage updates, but the commander's
    // sound below still plays.
    if (card != _currentTab) {
        _currentTab = card;
        if (_upgradeZone) _upgradeZone->OnCommanderTabChanged(card->progressTeam());
        if (HomeStage* stage = Stage()) stage->SetTeam(card->progressTeam());
    }
    const GameConfig* config = Shortcut::Config();
    AudioService* audio = Shortcut::Audio();
    if (config && config->Audio() && audio && card->progressTeam())
        audio->PlaySound(
            config->Audio()->sound.ui.CommandersSelect(card->progressTeam()->commanderID()));
}

void FormationWindow::OnSomethingUpgraded() {
    ProgressData* data = Progress::data();
    if (!_currentTab || !_upgradeZone || !data) return;
    if (HomeStage* stage = Stage()) stage->SetTeam(_upgradeZone->showingTeam());
    // The upgraded team is found by address, which works because cards and zone were handed
    // pointers into this same vector. Only its own card is refreshed.
    const auto& teams = data->formation().teams();
    for (size_t i = 0; i < teams.size() && i < _commanderUIs.size(); ++i)
        if (&teams[i] == _upgradeZone->showingTeam() && _commanderUIs[i])
            _commanderUIs[i]->RefreshWithCurrentTeam();
}

void FormationWindow::OnHide() {
    Window::OnHide();
    if (HomeStage* stage = Stage()) stage->SetVisible(false);
}

void FormationWindow::OnCloseBtnPressed() {
    GameManager* gm = GameManager::Ins();
    if (gm && gm->UIManager() && gm->UIManager()->frame()) {
        gm->UIManager()->frame()->HideWindow(WindowID::Formation);
        gm->UIManager()->frame()->ShowWindow(WindowID::Map);
    }
    // The click sounds even when there was no frame to switch windows on.
    PlayUISound(&UISoundConfig::CommonBtn);
}

tw::Task<> FormationWindow::ClearHome() {
    // Without a stage the task completes at once, so a caller can await it in either case.
    if (HomeStage* stage = Stage()) co_await stage->ClearHome();
    co_return;
}

TW_COMPONENT(FormationWindow)
