// Tasks on C++20 coroutines for the main thread: awaitable results, frame and
// time waits (TaskScheduler.h), cancellation (Cancellation.h), bridges from
// callbacks (TaskCompletionSource) and WhenAll.
// Needs: engine/base (Log, Time).
//
// A coroutine returning Task<T> starts at once and runs synchronously until its
// first suspension. The Task is a move-only handle on shared state: dropping it
// neither cancels nor destroys the coroutine, so starting a task and letting the
// handle go is the normal fire-and-forget use.
//
// When a task finishes, the coroutines awaiting it resume immediately, inside the
// call that finished it (a scheduler Update, a TaskCompletionSource::SetResult...).
// When it is cancelled, the coroutines awaiting it are destroyed as cancelled too.
//
// A lambda used as a coroutine must not capture: its captures live in the lambda
// object, which is usually gone after the first suspension. Pass parameters.
//
// An exception that leaves a task nobody awaited (and nobody read through Result()
// or Exception()) is logged once as an error, "Unobserved task exception: <what>",
// when the last handle on the task goes away.
#pragma once

#include "engine/async/Cancellation.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tw {

template <typename T = void>
class Task;

// Thrown by Task::Result() of a cancelled task.
class TaskCanceledError : public std::runtime_error {
public:
    TaskCanceledError() : std::runtime_error("The task was cancelled") {}
};

namespace detail {

class PromiseBase;

enum class TaskStatus : unsigned char { Running, Succeeded, Faulted, Cancelled };

struct Continuation {
    std::coroutine_handle<> handle;
    PromiseBase* promise = nullptr;
};

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    TaskStatus status = TaskStatus::Running;
    bool observed = false;
    std::exception_ptr exception;

    bool done() const { return status != TaskStatus::Running; }
    void AddContinuation(Continuation c);
    // Used when a waiter stops waiting (its token was cancelled).
    void RemoveContinuation(std::coroutine_handle<> handle);
    // Call after status left Running: resumes the awaiting coroutines, or destroys
    // them as cancelled when this task was cancelled.
    void RunContinuations();

private:
    // Most tasks have at most one awaiter: keep it inline.
    Continuation first_;
    std::vector<Continuation> more_;
};

template <typename T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};

template <>
class TaskState<void> : public TaskStateBase {};

// Destroys a suspended coroutine of ours as cancelled and cascades to its awaiters.
void CancelCoroutine(std::coroutine_handle<> handle, PromiseBase* promise);

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) noexcept;
    void await_resume() const noexcept {}
};

class PromiseBase {
public:
    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept {
        // A TaskCanceledError leaving a task (e.g. from Result() of a cancelled task)
        // cancels it quietly instead of faulting it.
        try {
            throw;
        } catch (const TaskCanceledError&) {
            state_->status = TaskStatus::Cancelled;
            return;
        } catch (...) {
        }
        state_->exception = std::current_exception();
        state_->status = TaskStatus::Faulted;
    }

    const std::shared_ptr<TaskStateBase>& state() const { return state_; }

protected:
    std::shared_ptr<TaskStateBase> state_;
};

template <typename P>
void FinalAwaiter::await_suspend(std::coroutine_handle<P> h) noexcept {
    // Locals of the finished coroutine are gone before its awaiters go on.
    std::shared_ptr<TaskStateBase> state = h.promise().state();
    if (state->status == TaskStatus::Running) state->status = TaskStatus::Succeeded;
    h.destroy();
    state->RunContinuations();
}

template <typename T>
class Promise : public PromiseBase {
public:
    Task<T> get_return_object();
    template <typename U>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& v) {
        typed()->value.emplace(std::forward<U>(v));
        state_->status = TaskStatus::Succeeded;
    }
    TaskState<T>* typed() const { return static_cast<TaskState<T>*>(state_.get()); }
};

template <>
class Promise<void> : public PromiseBase {
public:
    Task<void> get_return_object();
    void return_void() { state_->status = TaskStatus::Succeeded; }
};

