/*
 * Advances tweens and ends them. TweenManager::Update calls Advance on running top-level tweens;
 * that moves position on and calls Goto, which works out the loop and fraction, and RenderLoop
 * eases the fraction and passes it to ApplyProgress. Completing and killing both lead to Ended,
 * with alive cleared first so that a callback calling Kill again does nothing. One shared Manager
 * holds the running tweens and a waiting list for those made during an update.
 */
#include "engine/tween/Tween.h"

#include "engine/base/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tw {

namespace {

struct Manager {
    std::vector<std::shared_ptr<detail::TweenCore>> tweens;
    // Made while Update runs: joined afterwards, advanced from the next frame.
    std::vector<std::shared_ptr<detail::TweenCore>> added;
    // Set while Update walks the list: Add then uses the waiting list, and a nested Update returns
    // at once.
    bool updating = false;
    bool hooked = false;
};

Manager& M() {
    static Manager m;
    return m;
}

}  // namespace

namespace detail {

float TweenCore::TotalDuration() const {
    if (loops < 0) return std::numeric_limits<float>::infinity();
    // A delay of 1, a duration of 2 and 3 loops give 7.
    return delay + duration * static_cast<float>(std::max(loops, 1));
}

bool TweenCore::Goto(float time) {
    if (time < delay) {
        // Before its start: only matters when a sequence plays backwards or rewinds.
        if (started) RenderLoop(0, 0.f);
        return false;
    }
    // The start value is read once, when the delay has first passed; later loops and rewinds reuse
    // it.
    if (!started) {
        started = true;
        CaptureStart();
        if (onStart) onStart();
    }
    const float local = time - delay;
    const int count = std::max(loops, 1);
    bool end = false;
    int loop = 0;
    float frac = 1.f;
    // With no length to divide by, the tween shows its end state and finishes at once, even when
    // set to loop forever.
    if (duration <= 0.f) {
        end = true;
        loop = loops < 0 ? 0 : count - 1;
    } else if (loops >= 0 && local >= duration * static_cast<float>(count)) {
        end = true;
        loop = count - 1;
    } else {
        // With duration 2, a local time of 5 gives l = 2 and frac = (5 - 4) / 2 = 0.5, halfway
        // through the third loop.
        float l = std::floor(local / duration);
        // Capped below the int limit, since converting a larger float to int is undefined.
        loop = static_cast<int>(std::min(l, 2.0e9f));
        frac = (local - l * duration) / duration;
        frac = std::clamp(frac, 0.f, 1.f);
    }
    RenderLoop(loop, frac);
    if (onUpdate) onUpdate();
    return end;
}

void TweenCore::RenderLoop(int loop, float frac) {
    // With Yoyo and 2 loops the last frame is loop 1 at frac 1, which is mirrored to 0, so the
    // tween ends back at its start.
    bool backwards = loopType == LoopType::Yoyo && (loop % 2) == 1;
    ApplyProgress(EaseValue(ease, backwards ? 1.f - frac : frac));
}

void TweenCore::Advance(float dt) {
    if (!alive || paused) return;
    if (dt > 0.f) position += dt;
    if (Goto(position)) Complete();
}

void TweenCore::Complete() {
    // OnUpdate may have killed the tween inside Goto; OnComplete must not fire after that.
    if (!alive) return;
    alive = false;
    completed = true;
    if (onComplete) onComplete();
    Ended();
}

void TweenCore::Ended() {
    if (onKill) onKill();
    if (done) done->SetResult();
}

void TweenCore::Kill(bool complete) {
    if (!alive) return;
    if (!complete) {
        alive = false;
        Ended();
        return;
    }
    if (loops < 0) {
        // Endless: the end of a forward pass.
        if (!started) {
            started = true;
            CaptureStart();
            if (onStart) onStart();
        }
        RenderLoop(0, 1.f);
        if (onUpdate) onUpdate();
    } else {
        // Goto past the end also takes the start value if the tween had not begun, so killing with
        // complete works during the delay.
        position = std::max(position, TotalDuration());
        Goto(position);
    }
    Complete();
}

}  // namespace detail

