// The screen the game draws to: size in pixels, resolution requests and frame-rate
// settings. The window layer installs a handler that applies resolution changes;
// without a window (headless runs) the values are only stored.
#pragma once

#include <functional>

namespace tw {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static bool fullScreen() { return fullScreen_; }
    // Requests a new resolution; the window layer applies it when present.
    static void SetResolution(int width, int height, bool fullScreen);
    // Set by the window layer when the window or drawable size changes.
    static void SetCurrentSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    using ResolutionHandler = std::function<void(int width, int height, bool fullScreen)>;
    static void SetResolutionHandler(ResolutionHandler handler) { handler_ = std::move(handler); }

    // 0 or less: no cap.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Whether the display may dim or sleep while the game runs.
    static bool sleepAllowed() { return sleepAllowed_; }
    static void SetSleepAllowed(bool allowed);
    using SleepHandler = std::function<void(bool allowed)>;
    static void SetSleepHandler(SleepHandler handler) { sleepHandler_ = std::move(handler); }

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline bool fullScreen_ = false;
    static inline int targetFrameRate_ = 60;
    static inline bool sleepAllowed_ = true;
    static inline ResolutionHandler handler_;
    static inline SleepHandler sleepHandler_;
};

}  // namespace tw
