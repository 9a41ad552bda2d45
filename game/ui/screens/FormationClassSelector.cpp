/*
 * Offers the three classes as buttons and turns a tap into a pending purchase. Buttons and classes
 * are paired by position, so a button's index decides what it sells. A tap charges nothing: it
 * hands the zone an action, which spends the coins and sets the class when the upgrade button is
 * pressed.
 */
#include "ui/screens/FormationClassSelector.h"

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

void FormationClassSelector::Serialize(tw::Archive& ar) {
    ar.Field("_classButtons", _classButtons);
    ar.Field("_coinPrice", _coinPrice, 0, 1000000);
}

void FormationClassSelector::Setup(FormationUpgradeZone* upgradeZone) {
    _upgradeZone = upgradeZone;
    // Stops at the shorter of the two lists. An empty entry is skipped without shifting the rest,
    // so the button at index 2 stays Pike even if index 1 is null.
    for (size_t i = 0; i < _classButtons.size() && i < _classIDs.size(); ++i) {
        FormationSelectableBtn* btn = _classButtons[i];
        if (!btn) continue;
        btn->Setup(SpriteHelper::GetDefenderIcon(_classIDs[i], 1), _coinPrice,
                   [this, btn] { OnUserTapClassBtn(btn); });
    }
}

void FormationClassSelector::SetVisisble(bool isVisible) {
    if (gameObject().activeSelf() != isVisible) gameObject().SetActive(isVisible);
}

tw::Transform* FormationClassSelector::archerButton() const {
    // Index 1 is the Archer's place in _classIDs; reordering that array means changing this too.
    return _classButtons.size() > 1 && _classButtons[1] ? &_classButtons[1]->transform() : nullptr;
}

void FormationClassSelector::OnUserTapClassBtn(FormationSelectableBtn* btn) {
    auto it = std::find(_classButtons.begin(), _classButtons.end(), btn);
    if (!_upgradeZone || it == _classButtons.end()) return;
    const size_t index = static_cast<size_t>(it - _classButtons.begin());
    if (index >= _classIDs.size()) return;
    const DefenderID classID = _classIDs[index];
    // Copied so that the price shown and the price charged are the same number.
    const int price = _coinPrice;
    FormationUpgradeZone* zone = _upgradeZone;
    zone->RequestChangeUpgradeBtn(
        [zone, classID, price] {
            // Asked for when the action runs; without a team or progress data nothing is spent.
            ProgressTeam* team = zone->showingTeam();
            ProgressData* data = Progress::data();
            if (!team || !data) return;
            data->inventory().OnSpent(CurrencyID::Coin, price);
            team->SetClass(classID);
        },
        btn, price, FormationUpgradeZone::LevelTitle(TermHelper::DefenderName(classID), 1),
        TermHelper::DefenderLevelInfo(classID, 1).value_or(""));
}

TW_COMPONENT(FormationClassSelector)
