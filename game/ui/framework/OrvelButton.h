// The game's button: grows a little while pressed (on real time, so it also answers
// in a paused game), shows its disabled picture when not interactable, and can play a
// press for a click made by code (tutorials, shortcuts).
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

#include <optional>
#include <string>

namespace Orvel::LumoUI {

class OrvelButton : public tw::Button {
public:
    static constexpr float normalScale = 1.0f;
    static constexpr float pressedScale = 1.2f;
    static constexpr float pressDuration = 0.1f;
    static constexpr float releaseDuration = 0.2f;

    void Awake() override;
    void OnDestroy() override;
    // Records the normal picture, once.
    void Setup();
    void SetInteractable(bool isInteractable);
    // With immediatelyInvoke the click is raised now, else when the press animation ends.
    void SimulateClick(bool immediatelyInvoke);

    void OnPointerDown(tw::PointerEventData& e) override;
    void OnPointerUp(tw::PointerEventData& e) override;

    void Serialize(tw::Archive& ar) override;

private:
    void StopScale();

    std::string disableImage;
    std::string normalImage;
    std::optional<tw::Tween> scaleTween;
    bool hasSetupOnce = false;
};

}  // namespace Orvel::LumoUI
