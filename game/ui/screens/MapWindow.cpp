/*
 * Turns presses on the map into campaign changes, scrolling and window switches. PrepareHome works
 * out which campaigns are unlocked, and has to run before OnShow for the tabs to open on the last
 * unlocked one. OnShow invokes that tab's click, which runs through MapCampaignTabs into
 * MapWindow::OnCampaignTabSelected and stores the furthest island there; scrolling and the first
 * tutorial step both use it. OnShow then rebuilds the commander cards from the progress teams, and
 * a card's team is what the formation screen receives.
 */
#include "ui/screens/MapWindow.h"

#include "ui/framework/CardSlider.h"
#include "ui/framework/Group.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/FormationWindow.h"
#include "ui/screens/TutorialWindow.h"
#include "ui/screens/UIManager.h"

#include "battle/IslandMetadata.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "flow/AudioService.h"
#include "flow/Constant.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"

namespace {

void PlayCommonSound() {
    Shortcut::PlayUISound(&UISoundConfig::CommonBtn);
}

}  // namespace

// --- MapCampaignButton --------------------------------------------------------------------

void MapCampaignButton::Serialize(tw::Archive& ar) {
    ar.Field("_button", _button);
    ar.Field("_miniMapImg", _miniMapImg);
}

// Takes the button's present position as its active anchor, so it has to run before SetActive
// moves the button. After a deactivation it would read the shifted position and the two anchors
// would drift 30 units further.
void MapCampaignButton::Setup() {
    if (tw::UIRect* r = gameObject().GetComponent<tw::UIRect>()) activeAnchor = r->anchoredPosition();
    deactiveAnchor = activeAnchor + glm::vec2(0.f, 30.f);
}

void MapCampaignButton::SetActive(bool on) {
    _active = on;
    // Tabs can be switched again within the 0.25 s animation. Without the kill, the old and the
    // new tween would both write the same position.
    if (_anchorTween) _anchorTween->Kill();
    if (tw::UIRect* r = gameObject().GetComponent<tw::UIRect>())
        _anchorTween = tw::DoAnchorPos(*r, on ? activeAnchor : deactiveAnchor, animDuration).SetUpdate(true);
    if (_fadeTween) _fadeTween->Kill();
    if (_miniMapImg) _fadeTween = tw::DoFade(*_miniMapImg, on ? 1.f : 0.f, 0.5f).SetUpdate(true);
}

// The tweens write to this button's rect and image, so they must not outlive it.
void MapCampaignButton::OnDestroy() {
    if (_anchorTween) _anchorTween->Kill();
    if (_fadeTween) _fadeTween->Kill();
}

// --- MapCampaignTabs ----------------------------------------------------------------------

void MapCampaignTabs::Serialize(tw::Archive& ar) {
    ar.Field("_tabButtons", _tabButtons);
}

void MapCampaignTabs::OnSetup(MapWindow* mapWindow) {
    _mapWindow = mapWindow;
    // With nothing selected, the first press of a tab passes the reselection check in
    // OnTabButtonPressed.
    _selecting = nullptr;
    for (size_t i = 0; i < _tabButtons.size(); ++i) {
        MapCampaignButton* tab = _tabButtons[i];
        if (!tab) continue;
        tab->Setup();
        if (tab->button()) {
            // Clearing first keeps a single handler per button if setup runs again.
            tab->button()->onClick.RemoveAllListeners();
            const int index = static_cast<int>(i);
            tab->button()->onClick.AddListener([this, index] { OnTabButtonPressed(index); });
        }
    }
}

// Goes through the button's click, so opening the map takes the same path as a player's press,
// sound included. If that tab is already selected, OnTabButtonPressed returns early and the shown
// campaign and scroll position stay as they are.
void MapCampaignTabs::OnShow() {
    if (!_mapWindow) return;
    const auto index = static_cast<size_t>(_mapWindow->LastUnlockCampaign());
    if (index < _tabButtons.size() && _tabButtons[index] && _tabButtons[index]->button())
        _tabButtons[index]->button()->onClick.Invoke();
}

void MapCampaignTabs::OnTabButtonPressed(int index) {
    // An index has to be below both the game's campaign limit and the number of tabs wired up;
    // anything else is ignored.
    if (index < 0 || index >= Constant::maxCampaign || index >= static_cast<int>(_tabButtons.size()))
        return;
    MapCampaignButton* tab = _tabButtons[static_cast<size_t>(index)];
    if (!tab || tab == _selecting) return;
    _selecting = tab;
    if (_mapWindow) _mapWindow->OnCampaignTabSelected(index);
    for (size_t i = 0; i < _tabButtons.size(); ++i)
        if (_tabButtons[i]) _tabButtons[i]->SetActive(static_cast<int>(i) == index);
    PlayCommonSound();
}

