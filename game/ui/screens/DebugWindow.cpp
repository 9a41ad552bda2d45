/*
 * Shows the cheat panel on request and refreshes the frame rate a few times a second. The rate
 * comes from the latest frame alone, not from an average over the period.
 */
#include "ui/screens/DebugWindow.h"

#include "ui/screens/CheatPanel.h"

#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

void DebugWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_cheatBtn", _cheatBtn);
    ar.Field("_cheatPanel", _cheatPanel);
    ar.Field("fpsTxt", fpsTxt);
}

void DebugWindow::OnSetup() {
    Window::OnSetup();
    if (_cheatBtn) _cheatBtn->onClick.AddListener([this] { CheatBtnPressed(); });
    if (_cheatPanel) {
        _cheatPanel->Setup();
        _cheatPanel->SetVisible(false);
    }
}

void DebugWindow::CheatBtnPressed() {
    if (_cheatPanel) _cheatPanel->SetVisible(true);
}

void DebugWindow::Update() {
    const double now = tw::Time::unscaledTime();
    if (now < nextTimeRecalculateFPS) return;
    // Counted from now, so a long stall is followed by one refresh, not a burst of late ones.
    nextTimeRecalculateFPS = now + calculateFPSPeriod;
    const float frame = tw::Time::unscaledDeltaTime();
    // A zero frame time would divide by zero, so the old text stays. A frame of 0.0167 s gives
    // 59.88, shown as 60.
    if (fpsTxt && frame > 0.f)
        // Halves to even, as the counter always rounded.
        fpsTxt->SetText(fmt::format("{0}", static_cast<long long>(std::nearbyint(1.0 / frame))));
}

TW_COMPONENT(DebugWindow)
