/*
 * Advances the static frame clock by one frame per BeginFrame call, and Reset restores its
 * starting values.
 */
#include "engine/base/Time.h"

namespace tw {

void Time::BeginFrame(float unscaledDelta) {
    if (unscaledDelta < 0.f) unscaledDelta = 0.f;
    unscaledDeltaTime_ = unscaledDelta;
    unscaledTime_ += unscaledDelta;
    // At scale 0.5, a 0.02 s frame adds 0.01 s.
    deltaTime_ = unscaledDelta * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
}

void Time::Reset() {
    time_ = 0.0;
    deltaTime_ = 0.f;
    unscaledTime_ = 0.0;
    unscaledDeltaTime_ = 0.f;
    timeScale_ = 1.f;
    frameCount_ = 0;
}

}  // namespace tw
