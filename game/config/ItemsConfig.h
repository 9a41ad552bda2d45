// Item statistics, one entry per ItemID.
#pragma once

#include "config/AttackConfig.h"
#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "config/UpgradeConfig.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"

#include <glm/glm.hpp>

#include <string>

// Jump settings used by the ItemConfig entries; every entry carries them, whichever item it
// describes.
class WarHammerJumpConfig {
public:
    float EndDelayMax() const { return _endDelayMax; }
    glm::vec2 JumpForceRange() const { return _jumpForceRange; }
    float JumpDuration() const { return _jumpDuration; }  // seconds
    void Serialize(tw::Archive& ar) {
        ar.Field("_endDelayMax", _endDelayMax, 0.f, 60.f);
        // Unlike the two fields around it, the pair is read without limits.
        ar.Field("_jumpForceRange", _jumpForceRange);
        ar.Field("_jumpDuration", _jumpDuration, 0.f, 60.f);
    }

private:
    float _endDelayMax = 1;
    glm::vec2 _jumpForceRange{8, 10};
    float _jumpDuration = 0.5f;
};

// Throw settings, likewise present in every ItemConfig.
class BombThrowConfig {
public:
    float ThrowHeight() const { return _throwHeight; }
    void Serialize(tw::Archive& ar) { ar.Field("_throwHeight", _throwHeight, 0.f, 100.f); }

private:
    float _throwHeight = 5;
};

// Serves both as the shared entry loaded from file and as a run-time copy that upgrades change. A
// copy is tied to its base by RuntimeSetup, and only its cooldown is changed by RuntimeUpdate.
class ItemConfig {
public:
    ItemID itemID() const { return _itemID; }
    const std::string& Name() const { return _name; }
    bool CanCast() const { return _canCast; }
    bool CastOnAreaOrHouse() const { return _castOnAreaOrHouse; }
    glm::vec2 AreaYDistanceRange() const { return _areaYDistanceRange; }
    float AreaXZDistanceMax() const { return _areaXZDistanceMax; }
    // The leading :: is needed because the method has the same name as the type it returns.
    const ::AttackConfig& AttackConfig() const { return _attackConfig; }
    ::AttackConfig& AttackConfig() { return _attackConfig; }
    float Cooldown() const { return _cooldown; }  // seconds
    const WarHammerJumpConfig& WarHammerJump() const { return _warHammerJump; }
    const BombThrowConfig& BombThrow() const { return _bombThrow; }

    // Sets these four fields and leaves the others, such as the attack settings and the area
    // limits, as they were.
    void SetItem(ItemID id, std::string name, bool canCast, float cooldown) {
        _itemID = id;
        _name = std::move(name);
        _canCast = canCast;
        _cooldown = cooldown;
    }

    // Call this before RuntimeUpdate. It registers an action that puts the cooldown back to the
    // base value, and base has to outlive the copy because both methods read it later.
    void RuntimeSetup(const Key& key, const ItemConfig* base, ResetActions& onReset);
    // Does nothing when the binding does not accept the key, so a caller with another key cannot
    // change the item.
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("_itemID", _itemID);
        ar.Field("_name", _name);
        ar.Field("_canCast", _canCast);
        ar.Field("_castOnAreaOrHouse", _castOnAreaOrHouse);
        ar.Field("_areaYDistanceRange", _areaYDistanceRange);
        ar.Field("_areaXZDistanceMax", _areaXZDistanceMax, 0.f, 1000.f);
        ar.Field("_attackConfig", _attackConfig);
        ar.Field("_cooldown", _cooldown, 0.f, 3600.f);
        ar.Field("_warHammerJump", _warHammerJump);
        ar.Field("_bombThrow", _bombThrow);
    }

private:
    ItemID _itemID = ItemID::RingofCommand;
    std::string _name;
    bool _canCast = false;
    bool _castOnAreaOrHouse = true;
    glm::vec2 _areaYDistanceRange{0, 0};
    float _areaXZDistanceMax = 0;
    ::AttackConfig _attackConfig;
    // Seconds. The same 20 is what FillItems passes for a new entry.
    float _cooldown = 20;
    WarHammerJumpConfig _warHammerJump;
    BombThrowConfig _bombThrow;
    // Holds the key and the base from RuntimeSetup. It is run-time state and is left out of
    // Serialize.
    RuntimeBinding<ItemConfig> _runtime;
};

class ItemsConfig : public ConfigAsset {
public:
    // Null when there is no entry (kEnumNone, "no item", included).
    const ItemConfig* Item(ItemID id) const { return _items.TryGet(id); }
    // Authoring aid: a default entry for every ItemID that has none.
    void FillItems();
    // Writable access to the table. The key and the entry's own _itemID are stored separately, so
    // set both to the same value, as FillItems does.
    auto& items() { return _items; }
    const auto& items() const { return _items; }

    void Serialize(tw::Archive& ar) { ar.Field("_items", _items); }

private:
    Orvel::Util::SerializableDictionary<ItemID, ItemConfig> _items;
};
