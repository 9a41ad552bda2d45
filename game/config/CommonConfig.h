// Small shared timings.
#pragma once

#include "config/ConfigRef.h"

#include "engine/core/Archive.h"

class CommonConfig : public ConfigAsset {
public:
    float HouseThrowDelay() const { return _houseThrowDelay; }                        // seconds
    float CommanderRecoverEnergyTime() const { return _commanderRecoverEnergyTime; }  // hours

    void Serialize(tw::Archive& ar) {
        // The limits are in each field's own unit: 600 seconds is ten minutes and 720 hours is
        // thirty days. Both defaults of 3 lie inside their range.
        ar.Field("_houseThrowDelay", _houseThrowDelay, 0.f, 600.f);
        ar.Field("_commanderRecoverEnergyTime", _commanderRecoverEnergyTime, 0.f, 720.f);
    }

private:
    float _houseThrowDelay = 3;
    float _commanderRecoverEnergyTime = 3;
};
