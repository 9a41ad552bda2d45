// One choice of the formation screen's upgrade zone: an icon, an optional price and a
// selection marker; a tap runs the choice's action.
#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace tw {
class Button;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace tw

class FormationSelectableBtn : public tw::Component {
public:
    // A price of 0 or less leaves the price text as it is.
    void Setup(const tw::Sprite* iconSprite, int price, std::function<void()> action);
    void SetSelected(bool isSelected);
    // Where the selection marker sits (world space).
    glm::vec3 center() const;

    bool selected() const { return _selected; }
    tw::Button* button() const { return _button; }
    const tw::Sprite* icon() const { return _icon; }
    std::string priceText() const;
    void Click();

    void Serialize(tw::Archive& ar) override;

private:
    tw::Button* _button = nullptr;
    tw::GameObject* _selectImage = nullptr;
    tw::Text* _priceTxt = nullptr;
    tw::Image* _iconImg = nullptr;
    const tw::Sprite* _icon = nullptr;
    bool _selected = false;
};
