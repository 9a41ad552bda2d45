/*
 * Applies upgrades to a run-time copy of an item and fills gaps in the item table. RuntimeSetup
 * has to bind the copy to its base before RuntimeUpdate can change it.
 */
#include "config/ItemsConfig.h"

void ItemConfig::RuntimeSetup(const Key& key, const ItemConfig* base, ResetActions& onReset) {
    _runtime.Bind(key, base);
    // The action keeps this pointer, so the item must stay at the same address for as long as
    // onReset can run.
    onReset.Add([this] { _cooldown = _runtime.base()->_cooldown; });
}

void ItemConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    switch (affect.AffectID()) {
        case UpgradeID::ItemCooldown:
            // The amount comes from the base cooldown, not the current one, so upgrades add up
            // without compounding: from 20, two steps of -2 give 16.
            _cooldown += CalculateAddAmount(_runtime.base()->_cooldown, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void ItemsConfig::FillItems() {
    for (ItemID id : EnumValues<ItemID>()) {
        // Entries that exist keep their settings, so calling this again changes nothing.
        if (_items.ContainsKey(id)) continue;
        ItemConfig entry;
        entry.SetItem(id, "", false, 20);
        _items.Set(id, entry);
    }
}
