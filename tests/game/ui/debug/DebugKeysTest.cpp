// How the player reaches the debug window and the settings: --debug and F3, F11 and the
// full-screen setting, the settings buttons of the map and the pause window.
#include "DebugFixture.h"

#include "ui/screens/BattleDebugZone.h"
#include "ui/screens/BattleWindow.h"
#include "ui/screens/DebugWindow.h"
#include "ui/screens/MapWindow.h"
#include "ui/screens/PauseWindow.h"
#include "ui/screens/TutorialWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

namespace {

// Adds scripted keys and command-line style starts to the shared fixture. Most checks read the
// state of windows through small helpers that answer false or null when a part is not there, so
// they can be asked at any moment.
class DebugKeysTest : public DebugFixture {
protected:
    void SetUp() override {
        DebugFixture::SetUp();
        input.Attach();
    }
    // Undoes the set-up in reverse. The start options are static and outlive the test, so they are
    // reset here; otherwise a debug start would carry over into the next test.
    void TearDown() override {
        input.Detach();
        GameManager::SetStartOptions({});
        DebugFixture::TearDown();
    }
    // The key is scheduled for the coming frame, and two frames are run so that it is delivered
    // and acted on. At frame 100 it is set for 101, and the call returns after 102.
    void PressKey(int key) {
        input.Key(tw::Time::frameCount() + 1, key);
        RunFrames(2);
    }
    // As the command line would start it.
    void BootWith(bool debug, bool fullScreen) {
        tw::AppOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.fullscreen = fullScreen;
        // The option counts by being present among the registered ones, so without debug no entry
        // is made at all.
        if (debug) options.registered["--debug"] = "";
        BootGame(options);
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    }
    bool DebugUp() const { return ui()->IsWindowOpen(WindowID::Debug); }
    // True only if the battle window and its debug zone exist and the zone is active along with
    // all its parents. A zone switched on under a hidden parent does not count as shown.
    bool X2Shown() const {
        BattleWindow* battle = ui()->battleWindow();
        return battle && battle->debugZone() && battle->debugZone()->gameObject().activeInHierarchy();
    }
    // The path is relative to the window's own transform, as in "Panel/Settings". An unknown
    // window, a wrong path or an object without a button all give null, which the tests assert on.
    tw::Button* ButtonOf(WindowID window, const char* path) const {
        auto* w = ui()->GetWindow<Orvel::LumoUI::Window>(window);
        tw::Transform* t = w ? w->gameObject().transform().Find(path) : nullptr;
        return t ? t->gameObject().GetComponent<tw::Button>() : nullptr;
    }

    tw::ScriptedInput input;
};

}  // namespace

TEST_F(DebugKeysTest, DebugWindowIsDownUnlessAskedForAndF3TogglesIt) {
    BootToHome();
    EXPECT_FALSE(DebugUp());
    PressKey(SDLK_F3);
    EXPECT_TRUE(DebugUp());
    PressKey(SDLK_F3);
    EXPECT_FALSE(DebugUp());
}

TEST_F(DebugKeysTest, DebugOptionOpensTheWindowAtStart) {
    BootWith(true, false);
    EXPECT_TRUE(DebugUp());
    EXPECT_NE(ui()->debugWindow()->fps(), nullptr);
}

TEST_F(DebugKeysTest, DoubleSpeedToggleIsInTheBattleOnlyWithTheDebugWindow) {
    ToFight(1);
    EXPECT_FALSE(X2Shown());
    PressKey(SDLK_F3);
    EXPECT_TRUE(X2Shown());
    // It works: the game runs at twice the speed.
    ui()->battleWindow()->debugZone()->X2BtnPressed();
    EXPECT_TRUE(timeScale()->GetAffectStatus(TimescaleService::AffectID::DebugX2));
    // The second press turns the toggle back before the debug window goes away.
    ui()->battleWindow()->debugZone()->X2BtnPressed();
    PressKey(SDLK_F3);
    EXPECT_FALSE(X2Shown());
}

TEST_F(DebugKeysTest, DebugBattleFromTheStartShowsTheToggleWhenTheBattleScreenOpens) {
    BootWith(true, false);
    // The debug window is already up from the start here, so the toggle has to appear when the
    // battle screen opens, not in answer to F3.
    HomeToBattle();
    DeployAndFight(1);
    EXPECT_TRUE(X2Shown());
}

TEST_F(DebugKeysTest, F11KeepsTheFullScreenSettingInStepAndSavesIt) {
    BootToHome();
    // The presses below are read as on and then off, which holds only if the setting starts off.
    ASSERT_FALSE(SettingsStore::data().fullScreen);
    // No window here: the key turns the setting itself.
    PressKey(SDLK_F11);
    EXPECT_TRUE(SettingsStore::data().fullScreen);
    // Loaded afresh from the data folder, so it proves that the key press itself wrote the file.
    EXPECT_TRUE(Settings::Load(dataDir).fullScreen);
    PressKey(SDLK_F11);
    EXPECT_FALSE(Settings::Load(dataDir).fullScreen);
}

TEST_F(DebugKeysTest, FullScreenOptionWinsForTheRunWithoutBeingSaved) {
    BootWith(false, true);
    EXPECT_TRUE(SettingsStore::data().fullScreen);
    // The setting is on in memory, yet no file may exist: a start option must not become the
    // player's saved choice.
    EXPECT_FALSE(std::filesystem::exists(Settings::PathIn(dataDir)));
}

TEST_F(DebugKeysTest, MapAndPauseEachOpenTheSettings) {
    BootToHome();
    // A new game can have a tutorial step open over the map; it is put away first so that only the
    // map and the settings are in play.
    if (TutorialWindow* t = Shortcut::Tutorial(); t && t->IsOpen())
        t->Owner()->HideWindow(WindowID::Tutorial);
    tw::Button* mapBtn = ButtonOf(WindowID::Map, "Settings");
    ASSERT_NE(mapBtn, nullptr);
    mapBtn->onClick.Invoke();
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Settings));
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Map));  // over it
    // Closed again so that the later check in the battle cannot pass on this earlier opening.
    ui()->RequestHideWindow(WindowID::Settings);

    HomeToBattle();
    DeployAndFight(1);
    ui()->battleWindow()->PauseBtnPressed();
    ASSERT_TRUE(ui()->IsWindowOpen(WindowID::Pause));
    tw::Button* pauseBtn = ButtonOf(WindowID::Pause, "Panel/Settings");
    ASSERT_NE(pauseBtn, nullptr);
    pauseBtn->onClick.Invoke();
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Settings));
    // The battle stays paused under the settings.
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Pause));
    // A scale of zero shows that opening the settings did not lift the pause.
    EXPECT_FLOAT_EQ(timeScale()->CurrentScale(), 0.f);
}
