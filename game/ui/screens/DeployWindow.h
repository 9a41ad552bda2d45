// Choosing the teams for a battle: the island's name, the teams that can fight (a card
// each), up to four chosen in the order they were tapped; deploy or go back home.
#pragma once

#include "ui/framework/Window.h"

#include <vector>

namespace tw {
class Button;
class GameObject;
class Text;
}  // namespace tw

class CommanderUI;
class ProgressTeam;

class DeployWindow : public Orvel::LumoUI::Window {
public:
    static constexpr int kSlots = 4;

    // Adds the team to the first free slot, or takes it out when it is chosen.
    void ToggleTeam(ProgressTeam* team);
    void DeployBtnPressed();
    void ExitBtnPressed();

    const std::vector<ProgressTeam*>& chosen() const { return _chosen; }
    const std::vector<CommanderUI*>& cards() const { return _cards; }

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    void Refresh();

    tw::Text* _islandNameTxt = nullptr;
    tw::GameObject* _cardsHolder = nullptr;
    CommanderUI* _cardSample = nullptr;
    tw::Text* _chosenTxt = nullptr;
    tw::Button* _deployBtn = nullptr;
    tw::Button* _exitBtn = nullptr;
    std::vector<CommanderUI*> _cards;
    std::vector<ProgressTeam*> _chosen;
};
