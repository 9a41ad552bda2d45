// A clickable element: normal, pressed and disabled looks (colour tint of the target
// image, or sprite swap), an interactable flag, and click listeners.
// A button ignores the pointer while it or an enclosing CanvasGroup is not interactable.
#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEnum.h"
#include "engine/ui/UIEvent.h"

#include <glm/glm.hpp>

#include <string>

namespace tw {

class Image;

enum class ButtonTransition { None = 0, ColorTint = 1, SpriteSwap = 2 };
enum class ButtonLook { Normal = 0, Pressed = 1, Disabled = 2 };

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    void Serialize(Archive& ar) override;
    void Start() override;
    void Update() override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable itself and not inside an uninteractable CanvasGroup.
    bool IsInteractable() const;
    ButtonLook look() const { return look_; }

    // The image whose colour or sprite shows the state (default: the Image on this object).
    Image* targetGraphic() const;
    void SetTargetGraphic(Image* image) { target_ = image; }
    ButtonTransition transition() const { return transition_; }
    void SetTransition(ButtonTransition t) { transition_ = t; }
    void SetColors(const Color& normal, const Color& pressed, const Color& disabled);
    // Sprite names for SpriteSwap; the normal sprite is the target's sprite at start.
    void SetSprites(std::string normal, std::string pressed, std::string disabled);

    // Called on every click of an interactable button.
    UIEvent<> onClick;
    // What a pointer click does; also for scripts and tests.
    void Click();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void ApplyLook();

    bool interactable_ = true;
    ButtonTransition transition_ = ButtonTransition::ColorTint;
    Image* target_ = nullptr;
    glm::vec4 normalColor_{1.f};
    glm::vec4 pressedColor_{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    std::string normalSprite_;
    std::string pressedSprite_;
    std::string disabledSprite_;

    bool held_ = false;
    ButtonLook look_ = ButtonLook::Normal;
    bool lookApplied_ = false;
};

}  // namespace tw

TW_UI_ENUM(tw::ButtonTransition, "ButtonTransition", "None", "ColorTint", "SpriteSwap")
TW_UI_ENUM(tw::ButtonLook, "ButtonLook", "Normal", "Pressed", "Disabled")
