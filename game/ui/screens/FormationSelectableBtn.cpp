/*
 * Runs one reusable choice button: Setup gives it an icon, a price text and a tap action, and
 * SetSelected switches its marker. It knows nothing of what it sells, since the action from the
 * owner carries that.
 */
#include "ui/screens/FormationSelectableBtn.h"

#include "presentation/EmojiHelper.h"
#include "presentation/SpriteHelper.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

void FormationSelectableBtn::Serialize(tw::Archive& ar) {
    ar.Field("_button", _button);
    ar.Field("_selectImage", _selectImage);
    ar.Field("_priceTxt", _priceTxt);
    ar.Field("_iconImg", _iconImg);
}

void FormationSelectableBtn::Setup(const tw::Sprite* iconSprite, int price,
                                   std::function<void()> action) {
    _icon = iconSprite;
    SpriteHelper::Apply(_iconImg, iconSprite);
    if (price > 0 && _priceTxt)
        _priceTxt->SetText(fmt::format("{0} {1}", price, EmojiHelper::Coin));
    if (_button) {
        // Owners call Setup again on each refresh; without this the old actions would pile up and
        // one tap would run them all. A null action leaves the button with no listener.
        _button->onClick.RemoveAllListeners();
        if (action) _button->onClick.AddListener(std::move(action));
    }
}

void FormationSelectableBtn::SetSelected(bool isSelected) {
    // Remembered even when there is no marker image to switch.
    _selected = isSelected;
    if (_selectImage) _selectImage->SetActive(isSelected);
}

glm::vec3 FormationSelectableBtn::center() const {
    // Falls back to the button's own position when it has no marker.
    return _selectImage ? _selectImage->transform().position() : transform().position();
}

std::string FormationSelectableBtn::priceText() const {
    return _priceTxt ? _priceTxt->text() : std::string();
}

void FormationSelectableBtn::Click() {
    // Runs the same listeners as a tap does, without needing pointer input.
    if (_button) _button->onClick.Invoke();
}

TW_COMPONENT(FormationSelectableBtn)
