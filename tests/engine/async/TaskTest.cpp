/*
 * Steps coroutine tasks by hand and checks when they resume, how they end and what they log. A
 * test starts a coroutine, which runs at once up to its first unfinished wait; after that a frame
 * moves the clock and lets the scheduler resume whatever is due. Cancellation and completion
 * sources work outside that loop: they end or resume waiting coroutines inside the call itself, so
 * those tests check results without stepping a frame. Many helper coroutines report through
 * pointers to the test's own locals, so these must outlive the last write. Scheduler and clock are
 * process-wide, which is why both are cleared around the tests.
 */
#include "engine/async/Task.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tw::CancellationSource;
using tw::CancellationToken;
using tw::Task;
using tw::TaskScheduler;
using tw::Time;

// GoogleTest builds a fresh fixture object for each test, but scheduler and clock are static.
// SetUp guards against what earlier tests left behind, and TearDown ends coroutines that a test
// leaves waiting on purpose.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskScheduler::Clear();
        Time::Reset();
    }
    void TearDown() override {
        TaskScheduler::Clear();
        Time::Reset();
    }
    // One frame of dt real seconds, as the run loop does it.
    static void Frame(float dt) {
        // Time must move before Update, so that a delay falling due in this frame is resumed in
        // it. The other way round, a 1 s delay would need an eleventh frame of 0.1 s.
        Time::BeginFrame(dt);
        TaskScheduler::Update();
    }
    // Tests that expect no entries at all rely on a log that starts empty, so this is a fixture
    // member and not shared between tests.
    tw::LogCapture log;
};

// Counts destructions, to see that cancelled frames release their locals.
struct Tracker {
    // Not owned. The destructor writes through it, so the counter must outlive the coroutine frame
    // that holds the Tracker.
    int* destroyed;
    explicit Tracker(int* d) : destroyed(d) {}
    ~Tracker() { ++*destroyed; }
};

// The name is taken by value because coroutine parameters are kept in the frame; a reference to
// the caller's temporary would dangle after the first wait.
Task<> SetThenWaitFrame(std::vector<std::string>* trace, std::string name) {
    trace->push_back(name + ":start");
    co_await tw::NextFrame();
    trace->push_back(name + ":1");
    co_await tw::NextFrame();
    trace->push_back(name + ":2");
}

// No frame is stepped here: the first trace entry comes from the call itself, and the one pending
// entry is the wait it stopped at.
TEST_F(TaskTest, StartsEagerlyAndRunsUntilFirstSuspension) {
    std::vector<std::string> trace;
    Task<> t = SetThenWaitFrame(&trace, "a");
    EXPECT_EQ(trace, (std::vector<std::string>{"a:start"}));
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_EQ(TaskScheduler::PendingCount(), 1u);
}

