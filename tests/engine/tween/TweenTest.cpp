/*
 * Drives easing curves, single tweens, sequences and transform tweens through simulated time and
 * checks the values, states and callbacks after chosen steps. Most tests call the tween manager
 * directly with a fixed step, so the results depend only on the seconds passed in; a few go
 * through World frames to cover time scaling and object destruction. A tween reads its start
 * through a getter and writes through a setter, both usually bound to a local variable of the
 * test. Manager, task scheduler, World and clock are shared by the process, so the fixtures reset
 * them around each test.
 */
#include "engine/async/Task.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tw::Ease;
using tw::LoopType;
using tw::Tween;
using tw::TweenManager;
using tw::Tweens::To;

// Starts each test with no tweens and a reset clock, and clears the shared state again afterwards.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        TweenManager::KillAll();
        tw::Time::Reset();
    }
    void TearDown() override {
        // Tweens still alive here point at locals of a test body that has already returned, so
        // they are dropped before anything can step them.
        TweenManager::KillAll();
        tw::TaskScheduler::Clear();
        tw::World::Get().Clear();
        tw::Time::Reset();
    }
    // n frames of dt seconds, scaled and unscaled alike.
    static void Step(float dt, int n = 1) {
        // Goes straight to the manager, past World and Time, so the time scale has no influence on
        // these steps.
        for (int i = 0; i < n; ++i) TweenManager::Update(dt, dt);
    }
    Tween FloatTween(float* v, float end, float duration) {
        // Both lambdas keep the raw pointer, so the variable must outlive the tween or the tween
        // must be killed first.
        return To([v] { return *v; }, [v](float x) { *v = x; }, end, duration);
    }
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the values upwards from 0 and stops at the first invalid one, so a gap in the enum
    // would leave the later curves untested.
    for (int i = 0; tw::EnumInfo<Ease>::IsValid(i); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(tw::EaseName(e));
        EXPECT_NEAR(tw::EaseValue(e, 0.f), 0.f, 1e-5f);
        EXPECT_NEAR(tw::EaseValue(e, 1.f), 1.f, 1e-5f);
        // Just inside the ends the curve is near them too (no jumps).
        EXPECT_NEAR(tw::EaseValue(e, 1e-4f), 0.f, 0.02f);
        EXPECT_NEAR(tw::EaseValue(e, 1.f - 1e-4f), 1.f, 0.02f);
        EXPECT_EQ(tw::ParseEase(tw::EaseName(e)), e);
    }
    EXPECT_EQ(tw::ParseEase("NoSuchEase"), std::nullopt);
}

