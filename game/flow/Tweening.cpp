#include "flow/Tweening.h"

#include "engine/tween/Tween.h"

namespace {
// Kills a tween still running when the coroutine that awaits it goes away.
struct KillOnExit {
    tw::Tween tween;
    ~KillOnExit() {
        if (tween.IsActive()) tween.Kill();
    }
};
}  // namespace

tw::Task<> Tweening::Fill(float& value, float durationSeconds) {
    value = 0.f;
    float* target = &value;
    KillOnExit guard{tw::Tweens::To([target] { return *target; },
                                    [target](float v) { *target = v; }, 1.f, durationSeconds)
                         .SetTarget(target)};
    co_await guard.tween.AsTask();
    // Killed before the end (its owner went away): whoever waits for the fill must not
    // go on as if the bar had filled.
    if (!guard.tween.IsComplete()) throw tw::TaskCanceledError();
}
