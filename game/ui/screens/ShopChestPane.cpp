/*
 * Forwards setup, show and change events from the chest page to its cards. Cards are matched to
 * chest kinds by position, so the serialized list has to follow the order that EnumValues yields
 * for ChestID. One callback serves both the chest and the currency event.
 */
#include "ui/screens/ShopChestPane.h"

#include "ui/screens/ShopChestUI.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"

void ShopChestPane::Serialize(tw::Archive& ar) {
    Pane::Serialize(ar);
    ar.Field("_chestUIs", _chestUIs);
}

void ShopChestPane::OnSetup() {
    Pane::OnSetup();
    size_t i = 0;
    for (ChestID id : EnumValues<ChestID>()) {
        // The index advances past a missing card too, so a gap does not shift later kinds; kinds
        // beyond the end of the list get no card.
        if (i < _chestUIs.size() && _chestUIs[i]) _chestUIs[i]->Setup(id);
        ++i;
    }
}

void ShopChestPane::OnShow() {
    Pane::OnShow();
    for (ShopChestUI* ui : _chestUIs)
        if (ui) ui->OnShow();
}

void ShopChestPane::OnChestChanged() {
    for (ShopChestUI* ui : _chestUIs)
        if (ui) ui->OnChestChanged();
}

void ShopChestPane::OnEnable() {
    if (!_onChestChanged)
        _onChestChanged =
            Orvel::Util::MakeEventCallback([this](const std::any&) { OnChestChanged(); });
    if (!_listening) {
        Orvel::Util::EventDispatcher::RegisterListener(EventID::ChestChange, _onChestChanged);
        // Gems decide whether a chest can be bought.
        Orvel::Util::EventDispatcher::RegisterListener(EventID::CurrencyChange, _onChestChanged);
        _listening = true;
    }
}

void ShopChestPane::OnDisable() {
    // One flag stands for both registrations, so they have to be added and removed together. It
    // also makes the call from OnDestroy harmless after an earlier OnDisable.
    if (_listening) {
        Orvel::Util::EventDispatcher::RemoveListener(EventID::ChestChange, _onChestChanged);
        Orvel::Util::EventDispatcher::RemoveListener(EventID::CurrencyChange, _onChestChanged);
        _listening = false;
    }
}

TW_COMPONENT(ShopChestPane)
