/*
 * Checks the player's settings from the file on disk to their effect in the running game. Some
 * tests use only Settings, which loads and saves a value in the data folder; others boot the game
 * and change the shared SettingsStore data. A change there reaches the audio sources and the
 * canvas through Apply or Commit, and after Commit it is found in the file too. Tests that need a
 * file at start-up must write it before booting.
 */
#include "DebugFixture.h"

#include "flow/AudioService.h"
#include "progress/Settings.h"
#include "progress/save/LumoSave.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/SettingsWindow.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The stream is a temporary, so it is flushed and closed by the end of the statement and a Load
// right after sees the whole text. Opening it also empties the file, so nothing of an earlier case
// remains.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

TEST_F(DebugFixture, NoSettingsFileGivesTheDefaultsQuietly) {
    const Settings s = Settings::Load(dataDir);
    EXPECT_EQ(s, Settings{});
    EXPECT_TRUE(s.musicOn);
    EXPECT_TRUE(s.soundOn);
    EXPECT_EQ(s.uiScale, UIScaleStep::Normal);
    EXPECT_FALSE(s.fullScreen);
    // A missing file is the normal state of a first start and must not be logged, unlike a damaged
    // one.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(DebugFixture, SavedSettingsLoadBackAsTheyWere) {
    Settings s;
    // Values are moved away from their defaults, so a field that was not written or not read back
    // would make the comparison below fail.
    s.musicOn = false;
    s.musicVolume = 0.3f;
    s.soundVolume = 0.7f;
    s.uiScale = UIScaleStep::Large;
    s.fullScreen = true;
    ASSERT_TRUE(s.Save(dataDir));
    EXPECT_TRUE(tw::Platform::FileExists(dataDir / "settings.json"));
    EXPECT_EQ(Settings::Load(dataDir), s);
}

