// The shop's chest page: one card per chest kind, refreshed on every chest change.
#pragma once

#include "ui/framework/Pane.h"

#include "util/EventDispatcher.h"

#include <vector>

class ShopChestUI;

class ShopChestPane : public Orvel::LumoUI::Pane {
public:
    void OnChestChanged();
    const std::vector<ShopChestUI*>& chestUIs() const { return _chestUIs; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnDisable(); }
    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    // Indexed by the kind's position in ChestID.
    std::vector<ShopChestUI*> _chestUIs;
    Orvel::Util::EventCallback _onChestChanged;
    bool _listening = false;
};