// Two waits need two frames: the first brings both tasks to their second wait, the second finishes
// them. Within an Update, a runs before b because it queued first.
TEST_F(TaskTest, NextFrameResumesOnEachFollowingUpdateInStartOrder) {
    std::vector<std::string> trace;
    Task<> a = SetThenWaitFrame(&trace, "a");
    Task<> b = SetThenWaitFrame(&trace, "b");
    Frame(0.016f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:start", "b:start", "a:1", "b:1"}));
    Frame(0.016f);
    EXPECT_TRUE(a.IsCompleted());
    EXPECT_TRUE(b.IsCompleted());
    EXPECT_EQ(trace.back(), "b:2");
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

Task<> StartChildAfterFrame(std::vector<std::string>* trace) {
    co_await tw::NextFrame();
    // Started inside Update: its NextFrame must not resume in this same Update.
    SetThenWaitFrame(trace, "child").Forget();
}

// After the first frame the trace holds only "child:start", so Update does not go on to entries
// added while it runs. The child is left in its second wait, and TearDown clears it.
TEST_F(TaskTest, NextFrameQueuedDuringUpdateWaitsForTheNextUpdate) {
    std::vector<std::string> trace;
    StartChildAfterFrame(&trace).Forget();
    Frame(0.016f);
    EXPECT_EQ(trace, (std::vector<std::string>{"child:start"}));
    Frame(0.016f);
    EXPECT_EQ(trace.back(), "child:1");
}

Task<> DelayGame(float seconds, bool* done) {
    co_await tw::Delay(seconds);
    *done = true;
}

Task<> DelayReal(int ms, bool* done) {
    co_await tw::DelayUnscaledMs(ms);
    *done = true;
}

// The 100 paused frames add up to 10 real seconds but no game time. Afterwards nine frames give
// 0.9 s and the tenth reaches 1.0 s. The scale changes after the delay has begun, so it has to be
// applied frame by frame and not fixed at the start.
TEST_F(TaskTest, GameTimeDelayStandsStillWhileTimeScaleIsZero) {
    bool done = false;
    DelayGame(1.0f, &done).Forget();
    Time::SetTimeScale(0.f);
    for (int i = 0; i < 100; ++i) Frame(0.1f);
    EXPECT_FALSE(done);
    Time::SetTimeScale(1.f);
    for (int i = 0; i < 9; ++i) Frame(0.1f);
    EXPECT_FALSE(done) << "0.9 s of game time passed";
    Frame(0.1f);
    EXPECT_TRUE(done);
}

// At half speed a 0.1 s frame adds 0.05 s of game time: 19 frames make 0.95 s, and the 20th
// reaches the full second.
TEST_F(TaskTest, GameTimeDelayFollowsTheTimeScale) {
    bool done = false;
    DelayGame(1.0f, &done).Forget();
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 19; ++i) Frame(0.1f);
    EXPECT_FALSE(done);
    Frame(0.1f);
    EXPECT_TRUE(done);
}

// Four frames make 400 ms of the 500 and the fifth completes it, although game time never moves.
TEST_F(TaskTest, UnscaledDelayCompletesWhilePaused) {
    bool done = false;
    Time::SetTimeScale(0.f);
    DelayReal(500, &done).Forget();
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_FALSE(done);
    Frame(0.1f);
    EXPECT_TRUE(done);
}

// A zero delay still suspends, so code after it does not run inside the starting call. It is due
// at the current time, hence a frame of length zero is enough.
TEST_F(TaskTest, ZeroDelayWaitsOneFrame) {
    bool done = false;
    DelayGame(0.f, &done).Forget();
    EXPECT_FALSE(done);
    Frame(0.f);
    EXPECT_TRUE(done);
}

Task<> DelayThenNote(float seconds, std::vector<std::string>* trace, std::string name) {
    co_await tw::Delay(seconds);
    trace->push_back(name);
    // Queued inside Update with a delay that is already covered by this frame:
    // still not resumed before the next Update.
    co_await tw::Delay(0.01f);
    trace->push_back(name + "+");
}

// "slow" is started first but resumes second, so due time decides and not start order. Both second
// delays begin at 1.0 s and are due at 1.01 s: the empty frame leaves them waiting and the 0.02 s
// frame passes them. With equal due times they resume in the order they were queued.
TEST_F(TaskTest, DelaysDueInOneFrameResumeEarliestFirstAndNeverTwicePerUpdate) {
    std::vector<std::string> trace;
    DelayThenNote(0.3f, &trace, "slow").Forget();
    DelayThenNote(0.1f, &trace, "fast").Forget();
    Frame(1.f);
    EXPECT_EQ(trace, (std::vector<std::string>{"fast", "slow"}));
    Frame(0.f);
    EXPECT_EQ(trace.size(), 2u) << "no time passed";
    Frame(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"fast", "slow", "fast+", "slow+"}));
}

// Writes the frame number only after the wait has ended, so the caller's initial -1 means the code
// behind the wait never ran.
Task<int> WaitFor(std::function<bool()> cond, int* resumedAtFrame) {
    co_await tw::WaitUntil(std::move(cond));
    *resumedAtFrame = static_cast<int>(Time::frameCount());
    co_return 7;
}

