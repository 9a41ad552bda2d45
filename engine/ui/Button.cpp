/*
 * Derives a look from the interactable flag, the enclosing canvas groups and whether a press is
 * held, then shows it on the target image as a tint or a sprite. The setters, pointer handlers and
 * per-frame update here all end in ApplyLook, which returns early when the wanted look is already
 * applied. Clicks reach the listeners through Click, which checks interactability again at that
 * moment.
 */
#include "engine/ui/Button.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace tw {

TW_COMPONENT(Button)

void Button::Serialize(Archive& ar) {
    ar.Field("interactable", interactable_);
    ar.Field("transition", transition_);
    ar.Field("targetGraphic", target_);
    ar.Field("normalColor", normalColor_);
    ar.Field("pressedColor", pressedColor_);
    ar.Field("disabledColor", disabledColor_);
    ar.Field("normalSprite", normalSprite_);
    ar.Field("pressedSprite", pressedSprite_);
    ar.Field("disabledSprite", disabledSprite_);
}

Image* Button::targetGraphic() const {
    return target_ ? target_ : GetComponent<Image>();
}

void Button::Start() {
    // Records the image's own sprite before the first ApplyLook, so a later swap has a normal
    // sprite to return to.
    if (Image* img = targetGraphic(); img && normalSprite_.empty())
        normalSprite_ = img->spriteName();
    ApplyLook();
}

void Button::Update() {
    // Interactability also depends on enclosing groups, and nothing here is called when those
    // change, so the look is checked again each frame.
    ApplyLook();
}

bool Button::IsInteractable() const {
    return interactable_ && CanvasGroup::EffectiveInteractable(gameObject());
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Otherwise enabling the button again during the same press would show it pressed.
    if (!on) held_ = false;
    ApplyLook();
}

void Button::SetColors(const Color& normal, const Color& pressed, const Color& disabled) {
    normalColor_ = normal.ToVec4();
    pressedColor_ = pressed.ToVec4();
    disabledColor_ = disabled.ToVec4();
    // The look may be unchanged, in which case ApplyLook would return early and leave the old
    // colours on the image.
    lookApplied_ = false;
    ApplyLook();
}

void Button::SetSprites(std::string normal, std::string pressed, std::string disabled) {
    normalSprite_ = std::move(normal);
    pressedSprite_ = std::move(pressed);
    disabledSprite_ = std::move(disabled);
    lookApplied_ = false;
    ApplyLook();
}

void Button::ApplyLook() {
    ButtonLook want = !IsInteractable() ? ButtonLook::Disabled
                      : held_           ? ButtonLook::Pressed
                                        : ButtonLook::Normal;
    if (want == look_ && lookApplied_) return;
    look_ = want;
    lookApplied_ = true;
    Image* img = targetGraphic();
    if (!img) return;
    if (transition_ == ButtonTransition::ColorTint) {
        img->SetColor(Color(want == ButtonLook::Normal    ? normalColor_
                            : want == ButtonLook::Pressed ? pressedColor_
                                                          : disabledColor_));
    } else if (transition_ == ButtonTransition::SpriteSwap) {
        // An empty pressed or disabled name falls back to the normal sprite.
        const std::string& name =
            want == ButtonLook::Pressed && !pressedSprite_.empty()     ? pressedSprite_
            : want == ButtonLook::Disabled && !disabledSprite_.empty() ? disabledSprite_
                                                                       : normalSprite_;
        if (!name.empty() && name != img->spriteName()) img->SetSprite(name);
    }
}

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    held_ = true;
    ApplyLook();
}

void Button::OnPointerUp(PointerEventData&) {
    // No interactability check here: a button blocked in mid-press must still drop its held state.
    held_ = false;
    ApplyLook();
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

}  // namespace tw
