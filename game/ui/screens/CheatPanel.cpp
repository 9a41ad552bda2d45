/*
 * Connects the debug buttons to the player's progress and to the running battle. Setup fills three
 * lists from the enumeration tables. When a chest, item or commander button is pressed, the list's
 * position is turned back into a value of the same table and passed to the inventory or the
 * formation. Grants do nothing while no progress data is loaded, and battle requests do nothing
 * without a game manager.
 */
#include "ui/screens/CheatPanel.h"

#include "battle/Battlefield.h"
#include "flow/GameManager.h"
#include "progress/Formation.h"
#include "progress/Inventory.h"
#include "progress/Progress.h"
#include "ui/screens/CheatDropDown.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

namespace {

template <typename E>
std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    for (const auto& entry : tw::EnumInfo<E>::entries) names.emplace_back(entry.name);
    return names;
}

// Relies on Fill having listed the names in table order, since the position is used directly as an
// index into the same table. A missing list or a position past the end falls back to the first
// entry, so the caller gets a declared value either way.
template <typename E>
E AtPosition(const CheatDropDown* dropDown) {
    const auto& entries = tw::EnumInfo<E>::entries;
    const size_t i = dropDown ? static_cast<size_t>(dropDown->value()) : 0;
    return entries[i < entries.size() ? i : 0].value;
}

template <typename E>
void Fill(CheatDropDown* dropDown) {
    if (!dropDown) return;
    // Clearing first keeps a second fill from appending the names again, and also puts the
    // selection back to 0.
    dropDown->ClearOptions();
    dropDown->AddOptions(AllNames<E>());
}

}  // namespace

void CheatPanel::Serialize(tw::Archive& ar) {
    ar.Field("_chestDropDown", _chestDropDown);
    ar.Field("_itemDropDown", _itemDropDown);
    ar.Field("_commanderDropDown", _commanderDropDown);
    ar.Field("_coinBtn", _coinBtn);
    ar.Field("_coinAmount", _coinAmount, 0, 1000000000);
    ar.Field("_gemBtn", _gemBtn);
    ar.Field("_gemAmount", _gemAmount, 0, 1000000000);
    ar.Field("_chestBtn", _chestBtn);
    ar.Field("_chestAmount", _chestAmount, 0, 1000);
    ar.Field("_itemBtn", _itemBtn);
    ar.Field("_commanderBtn", _commanderBtn);
    ar.Field("_winBtn", _winBtn);
    ar.Field("_loseBtn", _loseBtn);
    ar.Field("_killBtn", _killBtn);
    ar.Field("_closeBtn", _closeBtn);
}

void CheatPanel::Setup() {
    // The lists connect their arrows here, before they are filled. Listeners are added without
    // removing earlier ones, so this method is meant to run once per panel.
    for (CheatDropDown* d : {_chestDropDown, _itemDropDown, _commanderDropDown})
        if (d) d->Setup();
    Fill<ChestID>(_chestDropDown);
    Fill<ItemID>(_itemDropDown);
    Fill<CommanderID>(_commanderDropDown);
    // The lambda captures the panel, not the number, so the amount is read at the moment of the
    // press.
    if (_coinBtn) _coinBtn->onClick.AddListener([this] { CoinBtnPressed(_coinAmount); });
    if (_gemBtn) _gemBtn->onClick.AddListener([this] { GemBtnPressed(_gemAmount); });
    if (_chestBtn) _chestBtn->onClick.AddListener([this] { ChestBtnPressed(_chestAmount); });
    if (_itemBtn) _itemBtn->onClick.AddListener([this] { ItemBtnPressed(); });
    if (_commanderBtn) _commanderBtn->onClick.AddListener([this] { CommanderBtnPressed(); });
    if (_winBtn) _winBtn->onClick.AddListener([this] { WinBtnPressed(); });
    if (_loseBtn) _loseBtn->onClick.AddListener([this] { LoseBtnPressed(); });
    if (_killBtn) _killBtn->onClick.AddListener([this] { KillBtnPressed(); });
    if (_closeBtn) _closeBtn->onClick.AddListener([this] { CloseBtnPressed(); });
}

void CheatPanel::SetVisible(bool isVisible) {
    gameObject().SetActive(isVisible);
}

bool CheatPanel::visible() const {
    return gameObject().activeSelf();
}

ChestID CheatPanel::selectedChest() const {
    return AtPosition<ChestID>(_chestDropDown);
}

ItemID CheatPanel::selectedItem() const {
    return AtPosition<ItemID>(_itemDropDown);
}

CommanderID CheatPanel::selectedCommander() const {
    return AtPosition<CommanderID>(_commanderDropDown);
}

void CheatPanel::CoinBtnPressed(int amount) {
    if (ProgressData* data = Progress::data()) data->inventory().OnEarn(CurrencyID::Coin, amount);
}

void CheatPanel::GemBtnPressed(int amount) {
    if (ProgressData* data = Progress::data()) data->inventory().OnEarn(CurrencyID::Gem, amount);
}

void CheatPanel::ChestBtnPressed(int amount) {
    if (ProgressData* data = Progress::data()) data->inventory().OnEarn(selectedChest(), amount);
}

void CheatPanel::ItemBtnPressed() {
    if (ProgressData* data = Progress::data()) data->inventory().OnEarn(selectedItem());
}

void CheatPanel::CommanderBtnPressed() {
    if (ProgressData* data = Progress::data()) data->formation().CreateNewTeam(selectedCommander());
}

void CheatPanel::WinBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->RequestEndBattle(true);
    // Hiding does not depend on the request, so the panel also closes when there is no game
    // manager.
    SetVisible(false);
}

void CheatPanel::LoseBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->RequestEndBattle(false);
    SetVisible(false);
}

// Needs both a game manager and a battlefield. The panel stays open afterwards, unlike after a
// forced win or loss, so the button can be pressed several times in a row.
void CheatPanel::KillBtnPressed() {
    GameManager* gm = GameManager::Ins();
    if (gm && gm->Battlefield()) gm->Battlefield()->RequestDebugKillTroop();
}

void CheatPanel::CloseBtnPressed() {
    SetVisible(false);
}

TW_COMPONENT(CheatPanel)