// --- MapWindow ----------------------------------------------------------------------------

void MapWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_campaignTabs", _campaignTabs);
    ar.Field("_campaigns", _campaigns);
    ar.Field("_campaignScroll", _campaignScroll);
    ar.Field("_cardSlider", _cardSlider);
    ar.Field("_shopBtn", _shopBtn);
    ar.Field("_upgradeBtn", _upgradeBtn);
    ar.Field("_settingsBtn", _settingsBtn);
}

// The shop, upgrade and settings listeners are added without clearing earlier ones, so this must
// run once per window; a second run would make each press act twice.
void MapWindow::OnSetup() {
    Window::OnSetup();
    if (_campaignTabs) _campaignTabs->OnSetup(this);
    for (size_t i = 0; i < _campaigns.size(); ++i)
        if (_campaigns[i]) _campaigns[i]->Setup(this, static_cast<int>(i));
    if (_shopBtn) _shopBtn->onClick.AddListener([this] { ShopBtnPressed(); });
    if (_upgradeBtn) _upgradeBtn->onClick.AddListener([this] { UpgradeBtnPressed(); });
    if (_settingsBtn) _settingsBtn->onClick.AddListener([this] { SettingsBtnPressed(); });
}

// Unlocking is a chain: the first campaign is open, and each later one opens when the campaign
// before it reports its end as passed. With three campaigns where the first returns true and the
// second false, unlocked becomes true, true, false and _lastUnlockCampaign is 1. Locked campaigns
// are prepared too, with false, and an empty slot leaves the next campaign locked.
void MapWindow::PrepareHome() {
    std::vector<bool> unlocked(_campaigns.size(), false);
    if (!unlocked.empty()) unlocked[0] = true;
    _lastUnlockCampaign = 0;
    for (size_t i = 0; i < _campaigns.size(); ++i) {
        const bool passedEnd = _campaigns[i] && _campaigns[i]->PrepareHome(unlocked[i]);
        if (unlocked[i]) _lastUnlockCampaign = static_cast<int>(i);
        if (i + 1 < _campaigns.size()) unlocked[i + 1] = passedEnd;
    }
}

void MapWindow::OnShow() {
    Window::OnShow();
    // The tabs go first because selecting one sets _furthestIsland, which ShowTutorial reads at
    // the end.
    if (_campaignTabs) _campaignTabs->OnShow();

    _commanderUIs.clear();
    ProgressData* data = Progress::data();
    if (_cardSlider && data) {
        std::vector<ProgressTeam>& teams = data->formation().teams();
        std::vector<tw::UIRect*> cards = _cardSlider->RuntimeSetup(static_cast<int>(teams.size()));
        for (size_t i = 0; i < cards.size() && i < teams.size(); ++i) {
            CommanderUI* card = cards[i] ? cards[i]->gameObject().GetComponent<CommanderUI>() : nullptr;
            if (!card) continue;
            card->Setup();
            // The card gets a pointer into the progress's own team vector, which is good only
            // while that vector is neither reallocated nor replaced. Each show hands out the
            // pointers again.
            card->SetProgressTeam(&teams[i]);
            if (card->button()) {
                card->button()->onClick.RemoveAllListeners();
                card->button()->onClick.AddListener([this, card] { OnCommanderUIPressed(card); });
            }
            _commanderUIs.push_back(card);
        }
        _cardSlider->onScrollValueChanged.RemoveAllListeners();
        _cardSlider->onScrollValueChanged.AddListener(
            [this](const std::vector<float>& inOuts) { OnCardSliderValueChanged(inOuts); });
        // Comes after the cards are filled and the listener is in place, so a scroll value raised
        // from here on finds both.
        _cardSlider->AfterRuntimeSetup();
    }
    ShowTutorial();
}

void MapWindow::ShowTutorial() {
    TutorialWindow* tutorial = Shortcut::Tutorial();
    if (!tutorial) return;
    tutorial->CheckAndShow(TutorialID::MapTapIsland,
                           _furthestIsland ? &_furthestIsland->transform() : nullptr);
    ProgressData* data = Progress::data();
    MapCampaign* first = _campaigns.empty() ? nullptr : _campaigns[0];
    // Campaign 0 is the first one. Until its second island has been played, the commander step is
    // not even offered; after that CheckAndShow still decides whether it is the next step.
    if (!data || !first || !data->map().IsIslandPlayed(0, first->SecondIslandID())) return;
    // Its hole frames a card's portrait: without a second card there is nothing to show.
    CommanderUI* second = _commanderUIs.size() > 1 ? _commanderUIs[1] : nullptr;
    if (second && second->avatarImg())
        tutorial->CheckAndShow(TutorialID::MapTapCommander, second->avatarImg());
}