// One check when awaited plus one for each of two frames makes 3. The flag is then seen in the
// third frame, which is why the task resumes at frame 3, counted from the reset in SetUp.
TEST_F(TaskTest, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    int checks = 0;
    int at = -1;
    Task<int> t = WaitFor(
        [&] {
            ++checks;
            return flag;
        },
        &at);
    EXPECT_EQ(checks, 1) << "checked once when awaited";
    Frame(0.016f);
    Frame(0.016f);
    EXPECT_EQ(checks, 3);
    EXPECT_FALSE(t.IsCompleted());
    flag = true;
    Frame(0.016f);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(at, 3);
    EXPECT_EQ(t.Result(), 7);
}

// Frame 0 shows that the code behind the wait ran inside the starting call, before a frame was
// begun.
TEST_F(TaskTest, WaitUntilThatAlreadyHoldsDoesNotSuspend) {
    int at = -1;
    Task<int> t = WaitFor([] { return true; }, &at);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(at, 0);
}

// The condition must return false on its first check, made while the task starts, so that the
// later throw happens inside Update. The error has to end up in the task and not escape through
// Frame.
TEST_F(TaskTest, WaitUntilConditionErrorEndsTheTaskWithThatError) {
    int at = -1;
    bool fail = false;
    Task<int> t = WaitFor(
        [&] {
            if (fail) throw std::runtime_error("bad condition");
            return false;
        },
        &at);
    fail = true;
    Frame(0.016f);
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_THROW(t.Result(), std::runtime_error);
    EXPECT_EQ(at, -1);
}

Task<> WaitTracked(float seconds, CancellationToken token, int* destroyed, bool* finished) {
    // Built before the wait, so it is alive in the frame while the coroutine is suspended and
    // counts when that frame is destroyed.
    Tracker tracker(destroyed);
    co_await tw::Delay(seconds, token);
    *finished = true;
}

// Takes the inner task by value, so the handle lives in this coroutine's frame for as long as it
// waits.
Task<> AwaitInner(Task<> inner, bool* after) {
    co_await inner;
    *after = true;
}

// Three tasks are waiting, but the pending count is 2: the outer one waits for a task and has no
// entry of its own in the scheduler.
TEST_F(TaskTest, CancellingEndsWaitingTasksSilentlyAndRunsDestructors) {
    CancellationSource cts;
    int destroyed = 0;
    bool finished = false;
    bool outerAfter = false;
    Task<> inner = WaitTracked(10.f, cts.Token(), &destroyed, &finished);
    Task<> outer = AwaitInner(WaitTracked(10.f, cts.Token(), &destroyed, &finished), &outerAfter);
    EXPECT_EQ(TaskScheduler::PendingCount(), 2u);

    cts.Cancel();

    EXPECT_EQ(destroyed, 2) << "both frames destroyed when Cancel returns";
    EXPECT_TRUE(inner.IsCancelled());
    EXPECT_TRUE(outer.IsCancelled()) << "the awaiting task ends as cancelled too";
    EXPECT_FALSE(finished);
    EXPECT_FALSE(outerAfter);
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
    EXPECT_THROW(inner.Result(), tw::TaskCanceledError);
    // 200 frames of 0.1 s make 20 s, well past the 10 s delays, so a timer entry left behind by
    // Cancel would show up as finished.
    for (int i = 0; i < 200; ++i) Frame(0.1f);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(log.Entries().empty());
}

