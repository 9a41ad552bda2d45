// Fill-bar animation shared by the splash and the loading screen: a value driven
// from 0 to 1 over a duration of game time with the default easing (out-quad).
#pragma once

#include "engine/async/Task.h"

class Tweening {
public:
    // The default easing curve, t in [0, 1].
    static float DefaultEase(float t) { return t * (2.f - t); }
    // Sets value to 0, then animates it to 1 over durationSeconds; completes at 1.
    // The value must outlive the task.
    static tw::Task<> Fill(float& value, float durationSeconds);
};
