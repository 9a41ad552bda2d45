/*
 * Tweens _fill and copies it to the bar image each frame, so the bar follows the animation while
 * StartFill waits for it.
 */
#include "ui/screens/LoadWindow.h"

#include "flow/Tweening.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

void LoadWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("fillBar", fillBar);
}

float LoadWindow::fill() const {
    return _fill;
}

void LoadWindow::Update() {
    if (fillBar && fillBar->fillAmount() != _fill) fillBar->SetFillAmount(_fill);
}

tw::Task<> LoadWindow::StartFill() {
    // Keeps a restarted fill from having two tweens on one value.
    tw::Tweens::Kill(&_fill);
    if (fillBar) fillBar->SetFillAmount(0.f);
    co_await Tweening::Fill(_fill, fillDuration);
    if (fillBar) fillBar->SetFillAmount(_fill);
}

void LoadWindow::OnDestroy() {
    // The tween works on this object's own field, so it must end before the object does.
    tw::Tweens::Kill(&_fill);
}

TW_COMPONENT(LoadWindow)
