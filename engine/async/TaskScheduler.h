// Frame and time waits for tasks, resumed by TaskScheduler::Update once per frame.
//
//   co_await tw::NextFrame();                 // the next Update() call
//   co_await tw::Delay(1.5f);                 // 1.5 s of game time (Time::time)
//   co_await tw::DelayUnscaledMs(300);        // 300 ms of real time (Time::unscaledTime)
//   co_await tw::WaitUntil([&] { return done; });
//
// Each takes an optional CancellationToken last: cancelling it destroys the waiting
// coroutine (locals destructed, nothing logged) and ends its task as cancelled.
//
// Timing rule: a wait that starts while Update() runs is never resumed by that same
// Update(); it is first looked at by the next call. So NextFrame always resumes on
// the next Update(), and a delay that falls due during a frame resumes in the first
// Update() that runs once Time has passed its end.
#pragma once

#include "engine/async/Task.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tw {

class TaskScheduler {
public:
    // Resumes every due waiter once: next-frame waits first, then game-time
    // delays, real-time delays and conditions. Main thread only; a nested call
    // from inside a resumed task does nothing.
    static void Update();
    // Coroutines currently waiting on the scheduler.
    static size_t PendingCount();
    // Destroys every waiting coroutine as cancelled (tests, shutdown).
    static void Clear();
};

namespace detail {

enum class WaitKind : unsigned char { NextFrame, GameTime, RealTime, Condition };

inline constexpr uint32_t kNoSlot = 0xffffffffu;

class ScheduledWait : public CancelNode {
public:
    ScheduledWait(WaitKind kind, double seconds, CancellationToken token)
        : kind(kind), seconds(seconds), token(std::move(token)) {}
    ~ScheduledWait();

    WaitKind kind;
    double seconds;
    CancellationToken token;
    std::coroutine_handle<> handle;
    PromiseBase* promise = nullptr;
    uint32_t slot = kNoSlot;
    const std::function<bool()>* condition = nullptr;
    std::exception_ptr error;  // thrown by the condition; rethrown in the task
};

// Queues the suspended coroutine, or cancels it at once (destroying w) when its
// token is already cancelled.
void Schedule(ScheduledWait* w);

class WaitAwaiter : public ScheduledWait {
public:
    using ScheduledWait::ScheduledWait;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        handle = h;
        promise = AsOurPromise(h);
        Schedule(this);
    }
    void await_resume() const noexcept {}
};

class ConditionAwaiter : public ScheduledWait {
public:
    ConditionAwaiter(std::function<bool()> cond, CancellationToken token)
        : ScheduledWait(WaitKind::Condition, 0.0, std::move(token)), cond_(std::move(cond)) {
        condition = &cond_;
    }
    // A condition that already holds does not wait for a frame.
    bool await_ready() const {
        if (token.IsCancellationRequested()) return false;
        return !cond_ || cond_();
    }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        handle = h;
        promise = AsOurPromise(h);
        Schedule(this);
    }
    void await_resume() const {
        if (error) std::rethrow_exception(error);
    }

private:
    std::function<bool()> cond_;
};

}  // namespace detail

inline detail::WaitAwaiter NextFrame(CancellationToken token = {}) {
    return detail::WaitAwaiter(detail::WaitKind::NextFrame, 0.0, std::move(token));
}
// Game seconds: stands still while the time scale is 0. Zero or less waits one frame.
inline detail::WaitAwaiter Delay(float seconds, CancellationToken token = {}) {
    return detail::WaitAwaiter(detail::WaitKind::GameTime, seconds, std::move(token));
}
// Real milliseconds, unaffected by the time scale. Zero or less waits one frame.
inline detail::WaitAwaiter DelayUnscaledMs(int ms, CancellationToken token = {}) {
    return detail::WaitAwaiter(detail::WaitKind::RealTime, ms / 1000.0, std::move(token));
}
// Checked when awaited, then once per Update() until it holds. An exception from
// the condition ends the wait and is rethrown in the waiting task.
inline detail::ConditionAwaiter WaitUntil(std::function<bool()> condition,
                                          CancellationToken token = {}) {
    return detail::ConditionAwaiter(std::move(condition), std::move(token));
}

}  // namespace tw
