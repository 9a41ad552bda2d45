// Per troop kind: statistics and animation (TroopsConfig) and the object templates
// troops are spawned from (TroopsAssetConfig).
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "config/TroopStatConfig.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <vector>

class TroopConfig {
public:
    // The kind's animation configuration; resolved by the animation code when used.
    const tw::AssetRef& animation() const { return _animation; }
    const TroopStatConfig* stat() const { return _stat.get(); }
    const std::shared_ptr<TroopStatConfig>& statShared() const { return _stat.shared(); }
    const tw::AssetRef& statRef() const { return _stat.ref(); }
    void SetStat(ConfigRef<TroopStatConfig> s) { _stat = std::move(s); }

    void Serialize(tw::Archive& ar) {
        ar.Field("animation", _animation);
        ar.Field("stat", _stat);
    }

private:
    tw::AssetRef _animation;
    ConfigRef<TroopStatConfig> _stat;
};

class TroopsConfig : public ConfigAsset {
public:
    // A missing kind is a content error (std::out_of_range).
    const TroopConfig& GetTroop(DefenderID id) const { return defenders.Get(id); }
    const TroopConfig& GetTroop(AttackerID id) const { return attackers.Get(id); }
    const TroopConfig& GetTroop(CommanderID id) const { return commanders.Get(id); }
    const TroopConfig* TryGetTroop(DefenderID id) const { return defenders.TryGet(id); }
    const TroopConfig* TryGetTroop(AttackerID id) const { return attackers.TryGet(id); }
    const TroopConfig* TryGetTroop(CommanderID id) const { return commanders.TryGet(id); }

    Orvel::Util::SerializableDictionary<DefenderID, TroopConfig> defenders;
    Orvel::Util::SerializableDictionary<AttackerID, TroopConfig> attackers;
    Orvel::Util::SerializableDictionary<CommanderID, TroopConfig> commanders;

    void Serialize(tw::Archive& ar) {
        ar.Field("defenders", defenders);
        ar.Field("attackers", attackers);
        ar.Field("commanders", commanders);
    }
};

class TroopsAssetConfig : public ConfigAsset {
public:
    // Lists indexed by the identifier's position in declaration order. An identifier
    // outside the list is a programming error (std::out_of_range).
    const tw::AssetRef& GetCommanderAR(CommanderID id) const;
    const tw::AssetRef& GetAttackerAR(AttackerID id) const;
    // Militia has one template whatever the level; Infantry, Archer and Pike have one per
    // level 1..3 (entry level - 1). Any other class is a programming error.
    const tw::AssetRef& GetDefenderAR(DefenderID classID, int level) const;

    void Serialize(tw::Archive& ar) {
        ar.Field("_commandersAR", _commandersAR);
        ar.Field("_militiaAR", _militiaAR);
        ar.Field("_infantrysAR", _infantrysAR);
        ar.Field("_archersAR", _archersAR);
        ar.Field("_pikesAR", _pikesAR);
        ar.Field("_attackersAR", _attackersAR);
    }

    const std::vector<tw::AssetRef>& commandersAR() const { return _commandersAR; }
    const std::vector<tw::AssetRef>& attackersAR() const { return _attackersAR; }
    const std::vector<tw::AssetRef>& ClassList(DefenderID classID) const;

private:
    std::vector<tw::AssetRef> _commandersAR;
    tw::AssetRef _militiaAR;
    std::vector<tw::AssetRef> _infantrysAR;
    std::vector<tw::AssetRef> _archersAR;
    std::vector<tw::AssetRef> _pikesAR;
    std::vector<tw::AssetRef> _attackersAR;
};
