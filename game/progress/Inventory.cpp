/*
 * Changes the wallet's counts and item list. Methods that take an amount, an index or a chest to
 * open check it first; on failure they log and leave everything as it was. A successful change is
 * followed by Progress::OnDataChanged with the event for the kind of content that changed.
 */
#include "progress/Inventory.h"

#include "progress/Progress.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <limits>

void Inventory::OnEarn(CurrencyID currencyID, int amount) {
    // A balance that would overflow is refused like a bad amount.
    if (amount <= 0 || _currency[currencyID] > std::numeric_limits<int>::max() - amount) {
        tw::LogError("Wallet on earn {0} fail!", currencyID);
        return;
    }
    _currency.At(currencyID) += amount;
    Progress::OnDataChanged(EventID::CurrencyChange);
}

void Inventory::OnEarn(ChestID chestID, int amount) {
    // Amount is tested first so the subtraction cannot overflow. With a 32-bit int and an amount
    // of 10, a count above 2147483637 is refused.
    if (amount <= 0 || _chests[chestID] > std::numeric_limits<int>::max() - amount) {
        tw::LogError("Wallet on earn {0} fail!", chestID);
        return;
    }
    _chests.At(chestID) += amount;
    Progress::OnDataChanged(EventID::ChestChange);
}

void Inventory::OnEarn(ItemID itemID) {
    // Duplicates stay as separate entries, which is why OnEquip takes an index and not an
    // identifier.
    _items.push_back(itemID);
    Progress::OnDataChanged(EventID::ItemChange);
}

void Inventory::OnEquip(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(_items.size())) {
        tw::LogError("Wallet on equip {0} fail!", itemIndex);
        return;
    }
    // Later entries move down by one, so indexes past this one that a caller still holds are out
    // of date.
    _items.erase(_items.begin() + itemIndex);
    Progress::OnDataChanged(EventID::ItemChange);
}

void Inventory::OnSpent(CurrencyID currencyID, int amount) {
    // A negative amount would raise the balance. Spending all of it is allowed: 50 out of 50
    // leaves 0.
    if (amount <= 0 || _currency[currencyID] < amount) {
        tw::LogError("Wallet on spent {0} fail!", currencyID);
        return;
    }
    _currency.At(currencyID) -= amount;
    Progress::OnDataChanged(EventID::CurrencyChange);
}

void Inventory::OnChestOpenned(ChestID chestID) {
    // The shop only opens a chest the player owns; a count must never go below zero.
    if (_chests[chestID] <= 0) {
        tw::LogError("Wallet on open {0} fail!", chestID);
        return;
    }
    _chests.At(chestID) -= 1;
    _chestsOpened.At(chestID) += 1;
    Progress::OnDataChanged(EventID::ChestChange);
}

bool Inventory::IsOwnedThisItem(ItemID itemID) const {
    return std::find(_items.begin(), _items.end(), itemID) != _items.end();
}

// Only absent keys are set, so loaded balances survive and a second call changes nothing.
void Inventory::RuntimeSetup() {
    for (const auto& e : tw::EnumInfo<CurrencyID>::entries)
        if (!_currency.ContainsKey(e.value)) _currency.Set(e.value, 0);
    for (const auto& e : tw::EnumInfo<ChestID>::entries) {
        if (!_chests.ContainsKey(e.value)) _chests.Set(e.value, 0);
        if (!_chestsOpened.ContainsKey(e.value)) _chestsOpened.Set(e.value, 0);
    }
}

void Inventory::Serialize(tw::Archive& ar) {
    ar.Field("_currency", _currency);
    ar.Field("_chests", _chests);
    ar.Field("_chestsOpened", _chestsOpened);
    ar.Field("_items", _items);
}