Tween& Tween::SetEase(Ease ease) {
    if (core_) core_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // NaN and infinity become 0; with an infinite delay the tween would never begin.
    if (core_) core_->delay = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (core_) {
        // Any negative count means endless, and 0 is raised to 1.
        core_->loops = count < 0 ? -1 : std::max(count, 1);
        core_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (core_) core_->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (core_) core_->target = target;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    if (core_) core_->SetRelative(relative);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    if (core_) core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (core_) core_->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!core_) return;
    auto keep = core_;  // a callback may drop the last other handle
    keep->Kill(complete);
}
void Tween::Pause() {
    if (core_) core_->paused = true;
}
void Tween::Play() {
    if (core_) core_->paused = false;
}

Task<> Tween::AsTask() {
    // An ended tween has already passed Ended, so nothing would finish a new task; return one that
    // is complete.
    if (!core_ || !core_->alive) return CompletedTask();
    if (!core_->done) core_->done = std::make_unique<TaskCompletionSource<>>();
    return core_->done->task();
}

void TweenManager::Add(std::shared_ptr<detail::TweenCore> core) {
    Manager& m = M();
    // The World hooks are installed once, with the first tween.
    if (!m.hooked) {
        m.hooked = true;
        World::Get().AddFrameCallback(FramePhase::Update, [] {
            TweenManager::Update(Time::deltaTime(), Time::unscaledDeltaTime());
        });
        // A tween on a destroyed object's transform or component must never touch it again.
        World::Get().AddDestroyObserver([](GameObject& go) {
            if (M().tweens.empty() && M().added.empty()) return;
            // A tween may be tied to the transform, the object or one of its components, so each
            // is tried as a target.
            Tweens::Kill(&go.transform());
            Tweens::Kill(&go);
            for (auto& c : go.components()) Tweens::Kill(c.get());
        });
    }
    if (m.updating)
        m.added.push_back(std::move(core));
    else
        m.tweens.push_back(std::move(core));
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    Manager& m = M();
    if (m.updating) return;
    m.updating = true;
    // The count is fixed up front, and tweens made by callbacks go to added, so the vector does
    // not grow during the loop.
    const size_t n = m.tweens.size();
    for (size_t i = 0; i < n; ++i) {
        // Copy: a callback may kill this tween and drop its other handles.
        detail::TweenCore* t = m.tweens[i].get();
        if (!t->alive || t->inSequence || t->paused) continue;
        auto keep = m.tweens[i];
        t->Advance(t->unscaled ? unscaledDelta : scaledDelta);
    }
    // Erasing waits until the loop is over because it shifts the indexes. Adopted tweens leave the
    // list here and live on in their sequence's items.
    std::erase_if(m.tweens, [](const auto& t) { return !t->alive || t->inSequence; });
    for (auto& t : m.added) m.tweens.push_back(std::move(t));
    m.added.clear();
    m.updating = false;
}

size_t TweenManager::activeCount() {
    Manager& m = M();
    size_t n = 0;
    for (auto* list : {&m.tweens, &m.added})
        for (auto& t : *list)
            if (t->alive && !t->inSequence) ++n;
    return n;
}

void TweenManager::KillAll() {
    Manager& m = M();
    // Works on a copy because an OnKill callback may add tweens and so change the lists being
    // walked.
    auto all = m.tweens;
    all.insert(all.end(), m.added.begin(), m.added.end());
    for (auto& t : all)
        if (!t->inSequence) t->Kill(false);
    // During an update the list is still being indexed, so the dead tweens are left for Update to
    // erase.
    if (!m.updating) m.tweens.clear();
    m.added.clear();
}

namespace Tweens {

int Kill(const void* target, bool complete) {
    // Null is also the target of tweens that were given none, so without this check it would match
    // them all.
    if (!target) return 0;
    Manager& m = M();
    std::vector<std::shared_ptr<detail::TweenCore>> hit;
    for (auto* list : {&m.tweens, &m.added})
        for (auto& t : *list)
            if (t->alive && !t->inSequence && t->UsesTarget(target)) hit.push_back(t);
    // Killing starts after the search, since callbacks may add tweens to the lists.
    for (auto& t : hit) t->Kill(complete);
    return static_cast<int>(hit.size());
}

bool IsTweening(const void* target) {
    if (!target) return false;
    Manager& m = M();
    for (auto* list : {&m.tweens, &m.added})
        for (auto& t : *list)
            if (t->alive && !t->inSequence && t->UsesTarget(target)) return true;
    return false;
}

}  // namespace Tweens

}  // namespace tw
