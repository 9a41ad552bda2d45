/*
 * Lists the items in the inventory as buttons and turns a tap into a pending equip. Each time the
 * selector is shown the buttons are rebuilt from the inventory, with button i standing for item i.
 * The action given to the zone runs later, when the upgrade button is pressed, so it checks that
 * the item is still at its index before it spends or equips.
 */
#include "ui/screens/FormationItemSelector.h"

#include "ui/framework/UIUtil.h"
#include "ui/screens/FormationSelectableBtn.h"
#include "ui/screens/FormationUpgradeZone.h"

#include "presentation/SpriteHelper.h"
#include "presentation/TermHelper.h"
#include "progress/Inventory.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

#include <algorithm>

void FormationItemSelector::Serialize(tw::Archive& ar) {
    ar.Field("_itemsHolder", _itemsHolder);
    ar.Field("_itemSample", _itemSample);
    ar.Field("_coinPrice", _coinPrice, 0, 1000000);
}

void FormationItemSelector::Setup(FormationUpgradeZone* upgradeZone) {
    _upgradeZone = upgradeZone;
    // The sample is just the pattern for the spawned buttons, so it is hidden itself.
    if (_itemSample) _itemSample->gameObject().SetActive(false);
}

void FormationItemSelector::SetVisible(bool isVisible) {
    if (gameObject().activeSelf() != isVisible) gameObject().SetActive(isVisible);
    // Runs even when the selector was already active, because the inventory may have changed since
    // the last layout.
    if (isVisible) Layout();
}

void FormationItemSelector::Layout() {
    ProgressData* data = Progress::data();
    if (!data || !_itemsHolder || !_itemSample) return;
    // The list's size sets the number of buttons, which keeps the indices of the two lists equal
    // in the loop below.
    const std::vector<ItemID> items = data->inventory().items();
    _itemButtons = Orvel::Util::UIUtil::SpawnSample<FormationSelectableBtn>(
        _itemsHolder->transform(), _itemSample->transform(), static_cast<int>(items.size()));
    for (size_t i = 0; i < _itemButtons.size(); ++i) {
        FormationSelectableBtn* btn = _itemButtons[i];
        if (!btn) continue;
        // Clears the marker so that a fresh layout starts with nothing chosen.
        btn->SetSelected(false);
        btn->Setup(SpriteHelper::GetItemIcon(items[i], 1), _coinPrice,
                   [this, btn] { OnUserTapItemBtn(btn); });
    }
}

void FormationItemSelector::OnUserTapItemBtn(FormationSelectableBtn* btn) {
    auto it = std::find(_itemButtons.begin(), _itemButtons.end(), btn);
    ProgressData* data = Progress::data();
    if (!_upgradeZone || !data || it == _itemButtons.end()) return;
    const int index = static_cast<int>(it - _itemButtons.begin());
    // The inventory may have become shorter since the buttons were laid out, so the index is
    // tested again before use.
    if (index >= static_cast<int>(data->inventory().items().size())) return;
    // Both the index and the ID are kept: the index says which entry to take, and the ID proves
    // later that the entry still holds the same item. With index 2 chosen and two items left, the
    // action returns before any coin is spent.
    const ItemID itemID = data->inventory().items()[static_cast<size_t>(index)];
    const int price = _coinPrice;
    FormationUpgradeZone* zone = _upgradeZone;
    zone->RequestChangeUpgradeBtn(
        [zone, index, itemID, price] {
            ProgressTeam* team = zone->showingTeam();
            ProgressData* d = Progress::data();
            if (!team || !d) return;
            const auto& items = d->inventory().items();
            // The wallet may have changed since the choice; equip only what is still there.
            if (index >= static_cast<int>(items.size()) ||
                items[static_cast<size_t>(index)] != itemID)
                return;
            // With a price of 0 the spending call is skipped altogether.
            if (price > 0) d->inventory().OnSpent(CurrencyID::Coin, price);
            d->inventory().OnEquip(index);
            // Uses the captured ID, as the entry at that index may be a different one after
            // OnEquip.
            team->SetEquip(itemID);
        },
        btn, price, FormationUpgradeZone::LevelTitle(TermHelper::ItemName(itemID), 1),
        TermHelper::ItemLevelInfo(itemID, 1).value_or(""));
}

TW_COMPONENT(FormationItemSelector)