template <typename P>
PromiseBase* AsOurPromise(std::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<PromiseBase, P>,
                  "tw awaitables can only be awaited inside a tw::Task coroutine");
    return &h.promise();
}

// Awaits a task's state; optionally stops waiting (and ends the awaiting task as
// cancelled) when a token is cancelled.
template <typename T>
class TaskAwaiter : public CancelNode {
public:
    explicit TaskAwaiter(TaskState<T>* state, CancellationToken token = {})
        : state_(state), token_(std::move(token)) {}

    bool await_ready() const noexcept {
        if (!state_) return true;
        if (token_.IsCancellationRequested()) return false;
        return state_->status == TaskStatus::Succeeded || state_->status == TaskStatus::Faulted;
    }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        PromiseBase* p = AsOurPromise(h);
        if (token_.IsCancellationRequested() || state_->status == TaskStatus::Cancelled) {
            CancelCoroutine(h, p);  // destroys *this: touch nothing after
            return;
        }
        handle_ = h;
        promise_ = p;
        state_->AddContinuation({h, p});
        if (auto* cs = token_.state()) {
            onCancel = &OnCancel;
            cs->Link(this);
        }
    }
    T await_resume() {
        Unlink();
        if constexpr (std::is_void_v<T>) {
            if (!state_) return;
        } else {
            if (!state_) throw std::logic_error("Awaited an empty task");
        }
        state_->observed = true;
        if (state_->status == TaskStatus::Faulted) std::rethrow_exception(state_->exception);
        if constexpr (!std::is_void_v<T>) return *state_->value;
    }

private:
    static void OnCancel(CancelNode* node) {
        auto* self = static_cast<TaskAwaiter*>(node);
        self->state_->RemoveContinuation(self->handle_);
        CancelCoroutine(self->handle_, self->promise_);
    }

    TaskState<T>* state_;
    CancellationToken token_;
    std::coroutine_handle<> handle_;
    PromiseBase* promise_ = nullptr;
};

}  // namespace detail

template <typename T>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using value_type = T;

    // An empty handle: completed, with no result.
    Task() = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    bool valid() const { return state_ != nullptr; }
    // Finished in any way: result, error or cancellation.
    bool IsCompleted() const { return !state_ || state_->done(); }
    bool IsCancelled() const { return state_ && state_->status == detail::TaskStatus::Cancelled; }
    bool IsFaulted() const { return state_ && state_->status == detail::TaskStatus::Faulted; }
    bool IsSucceeded() const { return !state_ || state_->status == detail::TaskStatus::Succeeded; }

    // The result; rethrows the task's exception, throws TaskCanceledError for a
    // cancelled task and std::logic_error for one still running.
    T Result() {
        if (!state_) {
            if constexpr (std::is_void_v<T>)
                return;
            else
                throw std::logic_error("Result of an empty task");
        }
        switch (state_->status) {
            case detail::TaskStatus::Running:
                throw std::logic_error("Result of a task that is still running");
            case detail::TaskStatus::Cancelled:
                throw TaskCanceledError();
            case detail::TaskStatus::Faulted:
                state_->observed = true;
                std::rethrow_exception(state_->exception);
            case detail::TaskStatus::Succeeded:
                break;
        }
        if constexpr (!std::is_void_v<T>) return *static_cast<State*>(state_.get())->value;
    }

    // The stored exception (null when none); reading it counts as observing it.
    std::exception_ptr Exception() {
        if (!state_ || state_->status != detail::TaskStatus::Faulted) return nullptr;
        state_->observed = true;
        return state_->exception;
    }

    // Lets the task run on without this handle; an error it ends with is logged.
    void Forget() { state_.reset(); }

    template <typename U = T>
    requires(!std::is_void_v<U>) static Task FromResult(U value) {
        auto s = std::make_shared<State>();
        s->value.emplace(std::move(value));
        s->status = detail::TaskStatus::Succeeded;
        return Task(std::move(s));
    }

    // Awaiting yields the result or rethrows; a cancelled task ends the awaiter too.
    detail::TaskAwaiter<T> operator co_await() const& noexcept {
        return detail::TaskAwaiter<T>(state_.get());
    }
    // Same, but stops waiting when the token is cancelled (ending the awaiting task
    // as cancelled; this task itself goes on).
    detail::TaskAwaiter<T> WithCancellation(CancellationToken token) const& {
        return detail::TaskAwaiter<T>(state_.get(), std::move(token));
    }

