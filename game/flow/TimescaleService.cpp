/*
 * Keeps an on/off flag for each effect and derives the game speed from the flags. TurnAffect and
 * Reset change them, then call Apply, which hands the product to the engine.
 */
#include "flow/TimescaleService.h"

#include "engine/base/Time.h"
#include "flow/BattleTrace.h"
#include "flow/Constant.h"

// The order must follow AffectID, whose values index both arrays.
TimescaleService::TimescaleService()
    : _affectsMultipler{Constant::Timescale::select, Constant::Timescale::pause,
                        Constant::Timescale::debugX2} {}

void TimescaleService::TurnAffect(AffectID affectID, bool isOn) {
    auto i = static_cast<size_t>(affectID);
    // A negative identifier becomes a huge size_t, so this one test rejects both ends.
    if (i >= _affects.size()) return;
    if (_affects[i] == isOn) return;
    _affects[i] = isOn;
    Apply();
}

bool TimescaleService::GetAffectStatus(AffectID affectID) const {
    auto i = static_cast<size_t>(affectID);
    return i < _affects.size() && _affects[i];
}

float TimescaleService::CurrentScale() const {
    float scale = Constant::Timescale::normal;
    for (size_t i = 0; i < _affects.size(); ++i)
        if (_affects[i]) scale *= _affectsMultipler[i];
    return scale;
}

void TimescaleService::Apply() {
    float scale = CurrentScale();
    if (BattleTrace::On() && scale != tw::Time::timeScale())
        BattleTrace::Emit("time_scale", {{"scale", scale}});
    tw::Time::SetTimeScale(scale);
}

void TimescaleService::Reset(GameManager* commander0, Wingman* commander1) {
    if (commander0 == nullptr && commander1 == nullptr) return;
    _affects.fill(false);
    // Applied even if no effect was on, so a time scale set elsewhere is overwritten too.
    Apply();
}
