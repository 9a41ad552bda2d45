// Choosing the teams for a battle: the island's name and raiders, four deploy slots, a
// team selector that lists the owned teams not yet in a slot, deploy and exit.
#pragma once

#include "ui/framework/Window.h"

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tw {
class Button;
class GameObject;
class Image;
class ScrollView;
class Text;
class UIRect;
}  // namespace tw

class CommanderUI;
// Declared ahead of its definition because DeployTeamSelector, further up, takes and stores a
// pointer to it.
class DeployWindow;
class ProgressTeam;

// One card type serves two lists: the window keeps its slots as these cards, and the team selector
// keeps its rows as the same type. A change made for one of them therefore reaches the other.
class DeploySlotButton : public tw::Component {
public:
    void Setup();
    void SetProgressTeam(ProgressTeam* team);
    void ClearTeamAndSetSprite(const std::string& sprite);

    // The accessors from here on hand out raw pointers that start as null, so callers need to
    // check them before use.
    tw::Button* button() const { return _button; }
    bool hasTeam() const { return _hasTeam; }
    ProgressTeam* team() const { return _team; }
    CommanderUI* commanderUI() const { return _commanderUI; }
    // Which badges show (tests): flag, class, skill, item.
    std::array<bool, 4> badgesShown() const;

    void Serialize(tw::Archive& ar) override;

private:
    // These parts stay null until something assigns them. The class declares no destructor, so it
    // does not delete them itself.
    tw::Button* _button = nullptr;
    CommanderUI* _commanderUI = nullptr;
    tw::Text* _availableTxt = nullptr;
    tw::UIRect* _flag = nullptr;
    tw::UIRect* _class = nullptr;
    tw::UIRect* _skill = nullptr;
    tw::UIRect* _item = nullptr;
    tw::Image* _flagImg = nullptr;
    tw::Image* _classImg = nullptr;
    tw::Image* _skillImg = nullptr;
    tw::Image* _itemImg = nullptr;
    // Kept apart from the team pointer, so code that changes one of the two has to keep the other
    // in step.
    bool _hasTeam = false;
    // A plain pointer that the card does not keep alive: the team must outlive its time on the
    // card.
    ProgressTeam* _team = nullptr;
    bool _setupOnce = false;
    // The card's own frame, put back when a team fills an emptied slot.
    std::string _cardSprite;
    // The empty braces set all three entries to null, so a loop over them can test each one before
    // use.
    std::array<tw::UIRect*, 3> _units{};
    glm::vec2 _flagStartAnchor{0.f};
    glm::vec2 _unitStartAnchor{0.f};
    glm::vec2 _unitDistance{0.f};
};

// Keeps a pointer back to the window given to Setup, as well as its own list of row cards.
class DeployTeamSelector : public tw::Component {
public:
    void Setup(DeployWindow* deployWindow);
    // Show and Hide both go through SetVisible, so work tied to opening or closing belongs there
    // and cannot be missed by one of them.
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void SetVisible(bool visible);
    void OnClearBtnPressed();
    void OnScrollRectValueChanged(glm::vec2 position);
    void OnSlotButtonPressed(ProgressTeam* team);
    DeploySlotButton* GetSlotButton();
    void PoolSlotButton(DeploySlotButton* slotButton);

    bool isOpen() const;
    // Returns the live list, not a copy. Adding or removing cards while a caller loops over it can
    // invalidate the caller's iterators.
    const std::vector<DeploySlotButton*>& slotButtons() const { return _slotButtons; }
    tw::Button* clearButton() const;
    const std::vector<tw::Image*>& dotLineLeaves() const { return _dotLineLeaves; }

    void Serialize(tw::Archive& ar) override;

private:
    tw::ScrollView* _scrollRect = nullptr;
    tw::GameObject* _simplePool = nullptr;
    DeploySlotButton* _teamButtonSample = nullptr;
    tw::UIRect* _padBottom = nullptr;
    tw::UIRect* _closeBtn = nullptr;
    tw::GameObject* _dotLineLeavesHolder = nullptr;
    tw::Image* _dotLineLeafSample = nullptr;
    tw::Image* _dotLineCross = nullptr;
    tw::Image* _dotLineRoot = nullptr;
    // Starts at 150 and holds that until another value is assigned.
    float _entryHeight = 150.f;
    std::vector<tw::Image*> _dotLineLeaves;
    DeploySlotButton* _rootSlot = nullptr;
    DeployWindow* _deployWindow = nullptr;
    std::vector<DeploySlotButton*> _slotButtons;
};

class DeployIslandInfo : public tw::Component {
public:
    void Setup();
    void SetVisible(bool visible);
    std::string islandName() const;
    // Counts the images held in the list, so it is 0 while the list is empty and 3 once it holds
    // three images.
    int attackerCount() const { return static_cast<int>(_attackers.size()); }

    void Serialize(tw::Archive& ar) override;

private:
    tw::Text* _islandNameTxt = nullptr;
    tw::GameObject* _attackerHolder = nullptr;
    tw::Image* _attackerSample = nullptr;
    std::vector<tw::Image*> _attackers;
};

// Ties the three parts together: the slot cards, the selector and the island panel are held here
// as pointers, and the slot being edited is remembered between calls.
class DeployWindow : public Orvel::LumoUI::Window {
public:
    void OnSlotButtonClicked(DeploySlotButton* slot);
    // The slot being edited and the teams of every slot that holds one, in slot order.
    std::pair<DeploySlotButton*, std::vector<ProgressTeam*>> GetCurrentSlotInfo() const;
    // The call carries just the team and no slot, so which slot is meant has to be known from the
    // window's state.
    void OnTeamSelected(ProgressTeam* team);
    void OnTeamClear();
    void DeployBtnPressed();
    void ExitBtnPressed();
    void TeamSelectorCloseBtnPressed();
    void OnTeamSelectorOnOff(bool isOn);

    const std::vector<DeploySlotButton*>& slotButtons() const { return _slotButtons; }
    DeployTeamSelector* teamSelector() const { return _teamSelector; }
    DeployIslandInfo* islandInfo() const { return _islandInfo; }
    DeploySlotButton* currentSlotBtn() const { return _currentSlotBtn; }
    tw::GameObject* deployBtn() const { return _deployBtn; }
    tw::GameObject* exitBtn() const { return _exitBtn; }
    tw::GameObject* teamSelectorCloseBtn() const { return _teamSelectorCloseBtn; }
    // The teams the slots hold, in slot order.
    std::vector<ProgressTeam*> SlotTeams() const;

    void Serialize(tw::Archive& ar) override;

protected:
    // Protected, since these two override hooks of the Window base class and are not part of what
    // other screens call.
    void OnSetup() override;
    void OnShow() override;

private:
    DeployIslandInfo* _islandInfo = nullptr;
    std::vector<DeploySlotButton*> _slotButtons;
    DeployTeamSelector* _teamSelector = nullptr;
    std::string _emptySpr;
    tw::GameObject* _deployBtn = nullptr;
    tw::GameObject* _exitBtn = nullptr;
    tw::GameObject* _teamSelectorCloseBtn = nullptr;
    // Null at the start, so currentSlotBtn() can return null and its callers have to allow for
    // that.
    DeploySlotButton* _currentSlotBtn = nullptr;
};
