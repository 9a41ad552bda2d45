/*
 * Turns a chest's weight table into draw probabilities and finds a chest by its kind. Weights are
 * tested for being negative while they are read; the draw table is then built on request from the
 * weights and the ownership callbacks, so it reflects what the player owns at that moment. The
 * lookup rests on list position, so the order of the list matters.
 */
#include "config/ChestsConfig.h"

#include <stdexcept>

void ChestConfig::Serialize(tw::Archive& ar) {
    ar.Field("_chestID", _chestID);
    ar.Field("_gems", _gems);
    ar.Field("_items", _items);
    ar.Field("_commanders", _commanders);
    if (ar.reading()) {
        // A negative weight would make the draw walk past every entry.
        auto check = [&ar](const char* table, auto& dict) {
            for (auto& [key, weight] : dict)
                if (weight < 0)
                    ar.ErrorAt(table, fmt::format("weight of {} is {}; weights cannot be negative",
                                                  key, weight));
        };
        check("_gems", _gems);
        check("_items", _items);
        check("_commanders", _commanders);
    }
}

ChestDrawTable ChestConfig::GetIDQuantitysPercents(const ChestOwnership& owned) const {
    ChestDrawTable table;
    // Runs parallel to the ids and percents, so the three must grow together. Gem entries are
    // pushed as not owned, which sends that chest down the plain weight path below.
    std::vector<bool> isOwned;
    switch (_chestID) {
        case ChestID::Gem:
            for (auto& [quantity, weight] : _gems) {
                table.ids.push_back(quantity);
                table.percents.push_back(weight);
                isOwned.push_back(false);
            }
            break;
        case ChestID::Item:
            for (auto& [item, weight] : _items) {
                table.ids.push_back(static_cast<int>(item));
                table.percents.push_back(weight);
                isOwned.push_back(owned.ownsItem && owned.ownsItem(item));
            }
            break;
        case ChestID::Commander:
            for (auto& [commander, weight] : _commanders) {
                table.ids.push_back(static_cast<int>(commander));
                table.percents.push_back(weight);
                isOwned.push_back(owned.ownsCommander && owned.ownsCommander(commander));
            }
            break;
        default:
            return table;
    }

    int ownedCount = 0;
    float total = 0, notOwnedTotal = 0;
    for (size_t i = 0; i < isOwned.size(); ++i) {
        total += table.percents[i];
        if (isOwned[i])
            ++ownedCount;
        else
            notOwnedTotal += table.percents[i];
    }
    bool mixed = ownedCount > 0 && ownedCount < static_cast<int>(isOwned.size());
    // With weight left only on owned entries, sharing among the rest would divide by zero, so the
    // raw weights decide.
    if (!mixed || notOwnedTotal <= 0) {
        // An all-zero table has nothing to share out; leave zeros rather than divide by 0.
        for (float& p : table.percents) p = total > 0 ? p / total : 0;
        return table;
    }
    // Weights 10, 10, 10, 10 with two owned give a share of 1 - 0.02 * 2 = 0.96; each owned entry
    // gets 0.02 and each other one 10 * 0.96 / 20 = 0.48, which sums to 1.
    float share = 1 - kPercentWhenOwned * static_cast<float>(ownedCount);
    for (size_t i = 0; i < isOwned.size(); ++i)
        table.percents[i] =
            isOwned[i] ? kPercentWhenOwned : table.percents[i] * share / notOwnedTotal;
    return table;
}

const ChestConfig& ChestsConfig::GetChest(ChestID id) const {
    int position = EnumPosition(id);
    if (position < 0 || position >= static_cast<int>(chestConfigs.size()) ||
        !chestConfigs[position])
        throw std::out_of_range(fmt::format("No chest configuration for {0}", id));
    return *chestConfigs[position];
}
