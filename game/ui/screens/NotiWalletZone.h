// Coins and gems held, on every home screen and result screen. Refreshes whenever the
// progress reports a currency change while the zone is enabled.
#pragma once

#include "util/EventDispatcher.h"

#include "engine/core/Component.h"

#include <string>

namespace tw {
class Text;
}

class Inventory;
class NotiWindow;

class NotiWalletZone : public tw::Component {
public:
    void Setup(NotiWindow* owner);
    void SetVisible(bool isVisible);
    void OnWalletChanged();
    // What the zone shows (tests).
    std::string coinText() const;
    std::string gemText() const;

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(tw::Archive& ar) override;

private:
    tw::Text* _coinTxt = nullptr;
    tw::Text* _gemTxt = nullptr;
    NotiWindow* _notiWindow = nullptr;
    // One callback for every enable cycle, so removing it finds the one registered.
    Orvel::Util::EventCallback _onWalletChange;
    bool _registered = false;
};
