// The frame's groups and windows: which group answers for a window, what is refused
// (with its message) and what a rebuild runs again.
#include "ui/framework/Pane.h"
#include "ui/framework/UIFrame.h"
#include "ui/framework/Window.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

using namespace Orvel::LumoUI;

namespace {

// Builds a frame on a bare canvas, sets it up from a setting file in the test data and checks how
// groups and windows are activated, shown, hidden and rebuilt. The counting window keeps totals
// per instance, while window and pane share this event list, which gives the order of setup across
// objects. Tests that use the frame call SetUpFrame before touching its groups; that brings up the
// overlay only, so home or battle windows need ActivateGroup next. Refusals are checked through
// captured log messages and unchanged state.
std::vector<std::string> gEvents;

// Reports each callback to the shared list instead of counting, because its tests care about the
// order relative to the window.
class TestCountingPane : public Pane {
protected:
    void OnSetup() override { gEvents.push_back("pane-setup"); }
    void OnShow() override { gEvents.push_back("pane-show"); }
    void OnHide() override { gEvents.push_back("pane-hide"); }
};

// The counters belong to the instance, so a rebuilt window starts again from zero.
class TestCountingWindow : public Window {
public:
    int setups = 0, shows = 0, hides = 0;

protected:
    void OnSetup() override {
        ++setups;
        gEvents.push_back("window-setup");
    }
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
};

}  // namespace

// Registers both classes as components. No test adds them by hand; they appear when the frame
// builds its windows.
TW_COMPONENT(TestCountingPane)
TW_COMPONENT(TestCountingWindow)

namespace {

class UIFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset roots are shared by the whole process, so they are kept here and put back in
        // TearDown for the tests that follow.
        saved_ = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR});
        tw::World::Get().Clear();
        gEvents.clear();
        tw::GameObject* root = tw::World::Get().CreateObject("UI");
        root->AddComponent<tw::Canvas>();
        raycaster_ = root->AddComponent<tw::GraphicRaycaster>();
        frame_ = root->AddComponent<UIFrame>();
    }
    void TearDown() override {
        // The world goes first, so the frame is gone before the settings it was set up from are
        // released.
        tw::World::Get().Clear();
        UISetting::ReleaseAll();
        tw::Assets::SetRoots(saved_);
    }
    // Kept out of SetUp so that a test can start its log capture first and see the messages of the
    // setup itself.
    void SetUpFrame() {
        auto setting = UISetting::Load(tw::AssetRef("ui/setting.json"));
        ASSERT_NE(setting, nullptr);
        frame_->Setup(setting);
    }
    // Gives null when no active group has the window. Ask again after a group change, since an
    // earlier pointer may belong to a replaced window.
    TestCountingWindow* Counting(WindowID id) {
        return frame_->GetWindow<TestCountingWindow>(id);
    }

    std::vector<std::filesystem::path> saved_;
    UIFrame* frame_ = nullptr;
    tw::GraphicRaycaster* raycaster_ = nullptr;
};

TEST_F(UIFrameTest, AfterSetupOnlyTheOverlayIsUp) {
    tw::LogCapture log;
    SetUpFrame();
    EXPECT_EQ(frame_->currentGroup(), nullptr);
    ASSERT_NE(frame_->overlayGroup(), nullptr);
    EXPECT_EQ(frame_->overlayGroup()->ID(), GroupID::Overlay);
    EXPECT_TRUE(frame_->overlayGroup()->IsActive());

    // Noti belongs to the overlay, so it opens without a current group. Home, asked for below, is
    // refused because its group is not active yet.
    frame_->ShowWindow(WindowID::Noti);
    ASSERT_NE(Counting(WindowID::Noti), nullptr);
    EXPECT_TRUE(Counting(WindowID::Noti)->IsOpen());
    frame_->ShowWindow(WindowID::Home);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "UIFrame show window Home fail!"));
}

TEST_F(UIFrameTest, GroupsAreFoundByTheirValueWhateverTheFileOrder) {
    // The file lists the overlay first: the frame must not take it for the home group.
    SetUpFrame();
    EXPECT_EQ(frame_->group(GroupID::Home)->ID(), GroupID::Home);
    EXPECT_EQ(frame_->group(GroupID::Battle)->ID(), GroupID::Battle);
    frame_->ActivateGroup(GroupID::Home);
    ASSERT_NE(frame_->currentGroup(), nullptr);
    EXPECT_EQ(frame_->currentGroup()->ID(), GroupID::Home);
    // Activating the group already creates its windows; Map exists here without having been shown.
    EXPECT_NE(Counting(WindowID::Map), nullptr);
}

TEST_F(UIFrameTest, ShowingAnOpenWindowIsRefusedAndShowsOnce) {
    SetUpFrame();
    frame_->ActivateGroup(GroupID::Home);
    tw::LogCapture log;
    frame_->ShowWindow(WindowID::Home);
    frame_->ShowWindow(WindowID::Home);
    // The second call must be refused before it reaches OnShow, so the count stays at 1 instead of
    // 2.
    EXPECT_EQ(Counting(WindowID::Home)->shows, 1);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Show window Home fail because it already open!"));
    frame_->HideWindow(WindowID::Home);
    frame_->HideWindow(WindowID::Home);
    EXPECT_EQ(Counting(WindowID::Home)->hides, 1);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Hide window Home fail because it already hide!"));
}

