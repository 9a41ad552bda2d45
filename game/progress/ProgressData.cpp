/*
 * Hands setup and serialization on to the formation, inventory and map, in that order.
 */
#include "progress/ProgressData.h"

void ProgressData::RuntimeSetup() {
    _formation.RuntimeSetup();
    _inventory.RuntimeSetup();
    _map.RuntimeSetup();
}

void ProgressData::Serialize(tw::Archive& ar) {
    ar.Field("_formation", _formation);
    ar.Field("_inventory", _inventory);
    ar.Field("_map", _map);
}
