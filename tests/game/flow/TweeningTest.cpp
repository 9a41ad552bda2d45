/*
 * Fills a float from 0 to 1 over game time and watches the task that reports how the fill ended.
 * Frames are stepped by hand through the world, so a run takes a predictable number of them and
 * follows the time scale.
 */
#include "flow/Tweening.h"

#include "engine/base/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

namespace {
class TweeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::Time::Reset();
    }
    void TearDown() override {
        // A test may end with its fill still running on a local float that is gone by now, so the
        // tweens are killed first.
        tw::TweenManager::KillAll();
        tw::World::Get().Clear();
        tw::Time::Reset();
    }
};
}  // namespace

TEST_F(TweeningTest, FillsOverItsDurationOfGameTime) {
    float fill = 0.7f;
    auto task = Tweening::Fill(fill, 1.f);
    // The call itself sets the value to 0, before a frame has run.
    EXPECT_EQ(fill, 0.f);
    int frames = 0;
    float last = 0.f;
    while (!task.IsCompleted() && frames < 200) {
        tw::World::Get().Frame(1.f / 60.f);
        ++frames;
        EXPECT_GE(fill, last);  // never goes back
        last = fill;
    }
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_EQ(fill, 1.f);
    // 1 s in steps of 1/60 s is 60 frames, with a small margin around it.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
}

TEST_F(TweeningTest, StandsStillWhilePaused) {
    float fill = 0.f;
    auto task = Tweening::Fill(fill, 1.f);
    tw::Time::SetTimeScale(0.f);
    for (int i = 0; i < 120; ++i) tw::World::Get().Frame(1.f / 60.f);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_LT(fill, 0.05f);
}

TEST_F(TweeningTest, KilledFillDoesNotCountAsFilled) {
    float fill = 0.f;
    auto task = Tweening::Fill(fill, 1.f);
    tw::World::Get().Frame(1.f / 60.f);
    tw::Tweens::Kill(&fill);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsSucceeded());
    EXPECT_LT(fill, 1.f);
}
