// The frame clock: scaled game time, unscaled time and the frame count.
// Only the engine's run loop advances it; everything else reads it.
#pragma once

#include <cstdint>

namespace tw {

class Time {
public:
    // Seconds of game time since start; stops while the time scale is 0.
    static double time() { return time_; }
    // Game seconds the current frame covers (unscaled delta times the scale).
    static float deltaTime() { return deltaTime_; }
    static double unscaledTime() { return unscaledTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float timeScale() { return timeScale_; }
    // Takes effect from the next frame on. Negative values are clamped to 0.
    static void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    static int64_t frameCount() { return frameCount_; }
    // Step of the physics simulation, in game seconds.
    static float fixedDeltaTime() { return fixedDeltaTime_; }

    // Run loop only: starts a frame that lasted unscaledDelta real seconds.
    static void BeginFrame(float unscaledDelta);
    // Tests and new runs: back to zero, scale 1.
    static void Reset();

private:
    static inline double time_ = 0.0;
    static inline float deltaTime_ = 0.f;
    static inline double unscaledTime_ = 0.0;
    static inline float unscaledDeltaTime_ = 0.f;
    static inline float timeScale_ = 1.f;
    static inline int64_t frameCount_ = 0;
    static inline float fixedDeltaTime_ = 1.f / 60.f;
};

}  // namespace tw
