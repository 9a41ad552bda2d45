// The audio sources: music and overlapping one-shots as the silent device records
// them, mute, bad clips, and the same requests on a real (dummy-driver) mixer.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

namespace {

const tw::AssetRef kMenu{"audio/music/menu.ogg"};
const tw::AssetRef kTap{"audio/sfx/tap.ogg"};
const tw::AssetRef kHit{"audio/sfx/hit.ogg"};

// World, device, records and loaded clips are process-wide, so both SetUp and TearDown reset them.
// A closed device is the silent one, which most tests here rely on.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::AudioDevice::Close();
        tw::AudioDevice::ClearRecords();
        tw::AudioClip::ReleaseAll();
        // For the length of a test the test data folder comes in front of the two usual roots;
        // TearDown puts those two back.
        tw::Assets::SetRoots({TW_TEST_DATA_DIR, TW_CONTENT_DIR, TW_GENERATED_DIR});
        tw::GameObject* go = tw::World::Get().CreateObject("Audio");
        music = go->AddComponent<tw::AudioSource>();
        music->SetMusic(true);
        music->SetLoop(true);
        music->SetClip(kMenu);
        sound = go->AddComponent<tw::AudioSource>();
    }
    void TearDown() override {
        tw::World::Get().Clear();
        tw::AudioClip::ReleaseAll();
        tw::AudioDevice::Close();
        tw::Assets::SetRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
    }
    // Both components sit on one object that belongs to the World, so these pointers must not be
    // used after the World is cleared.
    tw::AudioSource* music = nullptr;
    tw::AudioSource* sound = nullptr;
};

// Requests are kept in call order, and the repeated tap gets its own record instead of being
// merged with the first.
TEST_F(AudioTest, SilentDeviceRecordsMusicAndOverlappingOneShots) {
    ASSERT_TRUE(tw::AudioDevice::silent());
    music->Play();
    sound->PlayOneShot(kTap);
    sound->PlayOneShot(kHit, 0.5f);
    sound->PlayOneShot(kTap);
    const auto& r = tw::AudioDevice::records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].clip, "audio/music/menu.ogg");
    EXPECT_EQ(r[0].kind, tw::PlayKind::Music);
    EXPECT_TRUE(r[0].loop);
    EXPECT_EQ(r[1].clip, "audio/sfx/tap.ogg");
    EXPECT_EQ(r[1].kind, tw::PlayKind::OneShot);
    EXPECT_EQ(r[2].clip, "audio/sfx/hit.ogg");
    EXPECT_FLOAT_EQ(r[2].volume, 0.5f);
    EXPECT_EQ(r[3].clip, "audio/sfx/tap.ogg");
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
}

// Muting does not drop a request. The flag is taken at the time of the call, so the same source
// gives one muted and one unmuted record.
TEST_F(AudioTest, MutedRequestsAreRecordedAsMuted) {
    music->SetMute(true);
    music->Play();
    sound->SetMute(true);
    sound->PlayOneShot(kTap);
    sound->SetMute(false);
    sound->PlayOneShot(kTap);
    const auto& r = tw::AudioDevice::records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].muted);
    EXPECT_TRUE(r[1].muted);
    EXPECT_FALSE(r[2].muted);
}

// Load reports a failure by returning null and by naming both path and reason in the text. The
// cases fail for different causes: a missing file, wrong content, and a path that climbs out of
// the roots.
TEST_F(AudioTest, BadClipsAreRefusedWithTheReason) {
    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c :
         {Case{"audio/sfx/none.ogg", "no such file"}, Case{"not_ogg.ogg", "not an OGG file"},
          Case{"../escape.ogg", "not a safe asset path"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(tw::AudioClip::Load(tw::AssetRef{c.path}, &error), nullptr);
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    tw::LogCapture log;
    // PlayOneShot is given no error string to fill, so a clip it cannot load has to show up in the
    // log.
    sound->PlayOneShot(tw::AssetRef{"audio/sfx/none.ogg"});
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "audio/sfx/none.ogg"));
}

TEST_F(AudioTest, RealMixerPlaysMusicAndOverlapsSounds) {
    // The test environment selects SDL's dummy audio driver, which opens and mixes.
    ASSERT_TRUE(tw::AudioDevice::Open(false));
    EXPECT_FALSE(tw::AudioDevice::silent());
    music->Play();
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_TRUE(music->isPlaying());
    sound->PlayOneShot(kTap);
    sound->PlayOneShot(kHit);
    EXPECT_GE(Mix_Playing(-1), 2);  // both at once on separate channels
    music->SetMute(true);
    // -1 only queries the music volume and leaves it unchanged.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    music->SetMute(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    // One music start and two one-shots make 3: a real device records as well, and switching mute
    // adds nothing.
    ASSERT_EQ(tw::AudioDevice::records().size(), 3u);
    // Another music source takes the music channel over.
    auto* other = tw::World::Get().CreateObject("Battle")->AddComponent<tw::AudioSource>();
    other->SetMusic(true);
    other->SetClip(tw::AssetRef{"audio/music/battle.ogg"});
    // SDL_mixer plays a single music stream, so this replaces the first source's track. That
    // source must then report false even though music is still playing.
    other->Play();
    EXPECT_TRUE(other->isPlaying());
    EXPECT_FALSE(music->isPlaying());
    other->Stop();
    EXPECT_FALSE(Mix_PlayingMusic());
}

}  // namespace
