// The ramming values shared by the boats: where the ram starts and ends, how hard the
// prow shoves defenders and how fast the boat rams and backs up. One file, named by every
// boat template ("_config"):
//   { "_startSpeedUpDistance": 5, "_exceedDistance": 2,
//     "_rangeSmall": 2, "_attackEffectSmall": { "_type": 0, "_force": 6, ... },
//     "_rangeLarge": 5, "_attackEffectLarge": { ... },
//     "_goreSpeed": 12.5, "_backSpeed": 7.5 }
#pragma once

#include "config/AttackConfig.h"
#include "config/ConfigRef.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <memory>
#include <vector>

class BoatConfig : public ConfigAsset {
public:
    // Read once per file and shared by every boat naming it; null (errors appended, or
    // logged when no list is given) when the file is missing or faulty.
    static std::shared_ptr<const BoatConfig> Load(const tw::AssetRef& ref,
                                                  std::vector<tw::SerialError>* errors = nullptr);
    // Forgets the files read so far (tests that change content).
    static void ReleaseAll();
    // The values of a freshly made asset, for a boat whose file cannot be read.
    static std::shared_ptr<const BoatConfig> Defaults();

    float startSpeedUpDistance() const { return _startSpeedUpDistance; }
    float exceedDistance() const { return _exceedDistance; }
    float rangeSmall() const { return _rangeSmall; }
    const AttackEffectUnit& attackEffectSmall() const { return _attackEffectSmall; }
    float rangeLarge() const { return _rangeLarge; }
    const AttackEffectUnit& attackEffectLarge() const { return _attackEffectLarge; }
    float goreSpeed() const { return _goreSpeed; }  // units per second
    float backSpeed() const { return _backSpeed; }  // units per second

    void Serialize(tw::Archive& ar) {
        ar.Field("_startSpeedUpDistance", _startSpeedUpDistance, 0.f, 1000.f);
        ar.Field("_exceedDistance", _exceedDistance, 0.f, 1000.f);
        ar.Field("_rangeSmall", _rangeSmall, 0.f, 1000.f);
        ar.Field("_attackEffectSmall", _attackEffectSmall);
        ar.Field("_rangeLarge", _rangeLarge, 0.f, 1000.f);
        ar.Field("_attackEffectLarge", _attackEffectLarge);
        // A speed of 0 would make a movement that never ends.
        ar.Field("_goreSpeed", _goreSpeed, 0.01f, 1000.f);
        ar.Field("_backSpeed", _backSpeed, 0.01f, 1000.f);
    }

private:
    float _startSpeedUpDistance = 5.f;
    float _exceedDistance = 2.f;
    float _rangeSmall = 2.f;
    AttackEffectUnit _attackEffectSmall;
    float _rangeLarge = 5.f;
    AttackEffectUnit _attackEffectLarge;
    float _goreSpeed = 12.5f;
    float _backSpeed = 7.5f;
};
