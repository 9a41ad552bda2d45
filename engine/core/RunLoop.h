// The headless run loop: fixed 1/60 s frames as fast as the machine goes.
#pragma once

#include <atomic>
#include <functional>

namespace tw {

class RunLoop {
public:
    static constexpr float kFixedStep = 1.f / 60.f;
    // Runs frames until seconds of game time passed (counted in frames of the fixed step,
    // so a paused game still ends) or until stop() says so. Returns the frames run.
    static long RunFixed(double seconds, const std::function<bool()>& stop = {});
    // Asks the running loop (headless or window) to end after the current frame.
    // Safe to call from a signal handler.
    static void RequestQuit() { quitRequested_.store(true); }
    static bool quitRequested() { return quitRequested_.load(); }
    static void ClearQuit() { quitRequested_.store(false); }
    // Routes SIGINT and SIGTERM to RequestQuit, so the game ends its frame and saves.
    static void InstallQuitSignals();

private:
    static inline std::atomic<bool> quitRequested_{false};
};

}  // namespace tw