// The body still starts and builds its Tracker; the task ends at the wait itself, so one
// destruction is counted and nothing is queued.
TEST_F(TaskTest, WaitWithAnAlreadyCancelledTokenEndsAtOnce) {
    CancellationSource cts;
    cts.Cancel();
    int destroyed = 0;
    bool finished = false;
    Task<> t = WaitTracked(1.f, cts.Token(), &destroyed, &finished);
    EXPECT_TRUE(t.IsCancelled());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

// Cancelling b must leave the task waiting on a's token alone. Five frames of 0.1 s then complete
// the 0.5 s delay, and a cancel that comes after the end cannot change the outcome.
TEST_F(TaskTest, TokenOfAnotherSourceDoesNotCancel) {
    CancellationSource a, b;
    int destroyed = 0;
    bool finished = false;
    Task<> t = WaitTracked(0.5f, a.Token(), &destroyed, &finished);
    b.Cancel();
    EXPECT_FALSE(t.IsCompleted());
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(t.IsSucceeded());
    a.Cancel();  // nothing waits any more
    EXPECT_TRUE(t.IsSucceeded());
}

Task<> WaitMany(CancellationToken token, int rounds, int* count) {
    for (int i = 0; i < rounds; ++i) {
        co_await tw::NextFrame(token);
        ++*count;
    }
}

// Frame n ends wait n, so after 500 frames the task sits in its 501st wait on the same token.
// Cancelling there must end that wait, unhindered by the 500 finished ones before it.
TEST_F(TaskTest, AReusedTokenKeepsWorkingAcrossManyWaits) {
    CancellationSource cts;
    int count = 0;
    Task<> t = WaitMany(cts.Token(), 1000, &count);
    for (int i = 0; i < 500; ++i) Frame(0.016f);
    EXPECT_EQ(count, 500);
    cts.Cancel();
    EXPECT_TRUE(t.IsCancelled());
    Frame(0.016f);
    EXPECT_EQ(count, 500);
}

enum class WaitKind { NextFrame, Delay, RealDelay, Condition };

// The same token goes into whichever wait is chosen. The condition is never true, so in that case
// only a cancel can end the task.
Task<> WaitOfKind(WaitKind kind, CancellationToken token, int* destroyed, bool* finished) {
    Tracker tracker(destroyed);
    switch (kind) {
        case WaitKind::NextFrame:
            co_await tw::NextFrame(token);
            break;
        case WaitKind::Delay:
            co_await tw::Delay(1.f, token);
            break;
        case WaitKind::RealDelay:
            co_await tw::DelayUnscaledMs(1000, token);
            break;
        case WaitKind::Condition:
            co_await tw::WaitUntil([] { return false; }, token);
            break;
    }
    *finished = true;
}

TEST_F(TaskTest, EveryKindOfWaitEndsSilentlyWhenItsTokenIsCancelled) {
    for (WaitKind kind :
         {WaitKind::NextFrame, WaitKind::Delay, WaitKind::RealDelay, WaitKind::Condition}) {
        // All kinds share the same assertions, so the kind's number is added to failure messages
        // to tell them apart.
        SCOPED_TRACE(static_cast<int>(kind));
        CancellationSource cts;
        int destroyed = 0;
        bool finished = false;
        Task<> t = WaitOfKind(kind, cts.Token(), &destroyed, &finished);
        ASSERT_FALSE(t.IsCompleted());
        cts.Cancel();
        EXPECT_TRUE(t.IsCancelled());
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
        // Longer than both 1 s delays, so an entry that outlived the cancel would come due here.
        Frame(2.f);
        EXPECT_FALSE(finished);
    }
    EXPECT_TRUE(log.Entries().empty());
}

// The source is copied into the frame, yet cancelling the copy reaches tokens taken from the
// original: copies share their state.
Task<> CancelOther(CancellationSource cts) {
    co_await tw::NextFrame();
    cts.Cancel();
}

// Cancel here removes a wait that the running Update has not reached yet. Update must notice that
// and not resume the destroyed frame.
TEST_F(TaskTest, ATaskResumedByUpdateCanCancelOthersQueuedInTheSameUpdate) {
    CancellationSource cts;
    int destroyed = 0;
    bool finished = false;
    CancelOther(cts).Forget();
    // Queued after the canceller, so still waiting when it runs.
    Task<> victim = WaitOfKind(WaitKind::NextFrame, cts.Token(), &destroyed, &finished);
    Frame(0.016f);
    EXPECT_TRUE(victim.IsCancelled());
    EXPECT_FALSE(finished);
    EXPECT_EQ(destroyed, 1);
}

Task<> ThrowAfterFrame(std::string what) {
    co_await tw::NextFrame();
    throw std::runtime_error(what);
}

// A forgotten task has no handle left that could read the error, so it is logged when the task
// fails. The second frame shows that it is not reported again.
TEST_F(TaskTest, ErrorInAForgottenTaskIsLoggedOnce) {
    ThrowAfterFrame("boom").Forget();
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    Frame(0.016f);
    Frame(0.016f);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Unobserved task exception: boom"));
}

// While a handle exists the error may still be read, so nothing is logged at the fault. Closing
// the inner scope drops the handle unread, and that triggers the message.
TEST_F(TaskTest, ErrorIsLoggedWhenTheUnawaitedHandleIsDroppedAfterTheFault) {
    {
        Task<> t = ThrowAfterFrame("late");
        Frame(0.016f);
        EXPECT_TRUE(t.IsFaulted());
        EXPECT_EQ(log.Count(tw::LogLevel::Error), 0) << "someone may still look at it";
    }
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "late"));
}