private:
    using State = detail::TaskState<T>;
    template <typename>
    friend class detail::Promise;
    template <typename>
    friend class TaskCompletionSource;
    friend Task<> CompletedTask();

    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

    std::shared_ptr<State> state_;
};

// A task that has already succeeded.
inline Task<> CompletedTask() {
    auto s = std::make_shared<detail::TaskState<void>>();
    s->status = detail::TaskStatus::Succeeded;
    return Task<>(std::move(s));
}

template <typename T>
Task<T> detail::Promise<T>::get_return_object() {
    auto s = std::make_shared<TaskState<T>>();
    state_ = s;
    return Task<T>(std::move(s));
}

inline Task<void> detail::Promise<void>::get_return_object() {
    auto s = std::make_shared<TaskState<void>>();
    state_ = s;
    return Task<void>(std::move(s));
}

// Completes a task from outside a coroutine, e.g. from a completion callback.
// Copies share one task. When the last copy goes away with the task still
// pending, the task ends as cancelled, so its awaiters are not left hanging
// (and leaking) forever.
template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : core_(std::make_shared<Core>()) {}

    Task<T> task() const { return Task<T>(core_->state); }

    // Each Set... returns false (and does nothing) when the task already finished.
    template <typename U = T>
    requires(!std::is_void_v<U>) bool SetResult(U value) {
        auto& s = *core_->state;
        if (s.done()) return false;
        s.value.emplace(std::move(value));
        return Finish(detail::TaskStatus::Succeeded);
    }
    bool SetResult() requires std::is_void_v<T> {
        if (core_->state->done()) return false;
        return Finish(detail::TaskStatus::Succeeded);
    }
    bool SetCanceled() {
        if (core_->state->done()) return false;
        return Finish(detail::TaskStatus::Cancelled);
    }
    bool SetException(std::exception_ptr e) {
        if (core_->state->done()) return false;
        core_->state->exception = std::move(e);
        return Finish(detail::TaskStatus::Faulted);
    }
    bool IsCompleted() const { return core_->state->done(); }

private:
    struct Core {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        ~Core() {
            if (!state->done()) {
                state->status = detail::TaskStatus::Cancelled;
                state->RunContinuations();
            }
        }
    };
    bool Finish(detail::TaskStatus status) {
        auto keep = core_->state;
        keep->status = status;
        keep->RunContinuations();
        return true;
    }

    std::shared_ptr<Core> core_;
};

namespace detail {

template <typename T>
Task<> Discard(Task<T> t) {
    co_await t;
}
inline Task<> Discard(Task<> t) {
    return t;
}

}  // namespace detail

// Completes when every task has finished. Rethrows the first error (in list
// order) after all have finished; ends as cancelled as soon as one of them is
// cancelled (the others go on unobserved).
Task<> WhenAll(std::vector<Task<>> tasks);
// Same, and ends as cancelled when the token is cancelled.
Task<> WhenAll(std::vector<Task<>> tasks, CancellationToken token);

template <typename... Ts>
requires(sizeof...(Ts) > 0) Task<> WhenAll(Task<Ts>... tasks) {
    std::vector<Task<>> all;
    all.reserve(sizeof...(Ts));
    (all.push_back(detail::Discard(std::move(tasks))), ...);
    return WhenAll(std::move(all));
}

}  // namespace tw

#include "engine/async/TaskScheduler.h"
