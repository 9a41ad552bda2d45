#include "engine/core/RunLoop.h"

#include "engine/core/World.h"

#include <cmath>
#include <csignal>

namespace tw {

long RunLoop::RunFixed(double seconds, const std::function<bool()>& stop) {
    // Counted in frames so that a paused game (time scale 0) still ends.
    long frames = seconds > 0 ? static_cast<long>(std::llround(seconds / kFixedStep)) : -1;
    long ran = 0;
    while ((frames < 0 || ran < frames) && !quitRequested_) {
        World::Get().Frame(kFixedStep);
        ++ran;
        if (stop && stop()) break;
    }
    return ran;
}

namespace {
extern "C" void OnQuitSignal(int) {
    RunLoop::RequestQuit();
}
}  // namespace

void RunLoop::InstallQuitSignals() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

}  // namespace tw
