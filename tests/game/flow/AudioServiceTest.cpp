#include "flow/AudioService.h"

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
        audio = tw::World::Get().CreateObject("Audio")->AddComponent<AudioService>();
        audio->Setup();
        AudioService::SetOutput({[this](const AudioClip& c, bool loop) {
                                     music.push_back(c.path + (loop ? " loop" : ""));
                                 },
                                 [this](const AudioClip& c) { sounds.push_back(c.path); },
                                 {},
                                 {}});
    }
    void TearDown() override {
        AudioService::SetOutput({});
        tw::World::Get().Clear();
        tw::Time::Reset();
    }
    // Advances real time by seconds (game time follows the scale).
    void Wait(float seconds) { tw::Time::BeginFrame(seconds); }

    AudioService* audio = nullptr;
    std::vector<std::string> music, sounds;
};
}  // namespace

TEST_F(AudioServiceTest, SameClipThrottledOnRealTime) {
    AudioClip hit("audio/sfx/hit.ogg");
    audio->PlaySound(hit);  // 0.00
    Wait(0.05f);
    audio->PlaySound(hit);  // 0.05: dropped
    Wait(0.07f);
    audio->PlaySound(hit);  // 0.12
    EXPECT_EQ(sounds, (std::vector<std::string>{"audio/sfx/hit.ogg", "audio/sfx/hit.ogg"}));
    EXPECT_EQ(audio->soundPlays(), 2);
}

TEST_F(AudioServiceTest, ThrottleKeepsRunningWhilePaused) {
    tw::Time::SetTimeScale(0.f);
    AudioClip hit("audio/sfx/hit.ogg");
    Wait(0.01f);
    audio->PlaySound(hit);
    Wait(0.05f);
    audio->PlaySound(hit);
    Wait(0.07f);
    audio->PlaySound(hit);
    EXPECT_EQ(tw::Time::time(), 0.0);
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(AudioServiceTest, DifferentClipsNeverBlockEachOther) {
    audio->PlaySound(AudioClip("audio/sfx/hit.ogg"));
    audio->PlaySound(AudioClip("audio/sfx/arrow.ogg"));
    audio->PlaySound(AudioClip("audio/sfx/hit.ogg"));
    EXPECT_EQ(sounds, (std::vector<std::string>{"audio/sfx/hit.ogg", "audio/sfx/arrow.ogg"}));
    audio->PlaySound(AudioClip());  // no clip: nothing
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(AudioServiceTest, MusicReplacesAndNullKeepsIt) {
    audio->PlayMusic(AudioClip("audio/music/menu.ogg"));
    audio->PlayMusic(AudioClip());
    EXPECT_EQ(audio->musicSource().clip.path, "audio/music/menu.ogg");
    EXPECT_TRUE(audio->musicSource().playing);
    audio->PlayMusic(AudioClip("audio/music/battle.ogg"));
    EXPECT_EQ(music, (std::vector<std::string>{"audio/music/menu.ogg loop",
                                               "audio/music/battle.ogg loop"}));
    EXPECT_FALSE(audio->soundSource().loop);
}

TEST_F(AudioServiceTest, MuteOnlyOnChange) {
    int mutes = 0;
    AudioService::SetOutput({{}, {}, [&](bool) { ++mutes; }, [&](bool) { ++mutes; }});
    audio->TurnMusicOnOff(true);  // already on
    EXPECT_EQ(mutes, 0);
    audio->TurnMusicOnOff(false);
    audio->TurnMusicOnOff(false);
    EXPECT_TRUE(audio->musicSource().mute);
    audio->TurnSoundOnOff(false);
    audio->TurnSoundOnOff(true);
    EXPECT_FALSE(audio->soundSource().mute);
    EXPECT_EQ(mutes, 3);
}
