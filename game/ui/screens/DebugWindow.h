// The hidden debug overlay: a frames-per-second counter and the cheat panel. The battle
// screen shows its double-speed switch while this window's object is active.
#pragma once

#include "ui/framework/Window.h"

#include <limits>

class CheatPanel;
namespace tw {
class Button;
class Text;
}  // namespace tw

class DebugWindow : public Orvel::LumoUI::Window {
public:
    static constexpr float calculateFPSPeriod = 0.25f;  // seconds of real time

    void CheatBtnPressed();
    void Update() override;

    CheatPanel* cheatPanel() const { return _cheatPanel; }
    tw::Text* fps() const { return fpsTxt; }

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;

private:
    tw::Button* _cheatBtn = nullptr;
    CheatPanel* _cheatPanel = nullptr;
    tw::Text* fpsTxt = nullptr;
    // On real time, so the counter goes on while the game is paused.
    double nextTimeRecalculateFPS = std::numeric_limits<double>::lowest();
};
