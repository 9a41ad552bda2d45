/*
 * Shows and hides the box by switching its own game object on and off, so visibility is read back
 * from the object and not kept in a separate flag. Setup wires the OK button, ShowMessage opens
 * the box, and a press closes it.
 */
#include "ui/screens/NotiMessage.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void NotiMessage::Serialize(tw::Archive& ar) {
    ar.Field("_messageTxt", _messageTxt);
    ar.Field("_okBtn", _okBtn);
}

void NotiMessage::Setup(NotiWindow* owner) {
    _notiWindow = owner;
    if (_okBtn) {
        // Clearing first keeps a repeated Setup from stacking listeners on the button.
        _okBtn->onClick.RemoveAllListeners();
        _okBtn->onClick.AddListener([this] { OKBtnPressed(); });
    }
}

void NotiMessage::SetVisible(bool isVisible) {
    if (gameObject().activeSelf() != isVisible) gameObject().SetActive(isVisible);
}

bool NotiMessage::isVisible() const {
    return gameObject().activeSelf();
}

void NotiMessage::ShowMessage(const std::string& message) {
    SetVisible(true);
    if (_messageTxt) _messageTxt->SetText(message);
}

std::string NotiMessage::message() const {
    return _messageTxt ? _messageTxt->text() : std::string();
}

void NotiMessage::OKBtnPressed() {
    SetVisible(false);
}

TW_COMPONENT(NotiMessage)
