#include "engine/async/TaskScheduler.h"

#include "engine/base/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

namespace {

using detail::ScheduledWait;
using detail::WaitKind;

// Slack when comparing due times, so that a 1 s delay at 60 fps ends on the 60th
// frame even when the frame deltas do not add up to exactly 1.
constexpr double kDueSlackSeconds = 1e-6;

struct Entry {
    double due;
    uint64_t seq;  // breaks ties in queue order
    uint32_t slot;
    uint32_t gen;
};

// Timed waits in an unsorted list with its earliest due time: a frame with
// nothing due costs one comparison, and a frame with something due costs one
// pass over the list. Measured cheaper than a binary heap, whose pops
// mispredict branches, at the few thousand waiters a game has.
struct TimedList {
    std::vector<Entry> entries;
    double earliest = std::numeric_limits<double>::infinity();

    void Add(const Entry& e) {
        entries.push_back(e);
        earliest = std::min(earliest, e.due);
    }
    void Clear() {
        entries.clear();
        earliest = std::numeric_limits<double>::infinity();
    }
};

// Waiters live in their coroutine frames; queues refer to them through slots
// with generations, so a waiter that was cancelled leaves a stale queue entry
// that is skipped instead of a dangling pointer.
struct Slot {
    ScheduledWait* wait = nullptr;
    uint32_t gen = 0;
};

struct Scheduler {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    size_t live = 0;

    std::vector<Entry> nextFrame, nextFrameRun;
    TimedList gameTime, realTime;
    std::vector<Entry> conditions, conditionsRun;
    std::vector<Entry> due;

    uint64_t seq = 0;
    bool updating = false;

    bool Stale(const Entry& e) const {
        const Slot& s = slots[e.slot];
        return !s.wait || s.gen != e.gen;
    }

