// The battle screen over the island view: the touch surface, the selected team's
// command zone, the debug zone, the final-wave banner and the pause button.
#pragma once

#include "ui/framework/Window.h"

#include "engine/tween/Sequence.h"

#include <glm/glm.hpp>

#include <optional>

namespace tw {
class Button;
class UIRect;
}  // namespace tw

class BattleCommandZone;
class BattleDebugZone;
class DefenseTeam;
class InputReceiver;

class BattleWindow : public Orvel::LumoUI::Window {
public:
    static constexpr float kBannerSlide = 0.5f;
    static constexpr float kBannerStay = 3.f;

    void TurnCommandUI(bool isOn, DefenseTeam* defenseTeam);
    void ShowFinalWaveNoti();
    void PauseBtnPressed();
    // The double-speed toggle is shown exactly while the debug window is up.
    void RefreshDebugZone();

    InputReceiver* inputReceiver() const { return _inputReceiver; }
    BattleCommandZone* commandZone() const { return _commandZone; }
    BattleDebugZone* debugZone() const { return _debugZone; }
    tw::UIRect* notiZone() const { return _notiZone; }
    tw::Button* pauseBtn() const { return _pauseBtn; }

    // Desktop keys beside touch: Esc opens and closes the pause window, 1 to 4 select the
    // team of that deploy slot, R, S and I press recover, skill and item.
    void Update() override;
    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    InputReceiver* _inputReceiver = nullptr;
    BattleCommandZone* _commandZone = nullptr;
    BattleDebugZone* _debugZone = nullptr;
    tw::UIRect* _notiZone = nullptr;
    tw::Button* _pauseBtn = nullptr;
    glm::vec2 _notiAnchor{0.f};
    std::optional<tw::Sequence> _bannerSequence;
};
