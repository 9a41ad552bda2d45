// The item choice of a team without an item: one button per item in the wallet.
#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace tw {
class GameObject;
}

class FormationSelectableBtn;
class FormationUpgradeZone;

class FormationItemSelector : public tw::Component {
public:
    void Setup(FormationUpgradeZone* upgradeZone);
    // Lays the buttons out afresh whenever it is made visible.
    void SetVisible(bool isVisible);
    void OnUserTapItemBtn(FormationSelectableBtn* btn);

    int coinPrice() const { return _coinPrice; }
    const std::vector<FormationSelectableBtn*>& itemButtons() const { return _itemButtons; }

    void Serialize(tw::Archive& ar) override;

private:
    void Layout();

    tw::GameObject* _itemsHolder = nullptr;
    FormationSelectableBtn* _itemSample = nullptr;
    std::vector<FormationSelectableBtn*> _itemButtons;
    FormationUpgradeZone* _upgradeZone = nullptr;
    // Coins that equipping takes; 0 makes equipping free.
    int _coinPrice = 0;
};
