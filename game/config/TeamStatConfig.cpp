/*
 * Resets and upgrades a team's runtime copy of the team tunables. RuntimeSetup binds the copy to
 * its base and registers the reset; RuntimeUpdate then adds one affect at a time, with amounts
 * taken from the base.
 */
#include "config/TeamStatConfig.h"

#include <algorithm>

void TeamStatConfig::RuntimeSetup(const Key& key, const TeamStatConfig* base,
                                  ResetActions& onReset) {
    _runtime.Bind(key, base);
    // Restores every field that RuntimeUpdate changes; a new case there needs a line here, or its
    // effect would build up over refreshes.
    onReset.Add([this] {
        const TeamStatConfig& b = *_runtime.base();
        _skillUpgradeCostScale = b._skillUpgradeCostScale;
        _itemUpgradeCostScale = b._itemUpgradeCostScale;
        _troopCount = b._troopCount;
        _bonusCoinPerWin = b._bonusCoinPerWin;
        _itemCastMaxTime = b._itemCastMaxTime;
        _energyMax = b._energyMax;
        _winGem = b._winGem;
        _warHornMaxRecoverTroop = b._warHornMaxRecoverTroop;
    });
}

void TeamStatConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    const TeamStatConfig& b = *_runtime.base();
    switch (affect.AffectID()) {
        // A price scale stays a fraction: never negative, never above the full price.
        case UpgradeID::SkillUpgradeCost:
            // Clamped after each affect, so what passes a limit is lost. From 1, two amounts of
            // -0.7 give 0.3 and then 0; a later +0.2 gives 0.2.
            _skillUpgradeCostScale = std::clamp(
                _skillUpgradeCostScale + CalculateAddAmount(b._skillUpgradeCostScale, affect), 0.f,
                1.f);
            break;
        case UpgradeID::ItemUpgradeCost:
            _itemUpgradeCostScale = std::clamp(
                _itemUpgradeCostScale + CalculateAddAmount(b._itemUpgradeCostScale, affect), 0.f,
                1.f);
            break;
        // From here on the sums are not clamped, so the result depends on the configured amounts
        // alone.
        case UpgradeID::TeamTroopCount:
            _troopCount += CalculateAddAmount(b._troopCount, affect);
            break;
        case UpgradeID::Energy:
            _energyMax += CalculateAddAmount(b._energyMax, affect);
            break;
        case UpgradeID::ItemWarHornTroopNumber:
            _warHornMaxRecoverTroop += CalculateAddAmount(b._warHornMaxRecoverTroop, affect);
            break;
        case UpgradeID::ItemCastTime:
            _itemCastMaxTime += CalculateAddAmount(b._itemCastMaxTime, affect);
            break;
        case UpgradeID::BonusCoinPerWin:
            _bonusCoinPerWin += CalculateAddAmount(b._bonusCoinPerWin, affect);
            break;
        case UpgradeID::WinGem:
            _winGem += CalculateAddAmount(b._winGem, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}