// Reading the error through Result counts as seeing it. The scope ends before the log is checked,
// because dropping the handle is the moment an unseen error would be logged.
TEST_F(TaskTest, ErrorReadThroughResultIsNotLogged) {
    {
        Task<> t = ThrowAfterFrame("seen");
        Frame(0.016f);
        EXPECT_THROW(t.Result(), std::runtime_error);
    }
    EXPECT_TRUE(log.Entries().empty());
}

Task<std::string> CatchInner(Task<> inner) {
    try {
        co_await inner;
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return "nothing";
}

// Awaiting counts as seeing the error too. One frame is enough for the whole chain, as the awaiter
// resumes in the same Update in which the inner task fails.
TEST_F(TaskTest, AwaitedErrorPropagatesAndIsNotLogged) {
    Task<std::string> t = CatchInner(ThrowAfterFrame("inner"));
    Frame(0.016f);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), "caught inner");
    EXPECT_TRUE(log.Entries().empty());
}

Task<> Rethrow(Task<> inner) {
    co_await inner;
}

// Each Rethrow sees the error of the task below it, so only the outermost task, which nobody
// awaits, has one left to log.
TEST_F(TaskTest, ErrorPassedUpAChainIsLoggedOnlyOnceAtTheTop) {
    Rethrow(Rethrow(ThrowAfterFrame("deep"))).Forget();
    Frame(0.016f);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "deep"));
}

Task<int> AddOne(Task<int> t) {
    // co_await binds tighter than +, so 1 is added to the awaited value: 41 + 1 = 42.
    co_return co_await t + 1;
}

// No frame is stepped, so awaiting a finished task has to run straight on within the call.
TEST_F(TaskTest, CompletedTasksAreAwaitedWithoutSuspending) {
    Task<int> t = AddOne(Task<int>::FromResult(41));
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 42);
    bool after = false;
    Task<> u = AwaitInner(tw::CompletedTask(), &after);
    EXPECT_TRUE(after);
    EXPECT_TRUE(u.IsSucceeded());
}

// Result does not block or return a default; asking too early is a usage error, kept apart from
// errors raised by the task itself.
TEST_F(TaskTest, ResultOfARunningTaskThrows) {
    bool done = false;
    Task<> t = DelayGame(1.f, &done);
    EXPECT_THROW(t.Result(), std::logic_error);
}

// The handle does not own the running coroutine. Its 0.2 s wait goes on and completes after two
// frames of 0.1 s.
TEST_F(TaskTest, DroppingTheHandleDoesNotStopTheTask) {
    bool done = false;
    { Task<> t = DelayGame(0.2f, &done); }
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(done);
}

