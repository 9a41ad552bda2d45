// Shop chests: per kind a weight table, turned into draw probabilities that lower the
// chance of things the player already owns.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"

#include <functional>
#include <vector>

class ChestGemWeight : public Orvel::Util::SerializableDictionary<int, float> {};

// A fresh table holds every item at weight 10.
class ChestItemWeight : public Orvel::Util::SerializableDictionary<ItemID, float> {
public:
    ChestItemWeight() {
        for (ItemID id : EnumValues<ItemID>()) Set(id, 10);
    }
};

// A fresh table holds every commander at weight 10.
class ChestCommanderWeight : public Orvel::Util::SerializableDictionary<CommanderID, float> {
public:
    ChestCommanderWeight() {
        for (CommanderID id : EnumValues<CommanderID>()) Set(id, 10);
    }
};

// Ids and draw probabilities, parallel. Ids are gem quantities, ItemID or CommanderID
// values as numbers, by the chest's kind.
struct ChestDrawTable {
    std::vector<int> ids;
    std::vector<float> percents;
};

// What the player owns right now, as the chest needs to know it.
struct ChestOwnership {
    std::function<bool(ItemID)> ownsItem;            // in the wallet, unequipped
    std::function<bool(CommanderID)> ownsCommander;  // some team has it
};

class ChestConfig : public ConfigAsset {
public:
    static constexpr float kPercentWhenOwned = 0.02f;

    ChestID chestID() const { return _chestID; }
    void SetChestID(ChestID id) { _chestID = id; }
    const ChestGemWeight& Gems() const { return _gems; }
    const ChestItemWeight& Items() const { return _items; }
    const ChestCommanderWeight& Commanders() const { return _commanders; }
    ChestGemWeight& Gems() { return _gems; }
    ChestItemWeight& Items() { return _items; }
    ChestCommanderWeight& Commanders() { return _commanders; }

    // Owned entries get exactly kPercentWhenOwned each and the rest share what is left
    // by weight; when nothing or everything is owned, percents follow the weights alone.
    ChestDrawTable GetIDQuantitysPercents(const ChestOwnership& owned) const;

    void Serialize(tw::Archive& ar);

private:
    ChestID _chestID = ChestID::Gem;
    ChestGemWeight _gems;
    ChestItemWeight _items;
    ChestCommanderWeight _commanders;
};

class ChestsConfig : public ConfigAsset {
public:
    // The entry at the kind's position in ChestID (Gem 0, Item 1, Commander 2); an id
    // without an entry is a content error (std::out_of_range).
    const ChestConfig& GetChest(ChestID id) const;
    const std::vector<ConfigRef<ChestConfig>>& chestConfigsList() const { return chestConfigs; }

    void Serialize(tw::Archive& ar) { ar.Field("chestConfigs", chestConfigs); }

    std::vector<ConfigRef<ChestConfig>> chestConfigs;
};
