/*
 * Adds scale tweens and a disabled picture to the base button. Every press, release or simulated
 * click goes through StopScale first, so one tween at most drives the scale.
 */
#include "ui/framework/OrvelButton.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"

namespace Orvel::LumoUI {

void OrvelButton::Serialize(tw::Archive& ar) {
    tw::Button::Serialize(ar);
    ar.Field("disableImage", disableImage);
}

void OrvelButton::Awake() {
    Setup();
}

void OrvelButton::OnDestroy() {
    // The tween works on this object's transform, and its completion callback may hold this, so it
    // must not outlive the button.
    StopScale();
}

void OrvelButton::Setup() {
    if (hasSetupOnce) return;
    hasSetupOnce = true;
    if (tw::Image* image = gameObject().GetComponent<tw::Image>()) normalImage = image->spriteName();
}

void OrvelButton::StopScale() {
    if (scaleTween) scaleTween->Kill();
    scaleTween.reset();
}

void OrvelButton::SetInteractable(bool isInteractable) {
    // This may run before Awake, and the normal picture has to be recorded before the disabled one
    // can replace it.
    Setup();
    tw::Button::SetInteractable(isInteractable);
    tw::Image* image = gameObject().GetComponent<tw::Image>();
    // If either name is empty the picture stays as it is; only the base button's state changes.
    if (image && !normalImage.empty() && !disableImage.empty())
        image->SetSprite(isInteractable ? normalImage : disableImage);
}

void OrvelButton::OnPointerDown(tw::PointerEventData& e) {
    tw::Button::OnPointerDown(e);
    StopScale();
    scaleTween = tw::DoScale(transform(), pressedScale, pressDuration)
                     .SetEase(tw::Ease::OutBack)
                     .SetUpdate(true);
}

void OrvelButton::OnPointerUp(tw::PointerEventData& e) {
    tw::Button::OnPointerUp(e);
    StopScale();
    scaleTween = tw::DoScale(transform(), normalScale, releaseDuration)
                     .SetEase(tw::Ease::OutBack)
                     .SetUpdate(true);
}

void OrvelButton::SimulateClick(bool immediatelyInvoke) {
    if (immediatelyInvoke) Click();
    StopScale();
    // The yoyo returns to the scale it started from, so starting at normal keeps an interrupted
    // press from leaving the button enlarged. Two loops of 0.1 seconds go to 1.2 and back, so a
    // delayed click comes after about 0.2 seconds.
    transform().SetLocalScale(glm::vec3(normalScale));
    scaleTween = tw::DoScale(transform(), pressedScale, pressDuration)
                     .SetLoops(2, tw::LoopType::Yoyo)
                     .SetEase(tw::Ease::Linear)
                     .SetUpdate(true)
                     .OnComplete([this, immediatelyInvoke] {
                         if (!immediatelyInvoke) Click();
                     });
}

}  // namespace Orvel::LumoUI

TW_COMPONENT_NAMED(Orvel::LumoUI::OrvelButton, "OrvelButton")
