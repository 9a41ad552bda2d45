/*
 * Forwards resolution and sleep requests to installed handlers; without a resolution handler, the
 * requested size is stored directly.
 */
#include "engine/core/Screen.h"

namespace tw {

void Screen::SetResolution(int width, int height, bool fullScreen) {
    fullScreen_ = fullScreen;
    if (handler_) {
        handler_(width, height, fullScreen);
    } else {
        width_ = width;
        height_ = height;
    }
}

void Screen::SetSleepAllowed(bool allowed) {
    sleepAllowed_ = allowed;
    if (sleepHandler_) sleepHandler_(allowed);
}

}  // namespace tw
