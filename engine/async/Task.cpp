#include "engine/async/Task.h"

#include "engine/base/Log.h"

namespace tw {

namespace detail {

TaskStateBase::~TaskStateBase() {
    if (status != TaskStatus::Faulted || observed || !exception) return;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        LogError("Unobserved task exception: {}", e.what());
    } catch (...) {
        LogError("Unobserved task exception: {}", "unknown exception");
    }
}

void TaskStateBase::AddContinuation(Continuation c) {
    if (!first_.handle)
        first_ = c;
    else
        more_.push_back(c);
}

void TaskStateBase::RemoveContinuation(std::coroutine_handle<> handle) {
    if (first_.handle == handle) {
        first_ = {};
        return;
    }
    for (auto it = more_.begin(); it != more_.end(); ++it) {
        if (it->handle == handle) {
            more_.erase(it);
            return;
        }
    }
}

void TaskStateBase::RunContinuations() {
    // Take the list first: resuming an awaiter may drop the last handle on us.
    Continuation first = first_;
    first_ = {};
    std::vector<Continuation> more;
    more.swap(more_);
    bool cancelled = status == TaskStatus::Cancelled;
    auto run = [cancelled](const Continuation& c) {
        if (!c.handle) return;
        if (cancelled)
            CancelCoroutine(c.handle, c.promise);
        else
            c.handle.resume();
    };
    run(first);
    for (const Continuation& c : more) run(c);
}

void CancelCoroutine(std::coroutine_handle<> handle, PromiseBase* promise) {
    std::shared_ptr<TaskStateBase> state = promise->state();
    state->status = TaskStatus::Cancelled;
    handle.destroy();
    state->RunContinuations();
}

void CancellationState::Cancel() {
    if (cancelled) return;
    cancelled = true;
    // Each callback destroys a waiting frame, which may unlink other nodes: always
    // restart from the head.
    while (head.next != &head) {
        CancelNode* node = head.next;
        node->Unlink();
        if (node->onCancel) node->onCancel(node);
    }
}

}  // namespace detail

Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    // Plain try/catch around each await: g++ 12 mishandles an awaiter built as a
    // member of an aggregate temporary when the frame is destroyed while suspended.
    for (Task<>& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

Task<> WhenAll(std::vector<Task<>> tasks, CancellationToken token) {
    std::exception_ptr first;
    for (Task<>& t : tasks) {
        try {
            co_await t.WithCancellation(token);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace tw
