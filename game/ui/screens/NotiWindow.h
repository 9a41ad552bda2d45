// The always-present overlay: the wallet (coins and gems) and a one-button message box.
// Shown once at start-up and never hidden; only its parts change visibility.
#pragma once

#include "ui/framework/Window.h"

#include <string>

class NotiMessage;
class NotiWalletZone;

class NotiWindow : public Orvel::LumoUI::Window {
public:
    void ShowWallet(bool isShow);
    void ShowMessage(const std::string& message);

    NotiWalletZone* walletZone() const { return _walletZone; }
    NotiMessage* messageBox() const { return _message; }
    bool walletVisible() const;

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;

private:
    NotiWalletZone* _walletZone = nullptr;
    NotiMessage* _message = nullptr;
};