void MapWindow::OnCardSliderValueChanged(const std::vector<float>& inOuts) {
    for (size_t i = 0; i < inOuts.size() && i < _commanderUIs.size(); ++i)
        if (_commanderUIs[i]) _commanderUIs[i]->SetNameTxt(inOuts[i]);
}

void MapWindow::OnCampaignTabSelected(int index) {
    // Cleared up front so that an empty campaign slot leaves no island from the previous tab as
    // the focus.
    _furthestIsland = nullptr;
    _selectedCampaign = index;
    for (size_t i = 0; i < _campaigns.size(); ++i) {
        if (!_campaigns[i]) continue;
        // Called for the hidden campaigns as well, to switch them off; only the selected one's
        // island is kept.
        IslandButton* furthest = _campaigns[i]->SetVisible(static_cast<int>(i) == index);
        if (static_cast<int>(i) == index) _furthestIsland = furthest;
    }
    // Leftover scroll momentum would otherwise carry the content away from the island being
    // centred.
    if (_campaignScroll) _campaignScroll->StopMovement();
    FocusOn(_furthestIsland);
}

void MapWindow::FocusOn(const IslandButton* island) {
    if (!_campaignScroll || !island) return;
    tw::UIRect* content = _campaignScroll->content();
    tw::UIRect* view = _campaignScroll->viewport();
    if (!content || !view) return;
    const tw::UIFrame parent = content->parentRect() ? content->parentRect()->frame() : tw::UIFrame{};
    // Canvas distance divided by the parent's scale gives the content's own units. With the view
    // centre at x 500, the island at 900 and a scale of 2, delta.x is -200 and the content moves
    // 200 to the left.
    const glm::vec2 delta = (view->canvasRect().center() - island->CanvasCenter()) / parent.scale;
    glm::vec2 position = content->anchoredPosition();
    position.x += delta.x;
    // The content is moved before the offset is computed, because the offset depends on where the
    // content now sits.
    content->SetAnchoredPosition(position);
    // Back inside the content's edges.
    const glm::vec2 offset = _campaignScroll->CalculateOffset(glm::vec2(0.f));
    content->SetAnchoredPosition(position + glm::vec2(offset.x, 0.f));
}

void MapWindow::OnIslandButtonPressed(int iCampaign, IslandMetadata* islandMetadata) {
    GameManager* gm = GameManager::Ins();
    if (!gm || !islandMetadata) return;
    // The load runs on by itself; the sound and the tutorial notice follow without waiting for it.
    gm->LoadBattleFromHome(iCampaign, islandMetadata).Forget();
    Shortcut::PlayUISound(&UISoundConfig::MapSelect);
    if (TutorialWindow* tutorial = Shortcut::Tutorial())
        tutorial->NotifyDone(TutorialID::MapTapIsland);
}

void MapWindow::OpenFormation(ProgressTeam* team) {
    // The formation screen may not be in this build; the map then stays up.
    Orvel::LumoUI::Group* group = Owner();
    FormationWindow* formation = group ? group->GetWindow<FormationWindow>(WindowID::Formation) : nullptr;
    if (!formation) return;
    // The team is handed over before ShowWindow, so it is already set when the formation screen's
    // OnShow runs. It may be null, when a press has no team to offer.
    formation->RequestShowTeamBeforeOnShow(team);
    group->HideWindow(ID());
    group->ShowWindow(WindowID::Formation);
}

void MapWindow::OnCommanderUIPressed(CommanderUI* card) {
    if (TutorialWindow* tutorial = Shortcut::Tutorial())
        tutorial->NotifyDone(TutorialID::MapTapCommander);
    OpenFormation(card ? card->progressTeam() : nullptr);
}

void MapWindow::UpgradeBtnPressed() {
    // Opens on the first card's team, or with null when there are no cards.
    OpenFormation(_commanderUIs.empty() || !_commanderUIs[0] ? nullptr : _commanderUIs[0]->progressTeam());
    PlayCommonSound();
}

void MapWindow::ShopBtnPressed() {
    Orvel::LumoUI::Group* group = Owner();
    if (group && group->GetWindow<Orvel::LumoUI::Window>(WindowID::Shop)) {
        Orvel::LumoUI::Window* shop = group->GetWindow<Orvel::LumoUI::Window>(WindowID::Shop);
        // The map is not hidden here, and a shop that is already open is left alone.
        if (!shop->IsOpen()) group->ShowWindow(WindowID::Shop);
    }
    PlayCommonSound();
}

void MapWindow::SettingsBtnPressed() {
    // Over the map, in the overlay group.
    GameManager* gm = GameManager::Ins();
    if (gm && gm->UIManager()) gm->UIManager()->RequestOpenWindow(WindowID::Settings);
    PlayCommonSound();
}

TW_COMPONENT(MapCampaignButton)
TW_COMPONENT(MapCampaignTabs)
TW_COMPONENT(MapWindow)
