// The formation and upgrade screen: a card slider of the owned teams and the upgrade zone
// of the centred team. Opened from the campaign map with a requested team.
#pragma once

#include "ui/framework/Window.h"

#include "engine/async/Task.h"

#include <vector>

namespace Orvel::CardSlider {
class CardSlider;
}
namespace tw {
class Button;
}

class CommanderUI;
class FormationUpgradeZone;
class HomeStage;
class ProgressTeam;

class FormationWindow : public Orvel::LumoUI::Window {
public:
    void RequestShowTeamBeforeOnShow(ProgressTeam* team) { _requestShowTeam = team; }
    void OnCardSliderClamping(int cardIndex);
    void OnSomethingUpgraded();
    void OnCloseBtnPressed();
    // Releases what the home scene shows for this screen; before a battle is loaded.
    tw::Task<> ClearHome();
    void SetupCommanderTabs();
    void OnCardSliderValueChanged(const std::vector<float>& inOuts);

    FormationUpgradeZone* upgradeZone() const { return _upgradeZone; }
    const std::vector<CommanderUI*>& commanderUIs() const { return _commanderUIs; }
    CommanderUI* currentTab() const { return _currentTab; }
    Orvel::CardSlider::CardSlider* cardSlider() const { return _cardSlider; }
    HomeStage* homeStage() { return Stage(); }

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;
    void OnHide() override;

private:
    static HomeStage* FindHomeStage();
    // The stage this window shows its team on; null when the home scene has none.
    HomeStage* Stage();

    Orvel::CardSlider::CardSlider* _cardSlider = nullptr;
    std::vector<CommanderUI*> _commanderUIs;
    CommanderUI* _currentTab = nullptr;
    FormationUpgradeZone* _upgradeZone = nullptr;
    HomeStage* _homeStage = nullptr;
    tw::Button* _closeBtn = nullptr;
    ProgressTeam* _requestShowTeam = nullptr;
};
