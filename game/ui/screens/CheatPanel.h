// The debug window's cheats: currencies, chests, items and commanders for the progress,
// and a forced win, loss or troop death for the battle being fought.
#pragma once

#include "config/Identifiers.h"

#include "engine/core/Component.h"

namespace tw {
class Button;
}

class CheatDropDown;

class CheatPanel : public tw::Component {
public:
    // Fills the three lists with every chest, item and commander, in declaration order.
    void Setup();
    void SetVisible(bool isVisible);
    bool visible() const;

    void CoinBtnPressed(int amount);
    void GemBtnPressed(int amount);
    void ChestBtnPressed(int amount);
    void ItemBtnPressed();
    void CommanderBtnPressed();
    // Outside a battle the game manager ignores them; the panel still hides.
    void WinBtnPressed();
    void LoseBtnPressed();
    void KillBtnPressed();
    void CloseBtnPressed();

    // The enumeration values the lists' selected positions stand for.
    ChestID selectedChest() const;
    ItemID selectedItem() const;
    CommanderID selectedCommander() const;
    CheatDropDown* chestDropDown() const { return _chestDropDown; }
    CheatDropDown* itemDropDown() const { return _itemDropDown; }
    CheatDropDown* commanderDropDown() const { return _commanderDropDown; }

    void Serialize(tw::Archive& ar) override;

private:
    CheatDropDown* _chestDropDown = nullptr;
    CheatDropDown* _itemDropDown = nullptr;
    CheatDropDown* _commanderDropDown = nullptr;
    // The buttons and the amounts bound to them (layout data).
    tw::Button* _coinBtn = nullptr;
    int _coinAmount = 1000;
    tw::Button* _gemBtn = nullptr;
    int _gemAmount = 100;
    tw::Button* _chestBtn = nullptr;
    int _chestAmount = 1;
    tw::Button* _itemBtn = nullptr;
    tw::Button* _commanderBtn = nullptr;
    tw::Button* _winBtn = nullptr;
    tw::Button* _loseBtn = nullptr;
    tw::Button* _killBtn = nullptr;
    tw::Button* _closeBtn = nullptr;
};
