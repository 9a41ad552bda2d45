// The hub of the home screens: the campaigns as tabs, each a scrolling sea chart of
// island buttons, and a card slider of the owned teams. A reachable island starts its
// battle; a card or the upgrade button opens the formation screen; the shop button
// opens the shop over the map.
#pragma once

#include "ui/framework/Window.h"
#include "ui/screens/MapCampaign.h"

#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace tw {
class Button;
class Image;
class ScrollView;
class UIRect;
}  // namespace tw

namespace Orvel::CardSlider {
class CardSlider;
}

class CommanderUI;
class ProgressTeam;
class IslandMetadata;
class MapWindow;

class MapCampaignButton : public tw::Component {
public:
    static constexpr float animDuration = 0.25f;

    void Setup();
    void SetActive(bool on);
    tw::Button* button() const { return _button; }
    bool isActive() const { return _active; }

    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;

    glm::vec2 activeAnchor{0.f};
    glm::vec2 deactiveAnchor{0.f};

private:
    tw::Button* _button = nullptr;
    tw::Image* _miniMapImg = nullptr;
    std::optional<tw::Tween> _anchorTween;
    std::optional<tw::Tween> _fadeTween;
    bool _active = false;
};

class MapCampaignTabs : public tw::Component {
public:
    void OnSetup(MapWindow* mapWindow);
    void OnShow();
    void OnTabButtonPressed(int index);

    const std::vector<MapCampaignButton*>& tabButtons() const { return _tabButtons; }
    MapCampaignButton* selecting() const { return _selecting; }

    void Serialize(tw::Archive& ar) override;

private:
    std::vector<MapCampaignButton*> _tabButtons;
    MapWindow* _mapWindow = nullptr;
    MapCampaignButton* _selecting = nullptr;
};

class MapWindow : public Orvel::LumoUI::Window {
public:
    // Island states of every campaign from the progress; once per home entry.
    void PrepareHome();
    void OnCampaignTabSelected(int index);
    void OnCardSliderValueChanged(const std::vector<float>& inOuts);
    void OnIslandButtonPressed(int iCampaign, IslandMetadata* islandMetadata);
    void OnCommanderUIPressed(CommanderUI* card);
    void ShopBtnPressed();
    void UpgradeBtnPressed();
    void SettingsBtnPressed();

    int LastUnlockCampaign() const { return _lastUnlockCampaign; }
    IslandButton* furthestIsland() const { return _furthestIsland; }
    const std::vector<MapCampaign*>& campaigns() const { return _campaigns; }
    const std::vector<CommanderUI*>& commanderUIs() const { return _commanderUIs; }
    MapCampaignTabs* campaignTabs() const { return _campaignTabs; }
    tw::ScrollView* campaignScroll() const { return _campaignScroll; }
    // The campaign shown now, or -1.
    int selectedCampaign() const { return _selectedCampaign; }

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    // Scrolls so the island sits under the scroll view's centre, within the content.
    void FocusOn(const IslandButton* island);
    // The map's tutorial steps: the first island, then (once the second island of the
    // first campaign has been played) the commander cards.
    void ShowTutorial();
    // Hides the map for the formation screen with that team, when the screen exists.
    void OpenFormation(ProgressTeam* team);

    MapCampaignTabs* _campaignTabs = nullptr;
    std::vector<MapCampaign*> _campaigns;
    tw::ScrollView* _campaignScroll = nullptr;
    Orvel::CardSlider::CardSlider* _cardSlider = nullptr;
    tw::Button* _shopBtn = nullptr;
    tw::Button* _upgradeBtn = nullptr;
    tw::Button* _settingsBtn = nullptr;
    std::vector<CommanderUI*> _commanderUIs;
    int _lastUnlockCampaign = 0;
    IslandButton* _furthestIsland = nullptr;
    int _selectedCampaign = -1;
};
