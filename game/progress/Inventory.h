// The wallet: coins and gems, unopened and opened chests, unequipped items.
#pragma once

#include "config/Identifiers.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"

#include <vector>

class CurrencyInt : public Orvel::Util::SerializableDictionary<CurrencyID, int> {};
class ChestInt : public Orvel::Util::SerializableDictionary<ChestID, int> {};

class Inventory {
public:
    const std::vector<ItemID>& items() const { return _items; }
    // Balance; every currency is present after RuntimeSetup.
    int operator[](CurrencyID currencyID) const { return _currency[currencyID]; }
    // Unopened chests of the kind.
    int operator[](ChestID chestID) const { return _chests[chestID]; }
    int ChestsOpened(ChestID chestID) const { return _chestsOpened[chestID]; }

    void OnEarn(CurrencyID currencyID, int amount);
    void OnEarn(ChestID chestID, int amount);
    void OnEarn(ItemID itemID);
    // Takes the entry at itemIndex out of the wallet (it goes onto a team).
    void OnEquip(int itemIndex);
    void OnSpent(CurrencyID currencyID, int amount);
    void OnChestOpenned(ChestID chestID);
    bool IsOwnedThisItem(ItemID itemID) const;

    // Adds every currency and chest kind that is missing, at 0, in enumeration order.
    void RuntimeSetup();
    void Serialize(tw::Archive& ar);

private:
    friend class ProgressValidator;

    CurrencyInt _currency;
    ChestInt _chests;
    ChestInt _chestsOpened;
    std::vector<ItemID> _items;
};
