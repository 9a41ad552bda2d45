// The extra reward for the first win on an island.
#pragma once

#include "config/Identifiers.h"

#include "engine/core/Archive.h"

// The fields do not depend on each other: a default object has type None and still returns 3 gems,
// RingofCommand and Commander0. Look at Type() first and read only the value that belongs to it.
class IslandRewardConfig {
public:
    IslandRewardConfig() = default;
    IslandRewardConfig(IslandRewardID type, int gems, ItemID item, CommanderID commander)
        : _type(type), _gemQuantity(gems), _itemID(item), _commanderID(commander) {}

    IslandRewardID Type() const { return _type; }
    int GemQuantity() const { return _gemQuantity; }
    ::ItemID ItemID() const { return _itemID; }
    ::CommanderID CommanderID() const { return _commanderID; }

    void Serialize(tw::Archive& ar) {
        ar.Field("_type", _type);
        // The limits 0 and 100000 apply to the serialised field only; the constructor takes any
        // number.
        ar.Field("_gemQuantity", _gemQuantity, 0, 100000);
        ar.Field("_itemID", _itemID);
        ar.Field("_commanderID", _commanderID);
    }

private:
    IslandRewardID _type = IslandRewardID::None;
    int _gemQuantity = 3;
    ::ItemID _itemID = ::ItemID::RingofCommand;
    ::CommanderID _commanderID = ::CommanderID::Commander0;
};
