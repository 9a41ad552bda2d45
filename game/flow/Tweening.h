// Fill-bar animation shared by the splash and the loading screen: a value tweened
// from 0 to 1 over a duration of game time with the tween library's default easing.
#pragma once

#include "engine/async/Task.h"

class Tweening {
public:
    // Sets value to 0, then tweens it to 1 over durationSeconds; completes at 1. The
    // tween is killed when the task is cancelled; a tween killed from outside ends the
    // task with TaskCanceledError. The value must outlive the task.
    static tw::Task<> Fill(float& value, float durationSeconds);
};