TEST(EaseTest, KnownMidpointsAndOvershoot) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InOutQuad at a quarter is 2 * 0.25 * 0.25 = 0.125. OutBounce first touches its end value at
    // 1 / 2.75, well before the curve is over.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},          {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::OutBounce, 1.f / 2.75f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tw::EaseName(c.ease));
        EXPECT_NEAR(tw::EaseValue(c.ease, c.t), c.expected, 1e-4f);
    }
    // Back and Elastic leave the 0..1 range on the way, so a setter can receive values outside the
    // span between start and end.
    EXPECT_LT(tw::EaseValue(Ease::InBack, 0.2f), 0.f);
    EXPECT_GT(tw::EaseValue(Ease::OutBack, 0.8f), 1.f);
    EXPECT_GT(tw::EaseValue(Ease::OutElastic, 0.2f), 1.f);
    // Outside 0..1 the progress is clamped.
    EXPECT_EQ(tw::EaseValue(Ease::OutBack, 2.f), 1.f);
    EXPECT_EQ(tw::EaseValue(Ease::InQuad, -1.f), 0.f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0.f;
    Tween t = FloatTween(&v, 10.f, 1.f);
    Step(0.5f);
    // OutQuad halfway is 1 - 0.5 * 0.5 = 0.75, and 0.75 of 10 is 7.5.
    EXPECT_NEAR(v, 7.5f, 1e-4f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 10.f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillLeavesTheValueWhereItWasAndSkipsOnComplete) {
    float v = 0.f;
    int completes = 0, kills = 0;
    Tween t = FloatTween(&v, 10.f, 1.f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    Step(0.3f);
    t.Kill();
    EXPECT_NEAR(v, 3.f, 1e-4f);
    Step(1.f);
    EXPECT_NEAR(v, 3.f, 1e-4f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    t.Kill(true);  // already dead: nothing happens
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndFiresCallbacksOnce) {
    float v = 0.f;
    std::vector<std::string> events;
    // Loops one and three run forwards and loop two backwards, so the jump lands on 10; an even
    // count would land on the start value.
    Tween t = FloatTween(&v, 10.f, 1.f)
                  .SetLoops(3, LoopType::Yoyo)
                  .OnComplete([&] { events.push_back("complete"); })
                  .OnKill([&] { events.push_back("kill"); });
    Step(0.2f);
    t.Kill(true);
    EXPECT_FLOAT_EQ(v, 10.f) << "three yoyo loops end forwards";
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_TRUE(t.IsComplete());
    Step(1.f);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, KillWithCompleteBeforeTheFirstFrameStillReachesTheEnd) {
    float v = 4.f;
    Tween t = FloatTween(&v, 10.f, 1.f).SetDelay(5.f);
    // The delay is still running and no frame has passed, yet completing writes the end value.
    t.Kill(true);
    EXPECT_FLOAT_EQ(v, 10.f);
}

TEST_F(TweenTest, RestartAndYoyoLoops) {
    struct Case {
        LoopType type;
        float at1_25;  // value 1.25 s in
        float atEnd;
    };
    // At 1.25 s the second loop is a quarter done: Restart has climbed from 0 again to 2.5, while
    // Yoyo has come back from 10 to 7.5. After both loops Yoyo is back at 0.
    const Case cases[] = {{LoopType::Restart, 2.5f, 10.f}, {LoopType::Yoyo, 7.5f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == LoopType::Restart ? "Restart" : "Yoyo");
        float v = 0.f;
        int completes = 0;
        Tween t =
            FloatTween(&v, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete([&] {
                ++completes;
            });
        Step(0.25f, 5);
        EXPECT_NEAR(v, c.at1_25, 1e-4f);
        EXPECT_TRUE(t.IsActive());
        Step(0.25f, 3);
        EXPECT_NEAR(v, c.atEnd, 1e-4f);
        EXPECT_TRUE(t.IsComplete());
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteUntilKilled) {
    float v = 0.f;
    Tween t = FloatTween(&v, 1.f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Step(0.1f, 1000);
    EXPECT_TRUE(t.IsActive());
    EXPECT_GE(v, 0.f);
    EXPECT_LE(v, 1.f);
    // An endless tween has no last loop to jump to; completing it here gives the forward end, 1.
    t.Kill(true);
    EXPECT_FLOAT_EQ(v, 1.f);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, DelayHoldsTheValueAndTheStartIsReadWhenItEnds) {
    float v = 0.f;
    Tween t = FloatTween(&v, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(v, 0.f);
    v = 6.f;  // changed during the delay: the tween starts from here
    // This step uses up the delay exactly, with no time left over for movement. The next half
    // second therefore goes halfway from 6 to 10, which is 8.
    Step(0.25f);
    Step(0.5f);
    EXPECT_NEAR(v, 8.f, 1e-4f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 10.f);
}

TEST_F(TweenTest, UnscaledTweenMovesWhileTheGameIsPausedAndAScaledOneDoesNot) {
    float scaled = 0.f, unscaled = 0.f;
    // The returned handles are thrown away on purpose: a tween keeps running without one.
    FloatTween(&scaled, 1.f, 1.f).SetEase(Ease::Linear);
    FloatTween(&unscaled, 1.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
    // With scale 0 a frame of 0.1 s counts as no time for the scaled tween and as 0.1 s for the
    // unscaled one.
    tw::Time::SetTimeScale(0.f);
    // Through the real frame loop: the first tween hooked the manager into World.
    for (int i = 0; i < 5; ++i) tw::World::Get().Frame(0.1f);
    EXPECT_EQ(scaled, 0.f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
    tw::Time::SetTimeScale(1.f);
    for (int i = 0; i < 5; ++i) tw::World::Get().Frame(0.1f);
    EXPECT_NEAR(scaled, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(unscaled, 1.f);
}

TEST_F(TweenTest, OnStartFiresOnceAfterTheDelayAndOnUpdateEveryFrame) {
    float v = 0.f;
    int starts = 0, updates = 0;
    FloatTween(&v, 1.f, 1.f).SetDelay(0.2f).OnStart([&] { ++starts; }).OnUpdate([&] { ++updates; });
    Step(0.1f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(updates, 0);
    // The first of these five steps ends the 0.2 s delay. OnStart and an OnUpdate both come on
    // that very step, hence five updates and not four.
    Step(0.1f, 5);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 5);
    Step(1.f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 6);
    Step(1.f);
    EXPECT_EQ(updates, 6) << "finished";
}

TEST_F(TweenTest, KillingATweenFromItsOwnCallbackIsSafe) {
    float v = 0.f;
    // Declared ahead of the assignment because the OnUpdate callback captures it by reference and
    // must find the running tween in it.
    Tween t;
    int kills = 0;
    t = FloatTween(&v, 1.f, 1.f).SetEase(Ease::Linear).OnKill([&] { ++kills; });
    t.OnUpdate([&] {
        if (v >= 0.5f) t.Kill();
    });
    // The second step reaches 0.5 and kills the tween from inside its own update; the six steps
    // after it must neither move the value nor fire OnKill again.
    Step(0.25f, 8);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PauseAndPlay) {
    float v = 0.f;
    Tween t = FloatTween(&v, 1.f, 1.f).SetEase(Ease::Linear);
    Step(0.25f);
    t.Pause();
    // A full second passes while paused and is not made up later: after Play, one step of 0.25
    // leads from 0.25 to 0.5. A paused tween still counts as active.
    Step(0.25f, 4);
    EXPECT_NEAR(v, 0.25f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Step(0.25f);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
}

TEST_F(TweenTest, ColorAndVectorValues) {
    tw::Color c = tw::Color::Black();
    glm::vec2 p{0.f};
    // Each channel moves on its own, alpha included: black starts opaque, so halfway to alpha 0 is
    // 0.5.
    To([&] { return c; }, [&](tw::Color x) { c = x; }, tw::Color(1.f, 0.5f, 0.f, 0.f), 1.f)
        .SetEase(Ease::Linear);
    To([&] { return p; }, [&](glm::vec2 x) { p = x; }, glm::vec2(4.f, -2.f), 1.f)
        .SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.g, 0.25f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
    EXPECT_NEAR(p.x, 2.f, 1e-5f);
    EXPECT_NEAR(p.y, -1.f, 1e-5f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    float v = 3.f;
    // The end given is 2, but relative to the start it becomes 3 + 2 = 5.
    FloatTween(&v, 2.f, 1.f).SetRelative();
    Step(1.f);
    EXPECT_FLOAT_EQ(v, 5.f);
}

TEST_F(TweenTest, TweenMadeInACallbackStartsOnTheNextFrame) {
    float a = 0.f, b = 0.f;
    FloatTween(&a, 1.f, 0.5f).OnComplete([&] { FloatTween(&b, 1.f, 1.f).SetEase(Ease::Linear); });
    // The new tween is made while the manager is inside this update. It gets none of this step's
    // time, and it alone is counted as active afterwards.
    Step(0.5f);
    EXPECT_EQ(b, 0.f);
    EXPECT_EQ(TweenManager::activeCount(), 1u);
    Step(0.5f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
}

TEST_F(TweenTest, SequencePlaysInOrderWithIntervalsCallbacksAndJoins) {
    float a = 0.f, b = 0.f, c = 0.f;
    std::vector<std::string> events;
    // The text is captured by value because it is a parameter that is gone once note returns;
    // events outlives the callbacks and is captured by reference.
    auto note = [&](std::string what) { return [&events, what] { events.push_back(what); }; };
    tw::Sequence s = tw::Sequence::Create();
    // The timeline is a from 0 to 1, a gap to 1.5, the callback at 1.5, then b from 1.5 to 2.5
    // with c beside it from 1.5 to 2. Join starts c together with b and, being shorter, it adds
    // nothing to the length of 2.5.
    s.Append(FloatTween(&a, 1.f, 1.f).SetEase(Ease::Linear).OnComplete(note("a")))
        .AppendInterval(0.5f)
        .AppendCallback(note("callback"))
        .Append(FloatTween(&b, 1.f, 1.f).SetEase(Ease::Linear).OnComplete(note("b")))
        .Join(FloatTween(&c, 1.f, 0.5f).SetEase(Ease::Linear).OnComplete(note("c")));
    s.OnComplete(note("sequence"));
    EXPECT_FLOAT_EQ(s.duration(), 2.5f);

    Step(0.5f);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.f);
    Step(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"a"}));
    Step(0.25f);
    EXPECT_EQ(b, 0.f) << "still in the interval";
    // Time now stands at exactly 1.5, where the callback is due; reaching the moment is enough, it
    // need not be passed.
    Step(0.25f);
    EXPECT_EQ(events.back(), "callback");
    Step(0.25f);
    EXPECT_NEAR(b, 0.25f, 1e-4f);
    EXPECT_NEAR(c, 0.5f, 1e-4f) << "joined: runs beside b";
    Step(0.25f);
    EXPECT_EQ(events.back(), "c");
    Step(0.5f);
    // The last inner tween reports its completion before the sequence reports its own.
    EXPECT_EQ(events, (std::vector<std::string>{"a", "callback", "c", "b", "sequence"}));
    EXPECT_FLOAT_EQ(b, 1.f);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, SequenceTweensContinueFromWhereThePreviousOneEnded) {
    float v = 0.f;
    tw::Sequence s = tw::Sequence::Create();
    // Both tweens are built while v is 0, but the second reads its start only when its turn comes.
    // At 1.5 s it is therefore halfway from 10 to 20, at 15; a start read early would give 10.
    s.Append(FloatTween(&v, 10.f, 1.f).SetEase(Ease::Linear))
        .Append(FloatTween(&v, 20.f, 1.f).SetEase(Ease::Linear));
    Step(1.5f);
    EXPECT_NEAR(v, 15.f, 1e-4f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 20.f);
}

TEST_F(TweenTest, SequenceInsertAndALargeStepThatSkipsEverything) {
    float a = 0.f, b = 0.f;
    int callbacks = 0;
    tw::Sequence s = tw::Sequence::Create();
    // Positions are absolute, so entries may be inserted out of time order.
    s.Insert(1.f, FloatTween(&b, 1.f, 1.f).SetEase(Ease::Linear))
        .Insert(0.f, FloatTween(&a, 1.f, 0.5f))
        .InsertCallback(1.5f, [&] { ++callbacks; });
    // One step runs past the whole of a, half of b and onto the callback at 1.5. The skipped tween
    // must still be left at its end value.
    Step(1.5f);
    EXPECT_FLOAT_EQ(a, 1.f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    EXPECT_EQ(callbacks, 1);
    // Overshoots the end by far: b is finished, and the callback that has already fired is not
    // repeated.
    Step(10.f);
    EXPECT_FLOAT_EQ(b, 1.f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, SequenceRestartLoopRewindsAndFiresCallbacksEachLoop) {
    float v = 0.f;
    int callbacks = 0;
    tw::Sequence s = tw::Sequence::Create();
    s.AppendCallback([&] { ++callbacks; }).Append(FloatTween(&v, 1.f, 1.f).SetEase(Ease::Linear));
    s.SetLoops(3);
    Step(0.5f);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    // Total time is 1.25 s, a quarter into loop two. The callback sits at the start of the
    // sequence, so it has now fired once for each loop entered.
    Step(0.75f);
    EXPECT_NEAR(v, 0.25f, 1e-4f) << "second loop starts from the start value again";
    EXPECT_EQ(callbacks, 2);
    // A single step covers the rest of loop two and the whole of loop three, and loop three's
    // callback must still fire exactly once.
    Step(5.f);
    EXPECT_FLOAT_EQ(v, 1.f);
    EXPECT_EQ(callbacks, 3);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, SequenceYoyoPlaysBackwards) {
    float v = 0.f;
    tw::Sequence s = tw::Sequence::Create();
    s.Append(FloatTween(&v, 1.f, 1.f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
    // The way forward takes one second and the remaining 0.25 s plays backwards, from 1 down to
    // 0.75.
    Step(1.25f);
    EXPECT_NEAR(v, 0.75f, 1e-4f);
    Step(1.f);
    EXPECT_FLOAT_EQ(v, 0.f);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, KillingASequenceEndsWhatIsInside) {
    float v = 0.f;
    Tween inner = FloatTween(&v, 1.f, 1.f);
    tw::Sequence s = tw::Sequence::Create();
    s.Append(inner);
    Step(0.25f);
    // Completing the sequence also completes the tween it holds, which the separate handle can
    // still observe.
    s.Kill(true);
    EXPECT_FLOAT_EQ(v, 1.f);
    EXPECT_FALSE(inner.IsActive());
    EXPECT_TRUE(inner.IsComplete());
}

TEST_F(TweenTest, ATweenCanBelongToOneSequenceOnly) {
    tw::LogCapture log;
    float v = 0.f;
    Tween t = FloatTween(&v, 1.f, 1.f);
    tw::Sequence a = tw::Sequence::Create();
    tw::Sequence b = tw::Sequence::Create();
    a.Append(t);
    // The second Append is refused with a logged error. Sequence b stays empty with length 0, and
    // the tween goes on playing as part of a.
    b.Append(t);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(b.duration(), 0.f);
    Step(1.f);
    EXPECT_FLOAT_EQ(v, 1.f);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    int targetA = 0, targetB = 0;
    float x = 0.f, y = 0.f, z = 0.f;
    Tween t1 = FloatTween(&x, 1.f, 1.f).SetTarget(&targetA);
    Tween t2 = FloatTween(&y, 1.f, 1.f).SetTarget(&targetB);
    tw::Sequence s = tw::Sequence::Create();
    // Only the inner tween carries the target. Killing by target still ends the sequence around
    // it, so the count below is 2: one for t1 and one for the sequence with its tween.
    s.Append(FloatTween(&z, 1.f, 1.f).SetTarget(&targetA));
    Step(0.5f);
    EXPECT_TRUE(tw::Tweens::IsTweening(&targetA));
    EXPECT_EQ(tw::Tweens::Kill(&targetA), 2);
    EXPECT_FALSE(t1.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(t2.IsActive());
    EXPECT_FALSE(tw::Tweens::IsTweening(&targetA));
    float xWas = x;
    Step(0.5f);
    EXPECT_EQ(x, xWas);
    EXPECT_FLOAT_EQ(y, 1.f);
    EXPECT_EQ(tw::Tweens::Kill(nullptr), 0);
}

TEST_F(TweenTest, KillByTargetWithCompleteFinishesThem) {
    int target = 0;
    float x = 0.f;
    bool completed = false;
    FloatTween(&x, 5.f, 1.f).SetTarget(&target).OnComplete([&] { completed = true; });
    EXPECT_EQ(tw::Tweens::Kill(&target, true), 1);
    EXPECT_FLOAT_EQ(x, 5.f);
    EXPECT_TRUE(completed);
}

// The handle is taken by value so that it lives in the coroutine across the wait, while the trace
// is a plain pointer and must outlive the task. The body runs at once up to the co_await, without
// waiting for a frame.
tw::Task<> AwaitTween(Tween t, std::vector<std::string>* trace) {
    trace->push_back("before");
    co_await t.AsTask();
    trace->push_back("after");
}

TEST_F(TweenTest, AsTaskCompletesWhenTheTweenCompletesOrIsKilled) {
    std::vector<std::string> trace;
    float v = 0.f;
    Tween t = FloatTween(&v, 1.f, 1.f);
    tw::Task<> task = AwaitTween(t, &trace);
    Step(0.5f);
    EXPECT_FALSE(task.IsCompleted());
    // The waiting coroutine is resumed within this update; no separate scheduler step is needed
    // before the task reads as finished.
    Step(0.5f);
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));

    Tween k = FloatTween(&v, 0.f, 1.f);
    tw::Task<> killed = AwaitTween(k, &trace);
    // A plain kill also releases the waiter, and as a success, so the awaiting code cannot tell it
    // from a normal end.
    k.Kill();
    EXPECT_TRUE(killed.IsSucceeded());

    tw::Task<> late = AwaitTween(t, &trace);  // already finished
    EXPECT_TRUE(late.IsSucceeded());
}

TEST_F(TweenTest, AHandleOnAFinishedTweenIsHarmless) {
    float v = 0.f;
    Tween t = FloatTween(&v, 1.f, 0.1f);
    Step(0.1f);
    // Setters on a finished tween have no effect: it does not start again, and the callback added
    // here must never run.
    t.SetEase(Ease::InBack).SetDelay(1.f).SetLoops(3).OnComplete([] { FAIL(); });
    t.Kill(true);
    t.Play();
    Step(1.f);
    EXPECT_FLOAT_EQ(v, 1.f);
    // A default handle refers to no tween at all. Its task is already complete, so awaiting it
    // does not hang.
    Tween empty;
    empty.Kill(true);
    EXPECT_FALSE(empty.IsActive());
    EXPECT_TRUE(empty.AsTask().IsCompleted());
}

// Adds one object to a cleared World for the transform tweens. The World owns it, so the pointer
// is dead once the base class's TearDown has cleared the World.
class TransformTweenTest : public TweenTest {
protected:
    void SetUp() override {
        TweenTest::SetUp();
        tw::World::Get().Clear();
        go = tw::World::Get().CreateObject("mover");
    }
    tw::Transform& tr() { return go->transform(); }
    tw::GameObject* go = nullptr;
};

TEST_F(TransformTweenTest, MoveScaleAndRotate) {
    tr().SetPosition({1.f, 0.f, 0.f});
    tw::DoMove(tr(), {3.f, 0.f, 4.f}, 1.f).SetEase(Ease::Linear);
    tw::DoScale(tr(), 2.f, 1.f).SetEase(Ease::Linear);
    tw::DoRotate(tr(), {0.f, 90.f, 0.f}, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    // Halfway, x has gone from 1 to 2, z from 0 to 2, the scale from 1 to 1.5 and the turn from 0
    // to 45 degrees. Three tweens share one transform without disturbing each other.
    EXPECT_NEAR(tr().position().x, 2.f, 1e-4f);
    EXPECT_NEAR(tr().position().z, 2.f, 1e-4f);
    EXPECT_NEAR(tr().localScale().y, 1.5f, 1e-4f);
    EXPECT_NEAR(tr().eulerAngles().y, 45.f, 1e-2f);
    Step(0.5f);
    EXPECT_NEAR(tr().position().z, 4.f, 1e-5f);
    EXPECT_NEAR(tr().localScale().x, 2.f, 1e-5f);
    glm::vec3 fwd = tr().forward();
    EXPECT_NEAR(fwd.x, 1.f, 1e-4f) << "90 degrees about y turns +z to +x";
    // The transform itself is the target of these tweens without any SetTarget call, and finished
    // ones no longer count.
    EXPECT_FALSE(tw::Tweens::IsTweening(&tr()));
}

TEST_F(TransformTweenTest, LocalMoveFollowsTheParent) {
    tw::GameObject* parent = tw::World::Get().CreateObject("parent");
    parent->transform().SetPosition({10.f, 0.f, 0.f});
    tr().SetParent(&parent->transform(), false);
    // The end is in the parent's space: (0, 2, 0) under a parent at x 10 is (10, 2, 0) in the
    // world.
    tw::DoLocalMove(tr(), {0.f, 2.f, 0.f}, 1.f);
    Step(1.f);
    EXPECT_NEAR(tr().position().x, 10.f, 1e-5f);
    EXPECT_NEAR(tr().position().y, 2.f, 1e-5f);
}

TEST_F(TransformTweenTest, SpinBeyond360) {
    // A turn of 360 degrees ends in the orientation it began with, so a tween taking the shortest
    // way would stand still. This mode follows the angle itself and faces -z at half time.
    tw::DoRotate(tr(), {0.f, 360.f, 0.f}, 1.f, tw::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Step(0.5f);
    glm::vec3 fwd = tr().forward();
    EXPECT_NEAR(fwd.z, -1.f, 1e-4f) << "half of a full turn";
}

TEST_F(TransformTweenTest, LinearPathMovesAtAnEvenSpeedAndOrients) {
    tr().SetPosition({0.f, 0.f, 0.f});
    // Legs of length 2 and 6: a quarter of the way is the first corner.
    tw::DoPath(tr(), {{2.f, 0.f, 0.f}, {2.f, 0.f, 6.f}}, 4.f, tw::PathType::Linear, true)
        .SetEase(Ease::Linear);
    // The path is 8 long and takes 4 s, so the object covers 2 per second: here it is 1 along the
    // first leg and faces +x.
    Step(0.5f);
    EXPECT_NEAR(tr().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(tr().forward().x, 1.f, 1e-4f);
    // After 2 s it has covered 4, which is the first leg of 2 plus 2 along the second, now facing
    // +z.
    Step(1.5f);
    EXPECT_NEAR(tr().position().x, 2.f, 1e-4f);
    EXPECT_NEAR(tr().position().z, 2.f, 1e-4f);
    EXPECT_NEAR(tr().forward().z, 1.f, 1e-4f);
    Step(2.f);
    EXPECT_NEAR(tr().position().z, 6.f, 1e-4f);
}

TEST_F(TransformTweenTest, CatmullRomPathPassesThroughItsPoints) {
    tr().SetPosition({0.f, 0.f, 0.f});
    // The object's current position is the start of the path and is not repeated in the list.
    std::vector<glm::vec3> pts{{1.f, 0.f, 1.f}, {2.f, 0.f, 0.f}, {3.f, 0.f, 1.f}};
    tw::DoPath(tr(), pts, 1.f, tw::PathType::CatmullRom).SetEase(Ease::Linear);
    // The moment at which the curve meets the middle point is not known in advance, so the nearest
    // of 400 samples is kept. Steps are roughly 0.01 long, which is why the tolerance is 0.02 and
    // not zero.
    float closest = 1e9f;
    for (int i = 0; i < 400; ++i) {
        Step(1.f / 400.f);
        closest = std::min(closest, glm::length(tr().position() - pts[1]));
    }
    EXPECT_LT(closest, 0.02f);
    EXPECT_NEAR(glm::length(tr().position() - pts[2]), 0.f, 1e-4f);
}

TEST_F(TransformTweenTest, JumpHopsAndLands) {
    tr().SetPosition({0.f, 1.f, 0.f});
    // Height 2 with two hops in 1 s makes each hop last 0.5 s. The first top is at 0.25 s, at y 1
    // + 2 = 3, while x moves evenly to 4 * 0.25 = 1.
    tw::DoJump(tr(), {4.f, 1.f, 0.f}, 2.f, 2, 1.f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_NEAR(tr().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(tr().position().y, 3.f, 1e-4f) << "top of the first hop";
    Step(0.25f);
    EXPECT_NEAR(tr().position().y, 1.f, 1e-4f) << "touches down between hops";
    Step(0.5f);
    EXPECT_NEAR(tr().position().x, 4.f, 1e-5f);
    EXPECT_NEAR(tr().position().y, 1.f, 1e-5f);
}

}  // namespace

namespace {

// Runs without the fixture, so it clears the tweens and the World itself before and after.
TEST(TweenLifetime, DestroyingAnObjectKillsTheTweensOnItsTransform) {
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
    tw::GameObject* go = tw::World::Get().CreateObject("mover");
    tw::Tween move = tw::DoMove(go->transform(), {10.f, 0.f, 0.f}, 1.f);
    // A real frame gets the tween under way on the transform before the object is destroyed.
    tw::World::Get().Frame(0.1f);
    EXPECT_TRUE(move.IsActive());
    // The tween has to be dead as soon as Destroy returns, not only after the next frame.
    tw::GameObject::Destroy(go);
    EXPECT_FALSE(move.IsActive());
    // Later frames must not reach the freed transform (the sanitizer build would fail).
    tw::World::Get().Frame(0.1f);
    tw::World::Get().Clear();
}

}  // namespace
