// Team-wide tunables: upgrade price scales, team size, win bonuses, item uses, energy.
#pragma once

#include "config/ConfigRef.h"
#include "config/UpgradeConfig.h"

#include "engine/core/Archive.h"

// Holds the team-wide tunables with their defaults, the ranges they are serialized with, and a
// binding for runtime copies. The ranges are stated in Serialize alone; the setters store what
// they are given, so a caller has to keep within them. RuntimeSetup takes a key, the base and the
// list of reset actions, and RuntimeUpdate takes a key with one upgrade effect.
class TeamStatConfig : public ConfigAsset {
public:
    float SkillUpgradeCostScale() const { return _skillUpgradeCostScale; }
    float ItemUpgradeCostScale() const { return _itemUpgradeCostScale; }
    int TroopCount() const { return _troopCount; }
    int BonusCoinPerWin() const { return _bonusCoinPerWin; }
    int ItemCastMaxTime() const { return _itemCastMaxTime; }
    int EnergyMax() const { return _energyMax; }
    int WinGem() const { return _winGem; }
    int WarHornMaxRecoverTroop() const { return _warHornMaxRecoverTroop; }

    void SetTroopCount(int n) { _troopCount = n; }
    void SetEnergyMax(int n) { _energyMax = n; }
    void SetCostScales(float skill, float item) {
        _skillUpgradeCostScale = skill;
        _itemUpgradeCostScale = item;
    }

    void RuntimeSetup(const Key& key, const TeamStatConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("_skillUpgradeCostScale", _skillUpgradeCostScale, 0.f, 1.f);
        ar.Field("_itemUpgradeCostScale", _itemUpgradeCostScale, 0.f, 1.f);
        ar.Field("_troopCount", _troopCount, 1, 18);
        ar.Field("_bonusCoinPerWin", _bonusCoinPerWin, 0, 100000);
        ar.Field("_itemCastMaxTime", _itemCastMaxTime, 0, 100);
        ar.Field("_energyMax", _energyMax, 1, 3);
        ar.Field("_winGem", _winGem, 0, 100000);
        ar.Field("_warHornMaxRecoverTroop", _warHornMaxRecoverTroop, 0, 18);
    }

private:
    float _skillUpgradeCostScale = 1;
    float _itemUpgradeCostScale = 1;
    int _troopCount = 9;
    int _bonusCoinPerWin = 0;
    int _itemCastMaxTime = 1;
    int _energyMax = 3;
    int _winGem = 0;
    int _warHornMaxRecoverTroop = 3;
    // Not passed to Serialize, so the link to a base is made at run time and is no part of the
    // stored data.
    RuntimeBinding<TeamStatConfig> _runtime;
};