// After four frames 0.4 s have passed: the 0.2 s task is done, the 0.5 s one is not. The fifth
// frame completes both it and the combined task.
TEST_F(TaskTest, WhenAllCompletesAfterTheLastTask) {
    bool a = false, b = false;
    std::vector<Task<>> tasks;
    tasks.push_back(DelayGame(0.2f, &a));
    tasks.push_back(DelayGame(0.5f, &b));
    Task<> all = tw::WhenAll(std::move(tasks));
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_TRUE(a);
    EXPECT_FALSE(all.IsCompleted());
    Frame(0.1f);
    EXPECT_TRUE(b);
    EXPECT_TRUE(all.IsSucceeded());
}

// With no tasks there is nothing that could complete the result later, so it must be finished on
// return.
TEST_F(TaskTest, WhenAllOfNothingIsDone) {
    Task<> all = tw::WhenAll(std::vector<Task<>>{});
    EXPECT_TRUE(all.IsSucceeded());
}

Task<int> ValueAfter(float seconds, int v) {
    co_await tw::Delay(seconds);
    co_return v;
}

// The error occurs in the first frame, but the result stays open until the 0.3 s task ends in the
// third. WhenAll takes over the errors of its tasks, so nothing is logged once the combined error
// has been read.
TEST_F(TaskTest, WhenAllRethrowsTheFirstErrorOnceAllHaveFinished) {
    bool slow = false;
    Task<> all = tw::WhenAll(ThrowAfterFrame("first"), DelayGame(0.3f, &slow), ValueAfter(0.1f, 3));
    Frame(0.1f);
    EXPECT_FALSE(all.IsCompleted()) << "still waits for the slow one";
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(slow);
    ASSERT_TRUE(all.IsFaulted());
    try {
        all.Result();
        FAIL() << "expected the error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TaskTest, WhenAllEndsCancelledWhenOneTaskIsCancelled) {
    CancellationSource cts;
    int destroyed = 0;
    bool finished = false, other = false;
    std::vector<Task<>> tasks;
    tasks.push_back(WaitTracked(1.f, cts.Token(), &destroyed, &finished));
    tasks.push_back(DelayGame(0.1f, &other));
    Task<> all = tw::WhenAll(std::move(tasks));
    cts.Cancel();
    EXPECT_TRUE(all.IsCancelled());
    Frame(0.1f);
    EXPECT_TRUE(other) << "the others go on";
}

// This token belongs to the combined wait and not to the tasks in it, so the 1 s delay still
// completes after ten frames.
TEST_F(TaskTest, WhenAllWithTokenStopsWaiting) {
    CancellationSource cts;
    bool done = false;
    std::vector<Task<>> tasks;
    tasks.push_back(DelayGame(1.f, &done));
    Task<> all = tw::WhenAll(std::move(tasks), cts.Token());
    cts.Cancel();
    EXPECT_TRUE(all.IsCancelled());
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_TRUE(done);
}

Task<int> AwaitSource(Task<int> t, int* destroyed) {
    Tracker tracker(destroyed);
    int v = co_await t;
    co_return v * 2;
}

// The awaiter runs on the caller's stack inside SetResult, so a caller must expect foreign code to
// run before that call returns. 21 is doubled to 42, and later attempts to finish the task return
// false.
TEST_F(TaskTest, CompletionSourceBridgesACallbackIntoATask) {
    tw::TaskCompletionSource<int> tcs;
    int destroyed = 0;
    Task<int> t = AwaitSource(tcs.task(), &destroyed);
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_TRUE(tcs.SetResult(21));
    EXPECT_TRUE(t.IsCompleted()) << "awaiters resume inside SetResult";
    EXPECT_EQ(t.Result(), 42);
    EXPECT_FALSE(tcs.SetResult(5)) << "a finished task keeps its result";
    EXPECT_FALSE(tcs.SetCanceled());
}

// Both ways of ending must also unwind the awaiting frame: one destruction for the failure and one
// for the cancel make 2.
TEST_F(TaskTest, CompletionSourceErrorAndCancelReachTheAwaiter) {
    int destroyed = 0;
    tw::TaskCompletionSource<int> failing;
    Task<int> f = AwaitSource(failing.task(), &destroyed);
    failing.SetException(std::make_exception_ptr(std::runtime_error("callback failed")));
    EXPECT_TRUE(f.IsFaulted());
    EXPECT_THROW(f.Result(), std::runtime_error);

    tw::TaskCompletionSource<int> cancelled;
    Task<int> c = AwaitSource(cancelled.task(), &destroyed);
    cancelled.SetCanceled();
    EXPECT_TRUE(c.IsCancelled());
    EXPECT_EQ(destroyed, 2);
}

// Once the source is gone nobody can finish its task, so its awaiters would wait forever with
// their locals alive. The handle t is declared outside the scope to be read after that.
TEST_F(TaskTest, AbandonedCompletionSourceCancelsItsAwaitersInsteadOfLeakingThem) {
    int destroyed = 0;
    Task<int> t;
    {
        tw::TaskCompletionSource<int> tcs;
        t = AwaitSource(tcs.task(), &destroyed);
    }
    EXPECT_TRUE(t.IsCancelled());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TaskTest, AwaitWithCancellationLeavesTheAwaitedTaskRunning) {
    CancellationSource cts;
    bool done = false;
    Task<> slow = DelayGame(0.2f, &done);
    // The lambda captures nothing on purpose: the closure dies at the end of this statement, while
    // parameters are kept in the coroutine frame and stay valid after the wait suspends.
    Task<> waiter = [](Task<>* s, CancellationToken tok) -> Task<> {
        co_await s->WithCancellation(tok);
    }(&slow, cts.Token());
    cts.Cancel();
    EXPECT_TRUE(waiter.IsCancelled());
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(slow.IsSucceeded());
    EXPECT_TRUE(done);
}

// Clear reaches waits with and without a token, and through its inner task also the awaiting c. A
// token's source may be cancelled afterwards without destroying a frame a second time.
TEST_F(TaskTest, ClearDestroysEveryWaitingCoroutine) {
    CancellationSource cts;
    int destroyed = 0;
    bool finished = false;
    Task<> a = WaitTracked(5.f, {}, &destroyed, &finished);
    Task<> b = WaitTracked(5.f, cts.Token(), &destroyed, &finished);
    bool after = false;
    Task<> c = AwaitInner(WaitTracked(5.f, {}, &destroyed, &finished), &after);
    TaskScheduler::Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(a.IsCancelled());
    EXPECT_TRUE(c.IsCancelled());
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
    cts.Cancel();  // its wait is gone already
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace

namespace {

Task<> GivesUp() {
    co_await tw::NextFrame();
    throw tw::TaskCanceledError();
}

Task<> AwaitsGivesUp(bool* after) {
    co_await GivesUp();
    *after = true;
}

// Throwing the cancel error from a body counts as cancellation and not as a fault, and it passes
// to the awaiter in the same way. This test has no fixture, so it clears the scheduler and
// captures the log itself.
TEST(TaskCancelError, ACancelErrorLeavingATaskCancelsItQuietly) {
    tw::TaskScheduler::Clear();
    tw::LogCapture log;
    bool after = false;
    {
        // Scoped so that the handle is dropped before the log is checked; an unseen error would
        // only be logged at that point.
        Task<> outer = AwaitsGivesUp(&after);
        tw::Time::BeginFrame(0.016f);
        tw::TaskScheduler::Update();
        EXPECT_TRUE(outer.IsCancelled());
        EXPECT_FALSE(outer.IsFaulted());
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    tw::TaskScheduler::Clear();
}

}  // namespace
