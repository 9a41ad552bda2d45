// The notification overlay: the message box shows the latest message until OK, and the
// wallet follows every change of the coins and gems held, also one made while hidden.
#include "ScreensFixture.h"

#include "ui/screens/NotiMessage.h"
#include "ui/screens/NotiWalletZone.h"
#include "ui/screens/NotiWindow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "progress/Inventory.h"

TEST_F(ScreensFixture, MessageBoxReplacesItsTextAndOkHidesIt) {
    BootToHome();
    NotiWindow* noti = ui()->notiWindow();
    ASSERT_TRUE(noti && noti->IsOpen());
    NotiMessage* box = noti->messageBox();
    EXPECT_FALSE(box->isVisible());

    noti->ShowMessage("First");
    noti->ShowMessage("Second");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->message(), "Second");

    // The box's own OK button, as the player presses it.
    tw::Button* ok = box->gameObject()
                         .transform()
                         .Find("Panel/OkButton")
                         ->gameObject()
                         .GetComponent<tw::Button>();
    ASSERT_NE(ok, nullptr);
    ok->onClick.Invoke();
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(noti->IsOpen());  // only the box goes

    noti->ShowMessage("Third");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->message(), "Third");
}

TEST_F(ScreensFixture, WalletFollowsCurrencyChanges) {
    BootToHome();
    NotiWalletZone* wallet = ui()->notiWindow()->walletZone();
    Inventory& inventory = Progress::data()->inventory();
    ASSERT_TRUE(ui()->walletVisible());
    EXPECT_EQ(wallet->coinText(), std::to_string(inventory[CurrencyID::Coin]));
    EXPECT_EQ(wallet->gemText(), std::to_string(inventory[CurrencyID::Gem]));

    inventory.OnEarn(CurrencyID::Coin, 125);
    EXPECT_EQ(wallet->coinText(), std::to_string(inventory[CurrencyID::Coin]));
    inventory.OnEarn(CurrencyID::Gem, 7);
    EXPECT_EQ(wallet->gemText(), std::to_string(inventory[CurrencyID::Gem]));

    // Hidden (the deploy screen), then shown again: it shows what is held now.
    ui()->notiWindow()->ShowWallet(false);
    EXPECT_FALSE(ui()->walletVisible());
    inventory.OnEarn(CurrencyID::Coin, 40);
    ui()->notiWindow()->ShowWallet(true);
    EXPECT_EQ(wallet->coinText(), std::to_string(inventory[CurrencyID::Coin]));
    // Hidden and shown twice: still one listener, the wallet still follows.
    ui()->notiWindow()->ShowWallet(false);
    ui()->notiWindow()->ShowWallet(true);
    inventory.OnEarn(CurrencyID::Gem, 3);
    EXPECT_EQ(wallet->gemText(), std::to_string(inventory[CurrencyID::Gem]));
}
