/*
 * Passes wallet and message requests on to two child components; when a child is missing, its
 * requests do nothing. OnSetup hands both children this window and hides the message box, while
 * the wallet keeps whatever visibility it had.
 */
#include "ui/screens/NotiWindow.h"

#include "ui/screens/NotiMessage.h"
#include "ui/screens/NotiWalletZone.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

void NotiWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_walletZone", _walletZone);
    ar.Field("_message", _message);
}

void NotiWindow::OnSetup() {
    Window::OnSetup();
    if (_walletZone) _walletZone->Setup(this);
    if (_message) {
        _message->Setup(this);
        _message->SetVisible(false);
    }
}

void NotiWindow::ShowWallet(bool isShow) {
    if (_walletZone) _walletZone->SetVisible(isShow);
}

bool NotiWindow::walletVisible() const {
    return _walletZone && _walletZone->gameObject().activeSelf();
}

void NotiWindow::ShowMessage(const std::string& message) {
    if (!_message) return;
    _message->SetVisible(true);
    _message->ShowMessage(message);
}

TW_COMPONENT(NotiWindow)