TEST_F(UIFrameTest, ActivatingTheCurrentGroupKeepsItsWindowsAndReactivatingRebuildsThem) {
    SetUpFrame();
    frame_->ActivateGroup(GroupID::Home);
    TestCountingWindow* before = Counting(WindowID::Home);
    ASSERT_NE(before, nullptr);
    tw::LogCapture log;
    frame_->ActivateGroup(GroupID::Home);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Activate group Home fail!"));
    // The same address shows that the refused activation did not rebuild the window.
    EXPECT_EQ(Counting(WindowID::Home), before);

    frame_->ReActiveGroup(GroupID::Home);
    TestCountingWindow* after = Counting(WindowID::Home);
    ASSERT_NE(after, nullptr);
    // From the rebuild on, the old pointer serves only as an address to compare with.
    EXPECT_NE(after, before);
    // A fresh instance set up once counts 1; setting up the old one again would have given 2.
    EXPECT_EQ(after->setups, 1);
    EXPECT_FALSE(after->IsOpen());

    // Only the current group can be reactivated, and that is still Home.
    frame_->ReActiveGroup(GroupID::Battle);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "ReActiveGroup group Battle fail!"));
}

TEST_F(UIFrameTest, TheOverlayCannotBecomeTheCurrentGroup) {
    SetUpFrame();
    tw::LogCapture log;
    frame_->ActivateGroup(GroupID::Overlay);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Activate group Overlay fail!"));
    EXPECT_EQ(frame_->currentGroup(), nullptr);
}

TEST_F(UIFrameTest, AWindowInTheCurrentGroupAndTheOverlayResolvesToTheCurrentGroup) {
    SetUpFrame();
    // Overlay and battle are both active from here, so both could answer for a window configured
    // in each.
    frame_->ActivateGroup(GroupID::Battle);
    // Load is configured in both; the battle group's copy has no window component.
    EXPECT_EQ(frame_->GetActiveGroupContainWindow(WindowID::Load), frame_->currentGroup());
}

TEST_F(UIFrameTest, SwitchingGroupsDropsTheWindowsOfTheOldOne) {
    SetUpFrame();
    frame_->ActivateGroup(GroupID::Home);
    frame_->ShowWindow(WindowID::Home);
    frame_->ActivateGroup(GroupID::Battle);
    // Started before the lookup, because the lookup itself logs the message checked below.
    tw::LogCapture log;
    EXPECT_EQ(Counting(WindowID::Home), nullptr);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "UIFrame get window Home fail!"));
    // The old group's windows are dropped, not merely hidden, so a lookup for one finds nothing.
    EXPECT_TRUE(frame_->group(GroupID::Home)->Windows().empty());
    EXPECT_FALSE(frame_->group(GroupID::Home)->IsActive());
    EXPECT_NE(Counting(WindowID::Battle), nullptr);
}

TEST_F(UIFrameTest, ATemplateWithoutAWindowIsReportedAndSkipped) {
    // Has to exist before SetUpFrame, which logs the message while it builds the overlay.
    tw::LogCapture log;
    SetUpFrame();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error,
                             "Windows setup fail. NoWindow dont have Window component!"));
    // count() asks for the key without adding it, so the check cannot create the entry it looks
    // for.
    EXPECT_EQ(frame_->overlayGroup()->Windows().count(WindowID::Load), 0u);
    EXPECT_NE(Counting(WindowID::Noti), nullptr);
    // Asking for it is refused, not a crash.
    frame_->ShowWindow(WindowID::Load);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "UIFrame show window Load fail!"));
}

TEST_F(UIFrameTest, PanesAreSetUpBeforeTheirWindowAndShowOneAtATime) {
    SetUpFrame();
    // Guards the three indexes below. Noti has two panes, so the list must begin with two pane
    // setups followed by the window's own.
    ASSERT_GE(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0], "pane-setup");
    EXPECT_EQ(gEvents[1], "pane-setup");
    EXPECT_EQ(gEvents[2], "window-setup");
    TestCountingWindow* noti = Counting(WindowID::Noti);
    ASSERT_EQ(noti->Panes().size(), 2u);
    // Showing one pane closes the other, checked in both directions so that the starting state
    // cannot hide a mistake.
    noti->ShowPane(1);
    EXPECT_FALSE(noti->Panes()[0]->IsOpen());
    EXPECT_TRUE(noti->Panes()[1]->IsOpen());
    noti->ShowPane(0);
    EXPECT_TRUE(noti->Panes()[0]->IsOpen());
    EXPECT_FALSE(noti->Panes()[1]->IsOpen());
    // Showing or hiding the window leaves its panes as they are.
    frame_->ShowWindow(WindowID::Noti);
    frame_->HideWindow(WindowID::Noti);
    EXPECT_TRUE(noti->Panes()[0]->IsOpen());
    noti->HideAllPanes();
    EXPECT_FALSE(noti->Panes()[0]->IsOpen());
}

TEST_F(UIFrameTest, BlockingTheScreenTurnsThePointerRaycasterOff) {
    SetUpFrame();
    frame_->RequestBlockScreen();
    // The raycaster sits on the same object as the frame; while it is disabled, the canvas gets no
    // pointer hits.
    EXPECT_FALSE(raycaster_->enabled());
    frame_->RequestUnblockScreen();
    EXPECT_TRUE(raycaster_->enabled());
}

TEST_F(UIFrameTest, AMissingSettingFileIsReportedWithItsName) {
    tw::LogCapture log;
    EXPECT_EQ(UISetting::Load(tw::AssetRef("ui/missing.json")), nullptr);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "ui/missing.json"));
}

}  // namespace