    Entry Acquire(ScheduledWait* w, double due) {
        uint32_t i;
        if (!freeSlots.empty()) {
            i = freeSlots.back();
            freeSlots.pop_back();
        } else {
            i = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[i].wait = w;
        w->slot = i;
        ++live;
        return Entry{due, seq++, i, slots[i].gen};
    }

    void Release(ScheduledWait* w) {
        if (w->slot == detail::kNoSlot) return;
        Slot& s = slots[w->slot];
        s.wait = nullptr;
        ++s.gen;
        freeSlots.push_back(w->slot);
        w->slot = detail::kNoSlot;
        --live;
    }

    void Resume(const Entry& e) {
        ScheduledWait* w = slots[e.slot].wait;
        Release(w);
        w->Unlink();
        w->handle.resume();
    }

    // Resumes the waits that are due, earliest first. Waits added while they run
    // end later than now, so none of them is resumed by this same call.
    void RunTimed(TimedList& list, double now) {
        if (list.earliest > now + kDueSlackSeconds) return;
        due.clear();
        double earliest = std::numeric_limits<double>::infinity();
        size_t kept = 0;
        for (const Entry& e : list.entries) {
            if (Stale(e)) continue;
            if (e.due <= now + kDueSlackSeconds) {
                due.push_back(e);
            } else {
                earliest = std::min(earliest, e.due);
                list.entries[kept++] = e;
            }
        }
        list.entries.resize(kept);
        list.earliest = earliest;
        if (due.size() > 1)
            std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
        // Resuming may queue new waits (into the list) or clear everything.
        for (size_t i = 0; i < due.size(); ++i) {
            const Entry e = due[i];
            if (!Stale(e)) Resume(e);
        }
        due.clear();
    }

    // Cancelled long waits leave stale entries behind; drop them once they pile up.
    void CompactIfNeeded() {
        size_t queued = gameTime.entries.size() + realTime.entries.size() + conditions.size() +
                        nextFrame.size();
        if (queued < 2 * live + 256) return;
        auto drop = [this](std::vector<Entry>& v) {
            v.erase(std::remove_if(v.begin(), v.end(), [this](const Entry& e) { return Stale(e); }),
                    v.end());
        };
        drop(nextFrame);
        drop(conditions);
        drop(gameTime.entries);
        drop(realTime.entries);
    }
};

Scheduler& S() {
    // Never destroyed: coroutines still waiting when the process ends stay reachable
    // instead of being dropped by a static destructor (their frames own game state).
    static Scheduler& s = *new Scheduler();
    return s;
}

void OnWaitCancelled(detail::CancelNode* node) {
    auto* w = static_cast<ScheduledWait*>(node);
    S().Release(w);
    detail::CancelCoroutine(w->handle, w->promise);
}

}  // namespace

namespace detail {

ScheduledWait::~ScheduledWait() {
    // Only reached with a slot when the frame was destroyed behind the scheduler's back.
    if (slot != kNoSlot) S().Release(this);
}

void Schedule(ScheduledWait* w) {
    if (w->token.IsCancellationRequested()) {
        CancelCoroutine(w->handle, w->promise);
        return;
    }
    Scheduler& s = S();
    double amount = std::isnan(w->seconds) ? 0.0 : std::max(0.0, w->seconds);
    // A delay that is already over waits for the next Update(), exactly like
    // NextFrame.
    WaitKind kind = w->kind;
    if ((kind == WaitKind::GameTime || kind == WaitKind::RealTime) && amount <= kDueSlackSeconds)
        kind = WaitKind::NextFrame;
    switch (kind) {
        case WaitKind::NextFrame:
            s.nextFrame.push_back(s.Acquire(w, 0.0));
            break;
        case WaitKind::GameTime:
            s.gameTime.Add(s.Acquire(w, Time::time() + amount));
            break;
        case WaitKind::RealTime:
            s.realTime.Add(s.Acquire(w, Time::unscaledTime() + amount));
            break;
        case WaitKind::Condition:
            s.conditions.push_back(s.Acquire(w, 0.0));
            break;
    }
    if (CancellationState* cs = w->token.state()) {
        w->onCancel = &OnWaitCancelled;
        cs->Link(w);
    }
}

}  // namespace detail

void TaskScheduler::Update() {
    Scheduler& s = S();
    if (s.updating) return;
    s.updating = true;
    s.CompactIfNeeded();

    // Waits queued while these run land in the member lists, for the next call.
    s.nextFrameRun.swap(s.nextFrame);
    for (size_t i = 0; i < s.nextFrameRun.size(); ++i) {
        const Entry e = s.nextFrameRun[i];
        if (!s.Stale(e)) s.Resume(e);
    }
    s.nextFrameRun.clear();

    s.RunTimed(s.gameTime, Time::time());
    s.RunTimed(s.realTime, Time::unscaledTime());

    s.conditionsRun.swap(s.conditions);
    for (size_t i = 0; i < s.conditionsRun.size(); ++i) {
        const Entry e = s.conditionsRun[i];
        if (s.Stale(e)) continue;
        ScheduledWait* w = s.slots[e.slot].wait;
        bool ready = true;
        if (w->condition && *w->condition) {
            try {
                ready = (*w->condition)();
            } catch (...) {
                w->error = std::current_exception();
                ready = true;
            }
            // The condition may have cancelled this very wait.
            if (s.Stale(e)) continue;
        }
        if (ready)
            s.Resume(e);
        else
            s.conditions.push_back(e);
    }
    s.conditionsRun.clear();

    s.updating = false;
}

size_t TaskScheduler::PendingCount() {
    return S().live;
}

void TaskScheduler::Clear() {
    Scheduler& s = S();
    // Destroying a frame may run destructors that start new waits: repeat until none.
    for (int round = 0; round < 16 && s.live > 0; ++round) {
        for (size_t i = 0; i < s.slots.size(); ++i) {
            ScheduledWait* w = s.slots[i].wait;
            if (!w) continue;
            s.Release(w);
            w->Unlink();
            detail::CancelCoroutine(w->handle, w->promise);
        }
    }
    s.nextFrame.clear();
    s.gameTime.Clear();
    s.realTime.Clear();
    s.conditions.clear();
}

}  // namespace tw
