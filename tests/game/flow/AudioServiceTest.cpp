/*
 * Checks music and sound playback through the list of plays that the audio device records. The
 * fixture creates one source for music and one for sound, hands both to the service and only then
 * calls Setup. Repeats of one clip are held back for a short stretch of real time, so the tests
 * move the clock by hand with Wait. The clock, the world and the records are global and are reset
 * before and after each test.
 */
#include "flow/AudioService.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Time::Reset();
        tw::World::Get().Clear();
        tw::AudioDevice::ClearRecords();
        tw::GameObject* go = tw::World::Get().CreateObject("Audio");
        music = tw::World::Get()
                    .CreateObject("Music", &go->transform())
                    ->AddComponent<tw::AudioSource>();
        sound = tw::World::Get()
                    .CreateObject("Sound", &go->transform())
                    ->AddComponent<tw::AudioSource>();
        audio = go->AddComponent<AudioService>();
        audio->SetSources(music, sound);
        audio->Setup();
    }
    void TearDown() override {
        tw::World::Get().Clear();
        tw::AudioDevice::ClearRecords();
        tw::Time::Reset();
    }
    // Advances real time by seconds (game time follows the scale).
    void Wait(float seconds) { tw::Time::BeginFrame(seconds); }
    // Filters the records by kind and keeps their order, so a test can compare whole sequences.
    std::vector<std::string> Played(tw::PlayKind kind) const {
        std::vector<std::string> out;
        for (const tw::PlayRecord& r : tw::AudioDevice::records())
            if (r.kind == kind) out.push_back(r.clip);
        return out;
    }

    AudioService* audio = nullptr;
    tw::AudioSource* music = nullptr;
    tw::AudioSource* sound = nullptr;
};
const AudioClipRef kHit("audio/sfx/hit.ogg");
const AudioClipRef kArrow("audio/sfx/arrow.ogg");
}  // namespace

TEST_F(AudioServiceTest, SameClipThrottledOnRealTime) {
    audio->PlaySound(kHit);  // 0.00
    Wait(0.05f);
    audio->PlaySound(kHit);  // 0.05: dropped
    Wait(0.07f);
    audio->PlaySound(kHit);  // 0.12
    EXPECT_EQ(Played(tw::PlayKind::OneShot), (std::vector<std::string>{kHit.path, kHit.path}));
}

TEST_F(AudioServiceTest, ThrottleRunsOnWhilePaused) {
    // A scale of 0 stops game time. A throttle running on game time would see no time pass and
    // drop the third play as well; two records show that it runs on real time.
    tw::Time::SetTimeScale(0.f);
    Wait(0.01f);
    audio->PlaySound(kHit);
    Wait(0.05f);
    audio->PlaySound(kHit);
    Wait(0.07f);
    audio->PlaySound(kHit);
    EXPECT_EQ(tw::Time::time(), 0.0);
    EXPECT_EQ(Played(tw::PlayKind::OneShot).size(), 2u);
}

TEST_F(AudioServiceTest, DifferentClipsNeverBlockEachOther) {
    audio->PlaySound(kHit);
    audio->PlaySound(kArrow);
    // Dropped, as no time has passed since the first hit. Remembering only the last clip would let
    // it through, because the arrow came in between.
    audio->PlaySound(kHit);
    audio->PlaySound(AudioClipRef());  // no clip: nothing
    EXPECT_EQ(Played(tw::PlayKind::OneShot), (std::vector<std::string>{kHit.path, kArrow.path}));
}

TEST_F(AudioServiceTest, MusicLoopsAndNullKeepsIt) {
    audio->PlayMusic(AudioClipRef("audio/music/menu.ogg"));
    audio->PlayMusic(AudioClipRef());
    EXPECT_EQ(music->clip().path, "audio/music/menu.ogg");
    EXPECT_TRUE(music->isPlaying());
    audio->PlayMusic(AudioClipRef("audio/music/battle.ogg"));
    // Just two records: the empty clip started nothing and did not restart the menu music.
    EXPECT_EQ(Played(tw::PlayKind::Music),
              (std::vector<std::string>{"audio/music/menu.ogg", "audio/music/battle.ogg"}));
    for (const tw::PlayRecord& r : tw::AudioDevice::records())
        if (r.kind == tw::PlayKind::Music) EXPECT_TRUE(r.loop);
    EXPECT_FALSE(sound->loop());
}

TEST_F(AudioServiceTest, MuteSwitches) {
    audio->TurnMusicOnOff(false);
    EXPECT_TRUE(music->mute());
    // The argument is the wanted state, not a toggle, so repeating it must not switch the music
    // back on.
    audio->TurnMusicOnOff(false);
    EXPECT_TRUE(music->mute());
    audio->TurnMusicOnOff(true);
    EXPECT_FALSE(music->mute());
    audio->TurnSoundOnOff(false);
    // A muted sound is still played and recorded, with its muted flag set. The music source is not
    // affected.
    audio->PlaySound(kHit);
    ASSERT_FALSE(tw::AudioDevice::records().empty());
    EXPECT_TRUE(tw::AudioDevice::records().back().muted);
    EXPECT_FALSE(music->mute());
}
