/*
 * Applies the screen settings, then starts loading the home scene and hands this window to the
 * loader. StartFill tweens _fillAmount, and LateUpdate copies that value to the bar, so the tween
 * never touches the image itself.
 */
#include "flow/SplashWindow.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Screen.h"
#include "flow/GameManager.h"
#include "flow/Tweening.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

#include <cfenv>
#include <cmath>

void SplashWindow::Serialize(tw::Archive& ar) {
    ar.Field("fillBar", fillBar_);
    ar.Field("homeSceneAR", homeSceneAR);
}

// The height must not be zero; PreConfigure calls this only above kMaxHeight. A 3438x1440 screen
// gives 3438 * 1080 / 1440 = 2578.5, which becomes 2578, the even neighbour.
int SplashWindow::ScaledWidth(int width, int height) {
    float w =
        static_cast<float>(width) * static_cast<float>(kMaxHeight) / static_cast<float>(height);
    // nearbyint rounds halves to even in the default rounding mode.
    std::fesetround(FE_TONEAREST);
    return static_cast<int>(std::nearbyint(w));
}

void SplashWindow::PreConfigure() {
    tw::Screen::SetSleepAllowed(false);
    tw::Screen::SetTargetFrameRate(1000);
    int h = tw::Screen::height();
    if (h > kMaxHeight) {
        int w = ScaledWidth(tw::Screen::width(), h);
        tw::Screen::SetResolution(w, kMaxHeight, true);
        tw::Log("SetResolution to {0}x{1}", w, kMaxHeight);
    }
}

void SplashWindow::Start() {
    PreConfigure();
    GameManager::LoadHomeFromSplash(this, homeSceneAR).Forget();
}

void SplashWindow::LateUpdate() {
    if (fillBar_) fillBar_->SetFillAmount(_fillAmount);
}

void SplashWindow::OnDestroy() {
    // The fill tween writes into this object.
    tw::Tweens::Kill(&_fillAmount);
}

// The tween keeps the address of _fillAmount. Destroying this window kills the tween, which ends
// this task with a cancellation.
tw::Task<> SplashWindow::StartFill() {
    return Tweening::Fill(_fillAmount, fillDuration);
}

TW_COMPONENT(SplashWindow)
