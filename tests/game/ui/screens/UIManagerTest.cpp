// The UI manager over a real run: which window each phase shows, what a second request
// does, and that the overlay answers in every phase.
#include "ScreensFixture.h"

#include "ui/screens/BattleWindow.h"
#include "ui/screens/NotiMessage.h"
#include "ui/screens/NotiWindow.h"

#include "engine/core/GameObject.h"

namespace {

// Notes, when its object comes up, whether the battle window was still open.
class OpenProbe : public tw::Component {
public:
    // The probe gets its ui pointer after it is added, so an enable before that would be counted
    // but could not look at the windows.
    void OnEnable() override {
        if (ui) battleOpenAtEnable = ui->IsWindowOpen(WindowID::Battle);
        ++enables;
    }
    UIManager* ui = nullptr;
    // Starts as true, so a later false proves that OnEnable ran with ui set and found the battle
    // window closed.
    bool battleOpenAtEnable = true;
    int enables = 0;
};

// Tells when its object is freed (a hidden window's components never woke, so no
// OnDestroy): a freed window's address may be given to the next one, so an address alone
// cannot tell the old window from the new.
class DestroyProbe : public tw::Component {
public:
    ~DestroyProbe() override {
        if (destroyed) *destroyed = true;
    }
    bool* destroyed = nullptr;
};

}  // namespace

TEST_F(ScreensFixture, SecondStartOfTheBattleIsRefusedAndChangesNothing) {
    ToFight();
    ASSERT_TRUE(ui()->IsWindowOpen(WindowID::Battle));
    BattleWindow* before = ui()->battleWindow();
    // Captured from here on, so the single error counted below belongs to the second start and not
    // to the boot.
    tw::LogCapture log;
    ui()->OnStartBattle();
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 1);
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "Show window Battle fail because it already open!"));
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Battle));
    EXPECT_EQ(ui()->battleWindow(), before);
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Deploy));
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Pause));
    EXPECT_FALSE(ui()->walletVisible());
}

TEST_F(ScreensFixture, ReloadingTheBattleGivesANewBattleWindow) {
    BootToHome();
    EXPECT_EQ(ui()->battleWindow(), nullptr);  // home group current
    HomeToBattle();
    BattleWindow* old = ui()->battleWindow();
    ASSERT_NE(old, nullptr);
    bool oldDestroyed = false;
    old->gameObject().AddComponent<DestroyProbe>()->destroyed = &oldDestroyed;
    tw::Task<> reload = ui()->ReloadBattle();
    EXPECT_TRUE(reload.IsSucceeded() && reload.IsCompleted());
    BattleWindow* fresh = ui()->battleWindow();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject().GetComponent<DestroyProbe>(), nullptr);  // a new object
    EXPECT_EQ(fresh, ui()->GetWindow<BattleWindow>(WindowID::Battle));
    EXPECT_FALSE(fresh->IsOpen());
    RunFrames(1);
    EXPECT_TRUE(oldDestroyed);
    EXPECT_EQ(ui()->battleWindow(), fresh);
}

TEST_F(ScreensFixture, LostBattleShowsLoseAfterTheBattleWindowWentAway) {
    ToFight();
    auto* lose = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Lose);
    auto* win = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Win);
    ASSERT_TRUE(lose && win);
    // The count of exactly one enable below also shows that adding the probe to the closed window
    // did not enable it.
    OpenProbe* loseProbe = lose->gameObject().AddComponent<OpenProbe>();
    OpenProbe* winProbe = win->gameObject().AddComponent<OpenProbe>();
    // The win probe gets no ui because only its count matters: it must stay at zero.
    loseProbe->ui = ui();
    ui()->OnBattleEnd(false);
    EXPECT_EQ(loseProbe->enables, 1);
    EXPECT_FALSE(loseProbe->battleOpenAtEnable);
    EXPECT_EQ(winProbe->enables, 0);
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Lose));
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Battle));
    EXPECT_TRUE(ui()->walletVisible());
    // Half a second of frames, to catch a win window that would open late.
    RunFrames(30);
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Win));
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Lose));
}

TEST_F(ScreensFixture, MessagesReachThePlayerAtHomeAndInBattle) {
    BootToHome();
    NotiMessage* box = ui()->notiWindow()->messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    ui()->RequestShowMessage("Not enough coins");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->message(), "Not enough coins");
    box->OKBtnPressed();
    EXPECT_FALSE(box->isVisible());

    HomeToBattle();
    DeployAndFight();
    // The overlay outlives the group switches: the same box answers.
    EXPECT_EQ(ui()->notiWindow()->messageBox(), box);
    tw::LogCapture log;
    ui()->RequestShowMessage("The tide turns");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->message(), "The tide turns");
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    // A message lies over the battle window and does not close it.
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Battle));
}
