/*
 * Mirrors the coin and gem counts of the player's inventory into two labels. OnWalletChanged does
 * the whole refresh and is reached from Setup, from OnEnable and from the CurrencyChange event,
 * which is listened to between OnEnable and OnDisable.
 */
#include "ui/screens/NotiWalletZone.h"

#include "progress/Inventory.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

void NotiWalletZone::Serialize(tw::Archive& ar) {
    ar.Field("_coinTxt", _coinTxt);
    ar.Field("_gemTxt", _gemTxt);
}

void NotiWalletZone::Setup(NotiWindow* owner) {
    _notiWindow = owner;
    OnWalletChanged();
}

void NotiWalletZone::SetVisible(bool isVisible) {
    if (gameObject().activeSelf() != isVisible) gameObject().SetActive(isVisible);
}

void NotiWalletZone::OnWalletChanged() {
    ProgressData* data = Progress::data();
    // Without progress data the labels keep their last text; they do not drop to zero.
    if (!data) return;
    const Inventory& inventory = data->inventory();
    if (_coinTxt) _coinTxt->SetText(std::to_string(inventory[CurrencyID::Coin]));
    if (_gemTxt) _gemTxt->SetText(std::to_string(inventory[CurrencyID::Gem]));
}

std::string NotiWalletZone::coinText() const {
    return _coinTxt ? _coinTxt->text() : std::string();
}

std::string NotiWalletZone::gemText() const {
    return _gemTxt ? _gemTxt->text() : std::string();
}

void NotiWalletZone::OnEnable() {
    if (!_onWalletChange)
        _onWalletChange =
            Orvel::Util::MakeEventCallback([this](const std::any&) { OnWalletChanged(); });
    // The flag keeps a second OnEnable from registering the callback twice.
    if (!_registered) {
        Orvel::Util::EventDispatcher::RegisterListener(EventID::CurrencyChange, _onWalletChange);
        _registered = true;
    }
    // Currency changes raised while the zone was disabled were not heard, so the counts are read
    // afresh here.
    OnWalletChanged();
}

void NotiWalletZone::OnDisable() {
    if (!_registered) return;
    Orvel::Util::EventDispatcher::RemoveListener(EventID::CurrencyChange, _onWalletChange);
    _registered = false;
}

TW_COMPONENT(NotiWalletZone)
