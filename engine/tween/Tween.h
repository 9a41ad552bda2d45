// Tweens: values that move from where they are to an end value over time, with
// a delay, an easing curve (OutQuad unless set: kDefaultEase), loops, callbacks,
// and scaled (default) or unscaled time. Sequences (Sequence.h) chain them;
// TransformTweens.h has the move/scale/rotate/path/jump shortcuts.
// Needs: engine/core (World frame callback, Time), engine/async (AsTask).
//
//   tw::Tweens::To([&] { return fill; }, [&](float v) { fill = v; }, 1.f, 2.f)
//       .SetEase(tw::Ease::Linear)
//       .OnComplete([] { ... });
//   co_await tw::DoMove(transform, target, 0.5f).AsTask();
//
// A tween reads its start value when its delay has passed (not when it is made),
// so tweens chained in a sequence continue from where the previous one ended.
// Tween is a handle: copies refer to one tween, and a handle on a finished or
// killed tween stays safe to use (setters do nothing, IsActive() is false).
// Tweens are advanced by TweenManager::Update, which the World calls once per
// frame in its Update phase from the moment the first tween is made. A tween made
// inside a tween callback is first advanced on the next frame.
#pragma once

#include "engine/async/Task.h"
#include "engine/base/Color.h"
#include "engine/tween/Ease.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

enum class LoopType {
    Restart,  // every loop starts again from the start value
    Yoyo,     // every other loop plays backwards
};

namespace detail {

class TweenCore {
public:
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;
    virtual ~TweenCore() = default;

    // Settings.
    float duration = 0.f;  // seconds of one loop
    float delay = 0.f;     // seconds before the first loop
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool paused = false;
    const void* target = nullptr;
    std::function<void()> onStart, onUpdate, onComplete, onKill;

    // State.
    bool alive = true;       // false once completed or killed
    bool completed = false;  // reached its end (or was killed with complete)
    bool started = false;    // start value taken
    bool inSequence = false;
    bool endReached = false;  // inside a sequence: the end was shown in this pass
    float position = 0.f;     // seconds since it began, delay included
    std::unique_ptr<TaskCompletionSource<>> done;

    // Delay plus all loops; infinity for endless loops.
    float TotalDuration() const;
    // Shows the tween as it is `time` seconds after it began (delay included).
    // Returns true when that is at or past its end.
    bool Goto(float time);
    // Top-level tweens: moves on by dt seconds and completes at the end.
    void Advance(float dt);
    void Kill(bool complete);
    // Whether it or (for sequences) a tween inside it belongs to the target.
    virtual bool UsesTarget(const void* t) const { return target == t; }
    virtual void SetRelative(bool) {}

protected:
    virtual void CaptureStart() {}
    // Shows loop number `loop` at `frac` (0..1) of its length.
    virtual void RenderLoop(int loop, float frac);
    // Simple tweens: shows eased progress p (0 = start, 1 = end, may overshoot).
    virtual void ApplyProgress(float) {}
    void Complete();
    // Fires OnKill and finishes AsTask; sequences also end what is inside them.
    virtual void Ended();
};

template <typename V>
V LerpValue(const V& a, const V& b, float t) {
    return a + (b - a) * t;
}
template <>
inline Color LerpValue(const Color& a, const Color& b, float t) {
    return Lerp(a, b, t);
}

template <typename V>
class ValueTween : public TweenCore {
public:
    std::function<V()> getter;
    std::function<void(V)> setter;
    V from{};
    V to{};
    bool relative = false;
    std::optional<V> fixedFrom;

    void SetRelative(bool r) override { relative = r; }

protected:
    void CaptureStart() override {
        from = fixedFrom ? *fixedFrom : getter();
        if (relative) to = from + to;
    }
    void ApplyProgress(float p) override { setter(LerpValue(from, to, p)); }
};

}  // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // Settings; change them before the tween begins (and before adding it to a
    // sequence, which reads its length then).
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // count -1 loops forever.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // True: advances with real time and ignores the time scale.
    Tween& SetUpdate(bool unscaled);
    // Ties the tween to an object so Tweens::Kill(object) finds it.
    Tween& SetTarget(const void* target);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);

    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    // After the last loop, or on Kill(true).
    Tween& OnComplete(std::function<void()> fn);
    // Whenever the tween ends: completed or killed.
    Tween& OnKill(std::function<void()> fn);

    // Stops the tween. complete=true first jumps to the end and fires OnComplete.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    // Still running (possibly paused).
    bool IsActive() const { return core_ && core_->alive; }
    bool IsComplete() const { return core_ && core_->completed; }
    bool IsPlaying() const { return IsActive() && !core_->paused; }
    bool valid() const { return core_ != nullptr; }
    float duration() const { return core_ ? core_->duration : 0.f; }
    // Seconds since it began, delay included.
    float elapsed() const { return core_ ? core_->position : 0.f; }
    const void* target() const { return core_ ? core_->target : nullptr; }

    // Completes when the tween completes or is killed.
    Task<> AsTask();

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

class TweenManager {
public:
    // Advances every running tween: scaled ones by scaledDelta, unscaled ones by
    // unscaledDelta (seconds). The World calls it each frame; tests may call it.
    static void Update(float scaledDelta, float unscaledDelta);
    // Running top-level tweens and sequences.
    static size_t activeCount();
    // Kills every tween (OnKill fires, OnComplete does not).
    static void KillAll();

    // Internal: starts updating a new tween.
    static void Add(std::shared_ptr<detail::TweenCore> core);
};

namespace Tweens {

// Tweens a float, glm::vec2/3/4 or Color from getter() to endValue.
template <typename V>
Tween To(std::function<V()> getter, std::function<void(V)> setter, V endValue, float duration) {
    auto core = std::make_shared<detail::ValueTween<V>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->to = endValue;
    core->duration = duration;
    TweenManager::Add(core);
    return Tween(std::move(core));
}
// Deduces V from the end value: To(get, set, 1.f, 0.5f).
template <typename Get, typename Set, typename V>
requires std::is_invocable_r_v<V, Get> && std::is_invocable_v<Set, V> Tween To(Get getter,
                                                                               Set setter,
                                                                               V endValue,
                                                                               float duration) {
    return To<V>(std::function<V()>(std::move(getter)), std::function<void(V)>(std::move(setter)),
                 endValue, duration);
}
// Starts from a given value instead of reading the getter.
template <typename V>
Tween FromTo(std::function<void(V)> setter, V startValue, V endValue, float duration) {
    auto core = std::make_shared<detail::ValueTween<V>>();
    core->setter = std::move(setter);
    core->fixedFrom = startValue;
    core->to = endValue;
    core->duration = duration;
    TweenManager::Add(core);
    return Tween(std::move(core));
}

// Kills every tween tied to the target (a sequence holding one goes with it).
// Returns how many were killed.
int Kill(const void* target, bool complete = false);
bool IsTweening(const void* target);

}  // namespace Tweens

}  // namespace tw
