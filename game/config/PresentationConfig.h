// Materials, visual effects, fogs and sprite atlases. All of them are asset paths that
// the rendering code resolves when it uses them.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <stdexcept>
#include <vector>

// Eight named material references, held by value and filled by Serialize. The getters return
// references into this object, so a caller that keeps one depends on the config staying alive.
class MaterialsConfig : public ConfigAsset {
public:
    const tw::AssetRef& TroopSelected() const { return _troopSelected; }
    const tw::AssetRef& HouseTapable() const { return _houseTapable; }
    const tw::AssetRef& WaterWave() const { return _waterWave; }
    const tw::AssetRef& GatherArea() const { return _gatherArea; }
    const tw::AssetRef& BoatWaveBody() const { return _boatWaveBody; }
    const tw::AssetRef& BoatWaveTail() const { return _boatWaveTail; }
    const tw::AssetRef& BoatWaveSide() const { return _boatWaveSide; }
    const tw::AssetRef& UiGrayscale() const { return _uiGrayscale; }

    // Each string is the field's name in the stored data. Renaming a member is harmless, but
    // changing its string stops existing files from matching.
    void Serialize(tw::Archive& ar) {
        ar.Field("_troopSelected", _troopSelected);
        ar.Field("_houseTapable", _houseTapable);
        ar.Field("_waterWave", _waterWave);
        ar.Field("_gatherArea", _gatherArea);
        ar.Field("_boatWaveBody", _boatWaveBody);
        ar.Field("_boatWaveTail", _boatWaveTail);
        ar.Field("_boatWaveSide", _boatWaveSide);
        ar.Field("_uiGrayscale", _uiGrayscale);
    }

private:
    tw::AssetRef _troopSelected, _houseTapable, _waterWave, _gatherArea, _boatWaveBody,
        _boatWaveTail, _boatWaveSide, _uiGrayscale;
};

// One pooled visual effect: its template, whether it loops, and its sound.
class EffectUnitConfig {
public:
    // A reference into this unit, so it lasts no longer than the config that holds the unit.
    const tw::AssetRef& Prefab() const { return _prefab; }
    EffectType Type() const { return _type; }
    const tw::AssetRef& Sound() const { return _sound; }
    void Serialize(tw::Archive& ar) {
        ar.Field("_prefab", _prefab);
        ar.Field("_type", _type);
        ar.Field("_sound", _sound);
    }

private:
    tw::AssetRef _prefab;
    // Set here because an enum member has no default of its own: a unit that has not been read yet
    // would otherwise hold an indeterminate type.
    EffectType _type = EffectType::Once;
    tw::AssetRef _sound;
};

// A fixed set of effects, one member for each, with no lookup by ID. The units are held by value,
// so a getter returns a real object even before anything is read; its prefab and sound are then
// just default references. A new effect needs a member, a getter and a line in Serialize.
class EffectsConfig : public ConfigAsset {
public:
    const EffectUnitConfig& HouseBurn() const { return _houseBurn; }
    const EffectUnitConfig& HouseExplosive() const { return _houseExplosive; }
    const EffectUnitConfig& WaterSplashSmall() const { return _waterSplashSmall; }
    const EffectUnitConfig& WaterSplashLarge() const { return _waterSplashLarge; }
    const EffectUnitConfig& BombExplosive() const { return _bombExplosive; }
    const EffectUnitConfig& MineExplosive() const { return _mineExplosive; }
    const EffectUnitConfig& LastHitBleeding() const { return _lastHitBleeding; }
    const EffectUnitConfig& SkillInfantryGrounding() const { return _skillInfantryGrounding; }
    const EffectUnitConfig& SkillPikeTrail() const { return _skillPikeTrail; }
    const EffectUnitConfig& SkillDualWielderGrounding() const { return _skillDualWielderGrounding; }
    const EffectUnitConfig& ItemWarhammerGrounding() const { return _itemWarhammerGrounding; }

    // Each entry is a whole EffectUnitConfig, so in the data it is a nested object with its own
    // _prefab, _type and _sound, not a bare path.
    void Serialize(tw::Archive& ar) {
        ar.Field("_houseBurn", _houseBurn);
        ar.Field("_houseExplosive", _houseExplosive);
        ar.Field("_waterSplashSmall", _waterSplashSmall);
        ar.Field("_waterSplashLarge", _waterSplashLarge);
        ar.Field("_bombExplosive", _bombExplosive);
        ar.Field("_mineExplosive", _mineExplosive);
        ar.Field("_lastHitBleeding", _lastHitBleeding);
        ar.Field("_skillInfantryGrounding", _skillInfantryGrounding);
        ar.Field("_skillPikeTrail", _skillPikeTrail);
        ar.Field("_skillDualWielderGrounding", _skillDualWielderGrounding);
        ar.Field("_itemWarhammerGrounding", _itemWarhammerGrounding);
    }

private:
    EffectUnitConfig _houseBurn, _houseExplosive, _waterSplashSmall, _waterSplashLarge,
        _bombExplosive, _mineExplosive, _lastHitBleeding, _skillInfantryGrounding, _skillPikeTrail,
        _skillDualWielderGrounding, _itemWarhammerGrounding;
};

// Fog templates found by position: a FogID's numeric value is the index into the list, so the
// list's order must follow the enum.
class FogsConfig : public ConfigAsset {
public:
    // The template at index fogID; an index outside the list is an error (std::out_of_range).
    const tw::AssetRef& GetFogPrefab(FogID fogID) const {
        // Converted to a signed int so that a negative ID is caught by the check below. With three
        // templates, 0 to 2 pass, while -1 and 3 throw.
        int i = static_cast<int>(fogID);
        if (i < 0 || i >= static_cast<int>(_prefabs.size()))
            throw std::out_of_range(fmt::format("No fog template for {0}", fogID));
        return _prefabs[i];
    }
    // The whole list, for callers that walk it; indexing it directly skips the range check of
    // GetFogPrefab.
    const std::vector<tw::AssetRef>& prefabs() const { return _prefabs; }
    void Serialize(tw::Archive& ar) { ar.Field("_prefabs", _prefabs); }

private:
    // Inserting or reordering entries changes which fog every later FogID gets.
    std::vector<tw::AssetRef> _prefabs;
};

// Two sprite references under fixed names, read and handed out in the same way as the materials.
class SpritesConfig : public ConfigAsset {
public:
    const tw::AssetRef& Classes() const { return _classes; }
    const tw::AssetRef& Maptip() const { return _maptip; }
    void Serialize(tw::Archive& ar) {
        ar.Field("_classes", _classes);
        ar.Field("_maptip", _maptip);
    }

private:
    tw::AssetRef _classes, _maptip;
};
