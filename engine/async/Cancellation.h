// Cooperative cancellation for tasks: a CancellationSource hands out tokens;
// waits that were given a token end their task silently when it is cancelled.
// Main thread only, like the rest of engine/async.
#pragma once

#include <memory>

namespace tw {

namespace detail {

// Intrusive list node; waiters embed one so that registering with a token and
// leaving it again costs no allocation.
struct CancelNode {
    CancelNode* prev = nullptr;
    CancelNode* next = nullptr;
    void (*onCancel)(CancelNode*) = nullptr;

    CancelNode() = default;
    CancelNode(const CancelNode&) = delete;
    CancelNode& operator=(const CancelNode&) = delete;
    ~CancelNode() { Unlink(); }

    bool linked() const { return next != nullptr; }
    void Unlink() {
        if (!next) return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

struct CancellationState {
    bool cancelled = false;
    CancelNode head;  // sentinel of a circular list

    CancellationState() { head.prev = head.next = &head; }
    ~CancellationState() {
        // Nodes outliving the state would point at freed memory; detach them.
        while (head.next != &head) head.next->Unlink();
        head.prev = head.next = nullptr;
    }
    void Link(CancelNode* node) {
        node->prev = head.prev;
        node->next = &head;
        head.prev->next = node;
        head.prev = node;
    }
    void Cancel();
};

}  // namespace detail

// A default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return state_ && state_->cancelled; }
    bool CanBeCanceled() const { return state_ != nullptr; }

    detail::CancellationState* state() const { return state_.get(); }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> s)
        : state_(std::move(s)) {}
    std::shared_ptr<detail::CancellationState> state_;
};

// Copies share one cancellation state.
class CancellationSource {
public:
    CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}

    CancellationToken Token() const { return CancellationToken(state_); }
    // Ends every task currently waiting with one of our tokens, right now (their
    // frames are destroyed before Cancel returns). Later waits with a token of
    // this source end as soon as they start. Calling it again does nothing.
    void Cancel() {
        auto keep = state_;
        keep->Cancel();
    }
    bool IsCancellationRequested() const { return state_->cancelled; }

private:
    std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace tw
