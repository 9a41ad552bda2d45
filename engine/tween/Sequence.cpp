/*
 * Plays a list of timed tweens and callbacks as one tween. The builder methods give each entry a
 * start time and stretch the sequence's duration, and adopted tweens are flagged so TweenManager
 * stops driving them. Each frame the base Goto turns the position into a loop and fraction,
 * RenderLoop maps those to a timeline time, and RenderAt shows each child at that time minus its
 * start.
 */
#include "engine/tween/Sequence.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace detail {

bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& t) {
    // position is tested too, because a tween still waiting out its delay has advanced without
    // being started.
    if (!t || t.get() == this || t->inSequence || !t->alive || t->started || t->position > 0.f) {
        LogError(
            "Sequence: a tween that has begun, has ended or is in another sequence was not added");
        return false;
    }
    // An endless TotalDuration is infinite and would push the sequence's length and later appends
    // to infinity.
    if (t->loops < 0) {
        LogWarning("Sequence: a tween that loops forever plays once inside a sequence");
        t->loops = 1;
    }
    t->inSequence = true;
    return true;
}

bool SequenceCore::UsesTarget(const void* t) const {
    if (target == t) return true;
    for (const Item& i : items)
        if (i.tween && i.tween->UsesTarget(t)) return true;
    return false;
}

void SequenceCore::RenderLoop(int loop, float frac) {
    auto isForward = [this](int l) { return !(loopType == LoopType::Yoyo && (l % 2) == 1); };
    if (lastLoop_ >= 0 && loop != lastLoop_) {
        // Finish the pass that was playing before starting the next one, so
        // nothing near its end is skipped.
        bool wasForward = isForward(lastLoop_);
        RenderAt(wasForward ? duration : 0.f, wasForward);
        // Yoyo needs no rewind, since its next pass runs back from where this one ended.
        if (loopType == LoopType::Restart) Rewind();
        for (Item& i : items) i.fired = false;
    }
    lastLoop_ = loop;
    bool forward = isForward(loop);
    // The fraction is mirrored before easing, so a backward pass retraces the curve: at duration 4
    // and Linear, 0.25 of the way back shows time 3.
    float p = EaseValue(ease, forward ? frac : 1.f - frac);
    RenderAt(p * duration, forward);
}

void SequenceCore::RenderAt(float time, bool forward) {
    auto show = [time](Item& i) {
        TweenCore& t = *i.tween;
        if (!t.alive) return;
        float local = time - i.start;
        // A 2 s tween starting at 1 is inside from time 1 up to, but not including, 3.
        int side = local < 0.f ? -1 : (local >= t.TotalDuration() ? 1 : 0);
        // Tweens outside their span are shown once on the way out, not every frame.
        if (side != 0 && side == i.side) return;
        i.side = side;
        bool end = t.Goto(local);
        // endReached makes OnComplete fire once per arrival; stepping back inside clears it for
        // the next pass.
        if (end && !t.endReached) {
            t.endReached = true;
            if (t.onComplete) t.onComplete();
        } else if (!end) {
            t.endReached = false;
        }
    };
    if (forward) {
        for (size_t k = 0; k < items.size() && alive; ++k) {
            Item& i = items[k];
            if (i.tween) {
                show(i);
            } else if (!i.fired && time >= i.start) {
                i.fired = true;
                if (i.callback) i.callback();
            }
        }
    } else {
        // Later entries are shown first, so where two tweens drive one value the earlier one
        // writes last and wins.
        for (size_t k = items.size(); k-- > 0 && alive;)
            if (items[k].tween) show(items[k]);
    }
}

void SequenceCore::Rewind() {
    for (size_t k = items.size(); k-- > 0;) {
        Item& i = items[k];
        if (!i.tween) continue;
        // A negative time lies before the delay, so Goto shows the start value.
        if (i.tween->started) i.tween->Goto(-1.f);
        i.tween->endReached = false;
        i.side = -1;
    }
}

// Children take over the sequence's completed flag and their tasks finish, but their own OnKill is
// not called here.
void SequenceCore::Ended() {
    for (Item& i : items) {
        if (!i.tween || !i.tween->alive) continue;
        i.tween->alive = false;
        i.tween->completed = completed;
        if (i.tween->done) i.tween->done->SetResult();
    }
    TweenCore::Ended();
}

}  // namespace detail

Sequence Sequence::Create() {
    auto core = std::make_shared<detail::SequenceCore>();
    core->ease = Ease::Linear;
    // Registered while empty: with a duration of 0 it completes on its first update, so fill it
    // before then.
    TweenManager::Add(core);
    return Sequence(std::move(core));
}

Sequence& Sequence::Append(const Tween& tween) {
    if (!seq() || !seq()->Adopt(tween.core())) return *this;
    // After a 1 s tween and a 0.5 s interval, a 2 s tween starts at 1.5 and the duration becomes
    // 3.5.
    float start = seq()->duration;
    seq()->items.push_back({start, tween.core(), {}, false, -1});
    seq()->lastStart = start;
    seq()->duration = start + tween.core()->TotalDuration();
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (!seq() || !seq()->Adopt(tween.core())) return *this;
    float start = seq()->lastStart;
    seq()->items.push_back({start, tween.core(), {}, false, -1});
    seq()->duration = std::max(seq()->duration, start + tween.core()->TotalDuration());
    return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
    if (!seq() || !seq()->Adopt(tween.core())) return *this;
    float start = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    seq()->items.push_back({start, tween.core(), {}, false, -1});
    seq()->lastStart = start;
    seq()->duration = std::max(seq()->duration, start + tween.core()->TotalDuration());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // lastStart stays put, so a Join after an interval still lines up with the tween before it.
    if (seq() && std::isfinite(seconds) && seconds > 0.f) seq()->duration += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (seq()) seq()->items.push_back({seq()->duration, nullptr, std::move(fn), false, -1});
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    if (!seq()) return *this;
    float at = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    seq()->items.push_back({at, nullptr, std::move(fn), false, -1});
    seq()->duration = std::max(seq()->duration, at);
    return *this;
}

}  // namespace tw