TEST_F(DebugFixture, DamagedSettingsFileFallsBackToDefaultsWithAWarning) {
    // Each case gives a label for the trace, the file's text and a fragment that a warning must
    // contain, so the log names what was wrong.
    struct Case {
        const char* what;
        const char* text;
        const char* mentions;
    };
    // One bad entry discards the whole file. In the unknown key case musicOn is a valid false, yet
    // the result must equal the defaults, where it is true.
    const Case cases[] = {
        {"not JSON", "{\"musicOn\": tru", "not JSON"},
        {"wrong type", "{\"musicOn\": \"yes\"}", "musicOn"},
        {"volume out of range", "{\"soundVolume\": 3}", "soundVolume"},
        {"no such scale step", "{\"uiScale\": 7}", "uiScale"},
        {"unknown key", "{\"musicOn\": false, \"colour\": 1}", "colour"},
        {"not an object", "[1, 2]", "settings.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, warnings from an earlier case could satisfy the checks of a later one.
        log.lines.clear();
        WriteFile(dataDir / "settings.json", c.text);
        EXPECT_EQ(Settings::Load(dataDir), Settings{});
        EXPECT_TRUE(log.Has(tw::LogLevel::Warning, c.mentions));
        EXPECT_TRUE(log.Has(tw::LogLevel::Warning, "default settings"));
    }
}

TEST_F(DebugFixture, ScaleStepsAreThreeAndWrap) {
    EXPECT_LT(Settings::ScaleOf(UIScaleStep::Small), Settings::ScaleOf(UIScaleStep::Normal));
    EXPECT_LT(Settings::ScaleOf(UIScaleStep::Normal), Settings::ScaleOf(UIScaleStep::Large));
    EXPECT_EQ(Settings::NextStep(UIScaleStep::Small), UIScaleStep::Normal);
    EXPECT_EQ(Settings::NextStep(UIScaleStep::Normal), UIScaleStep::Large);
    // The last step leads back to the first, so a single button can reach all three.
    EXPECT_EQ(Settings::NextStep(UIScaleStep::Large), UIScaleStep::Small);
}

TEST_F(DebugFixture, SettingsLiveBesideTheSaveAndLeaveItAlone) {
    BootToHome();
    // Writes out whatever the start left pending, so that a late write of it cannot be mistaken
    // for a change caused by the settings.
    Progress::FlushPendingSave();
    const std::string before =
        tw::Platform::ReadAllText(Orvel::LumoSave::LumoSave::saveFilePath()).value_or("");
    SettingsStore::data().musicOn = false;
    SettingsStore::Commit();
    Progress::FlushPendingSave();
    // Flushed once more before this comparison, so a change to the save that was still waiting
    // would show here.
    EXPECT_EQ(tw::Platform::ReadAllText(Orvel::LumoSave::LumoSave::saveFilePath()).value_or(""),
              before);
    // Same folder, separate files: the settings follow the save's place without being part of it.
    EXPECT_EQ(std::filesystem::path(Orvel::LumoSave::LumoSave::saveFilePath()).parent_path(),
              Settings::PathIn(dataDir).parent_path());
    EXPECT_FALSE(Settings::Load(dataDir).musicOn);
}

TEST_F(DebugFixture, MutedSoundRecordsNoAudiblePlaysAndUnmutingRestoresThem) {
    BootToHome();
    AudioService* audio = Shortcut::Audio();
    ASSERT_NE(audio, nullptr);
    // Counts the one-shot plays that were not muted. Muted ones carry a flag in their record and
    // are passed over, and other kinds of play, such as music, do not matter here.
    auto audiblePlays = [] {
        int n = 0;
        for (const tw::PlayRecord& r : tw::AudioDevice::records())
            if (r.kind == tw::PlayKind::OneShot && !r.muted) ++n;
        return n;
    };
    SettingsStore::data().soundOn = false;
    SettingsStore::data().soundVolume = 0.4f;
    SettingsStore::Commit();
    // Drops the sounds of the start-up, which were played before the mute.
    tw::AudioDevice::ClearRecords();
    audio->PlaySound(tw::AssetRef("audio/sfx/tap.ogg"));
    EXPECT_EQ(audiblePlays(), 0);
    // Muting leaves the volume alone: the source still gets 0.4, so switching the sound on again
    // needs no other value restored.
    EXPECT_FLOAT_EQ(audio->soundSource()->volume(), 0.4f);

    SettingsStore::data().soundOn = true;
    SettingsStore::Commit();
    RunFrames(12);  // past the repeat guard of the same clip
    audio->PlaySound(tw::AssetRef("audio/sfx/tap.ogg"));
    // The records were not cleared in between, so the total of one also shows that the earlier
    // muted play stayed muted.
    EXPECT_EQ(audiblePlays(), 1);
}

TEST_F(DebugFixture, MutedMusicIsAppliedToTheMusicSource) {
    BootToHome();
    AudioService* audio = Shortcut::Audio();
    ASSERT_NE(audio, nullptr);
    SettingsStore::data().musicOn = false;
    SettingsStore::data().musicVolume = 0.2f;
    // Apply by itself has to be enough for the music source to follow the data.
    SettingsStore::Apply();
    EXPECT_TRUE(audio->musicSource()->mute());
    EXPECT_FLOAT_EQ(audio->musicSource()->volume(), 0.2f);
}

TEST_F(DebugFixture, InterfaceScaleChangesTheCanvas) {
    BootToHome();
    tw::Canvas* canvas = ui()->frame()->mainCanvas();
    ASSERT_NE(canvas, nullptr);
    // The factor at the Normal step, used as the base for every step below. As each result is
    // compared with this same base, a scale multiplied onto the previous one would fail from the
    // second step on.
    const float normal = canvas->scaleFactor();
    for (UIScaleStep step : {UIScaleStep::Small, UIScaleStep::Large, UIScaleStep::Normal}) {
        SCOPED_TRACE(tw::EnumName(step));
        SettingsStore::data().uiScale = step;
        SettingsStore::Apply();
        EXPECT_NEAR(canvas->scaleFactor(), normal * Settings::ScaleOf(step), 1e-4f);
    }
}

TEST_F(DebugFixture, SettingsFileIsAppliedAtSetup) {
    Settings s;
    s.soundOn = false;
    s.uiScale = UIScaleStep::Large;
    // Has to come before the boot, because the file is read during start-up.
    ASSERT_TRUE(s.Save(dataDir));
    // The start-up reads and applies the file.
    BootToHome();
    EXPECT_TRUE(Shortcut::Audio()->soundSource()->mute());
    EXPECT_EQ(SettingsStore::data().uiScale, UIScaleStep::Large);
    // Taken before the step is changed, since the same canvas then gives the Normal factor to
    // compare with. Large must be 1.2 times that: a canvas at 1.0 would have started at 1.2.
    const float large = ui()->frame()->mainCanvas()->scaleFactor();
    SettingsStore::data().uiScale = UIScaleStep::Normal;
    SettingsStore::Apply();
    EXPECT_NEAR(large, ui()->frame()->mainCanvas()->scaleFactor() * 1.2f, 1e-4f);
}

TEST_F(DebugFixture, SettingsWindowButtonsChangeSaveAndShowTheSettings) {
    BootToHome();
    ui()->RequestOpenWindow(WindowID::Settings);
    auto* window = ui()->GetWindow<SettingsWindow>(WindowID::Settings);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsOpen());
    EXPECT_EQ(window->musicTxt()->text(), "On");
    EXPECT_EQ(window->musicVolumeTxt()->text(), "100%");
    EXPECT_EQ(window->scaleTxt()->text(), "Normal");

    window->MusicBtnPressed();
    // Each press takes off ten points, so three bring 100% down to 70%.
    for (int i = 0; i < 3; ++i) window->MusicVolumeBtnPressed(-1);
    window->ScaleBtnPressed();
    EXPECT_EQ(window->musicTxt()->text(), "Off");
    EXPECT_EQ(window->musicVolumeTxt()->text(), "70%");
    EXPECT_EQ(window->scaleTxt()->text(), "Large");
    // The test never calls Commit, so finding the new values in the file shows that the buttons
    // save on their own.
    const Settings saved = Settings::Load(dataDir);
    EXPECT_FALSE(saved.musicOn);
    // Compared with a tolerance, as 0.7 is reached by steps in floating point and also passes
    // through text in the file.
    EXPECT_NEAR(saved.musicVolume, 0.7f, 1e-5f);
    EXPECT_EQ(saved.uiScale, UIScaleStep::Large);
    EXPECT_TRUE(Shortcut::Audio()->musicSource()->mute());

    // The volume stays within its range however often it is pressed.
    for (int i = 0; i < 15; ++i) window->SoundVolumeBtnPressed(1);
    EXPECT_FLOAT_EQ(SettingsStore::data().soundVolume, 1.f);
    // Fifteen presses from full volume go past the bottom of the range, and the value must stop at
    // zero rather than turn negative.
    for (int i = 0; i < 15; ++i) window->SoundVolumeBtnPressed(-1);
    EXPECT_FLOAT_EQ(SettingsStore::data().soundVolume, 0.f);

    window->CloseBtnPressed();
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Settings));
}
