// The windowed run loop: opens the window, runs World frames with the measured (variable)
// step, feeds SDL input to Input, renders, swaps. F11 toggles full screen, F12 saves a
// screenshot into the data folder, closing the window or RunLoop::RequestQuit() ends the
// run, and AppOptions::seconds (> 0) ends it after that much unscaled time. The last frame
// is saved to AppOptions::screenshot (PNG) when that is set.
#pragma once

#include "engine/core/AppOptions.h"

#include <functional>
#include <string>

namespace tw {

class Window;

class WindowApp {
public:
    // onStart runs once the GL context exists, before the first frame. Returns the
    // process exit code (non-zero when the window or the screenshot failed).
    static int Run(const AppOptions& options, std::function<void()> onStart);
    // The open window during Run, else null.
    static Window* window();
    // Where F12 screenshots go: --data-dir, else $TIDEWATCH_DATA_DIR, else the XDG data
    // folder ("tidewatch" below $XDG_DATA_HOME or ~/.local/share).
    static std::string DataFolder(const AppOptions& options);
    // Asks for a screenshot of the next rendered frame into file.
    static void RequestScreenshot(std::string file);
};

}  // namespace tw
