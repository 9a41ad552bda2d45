// A timeline of tweens, intervals and callbacks that plays as one tween.
//
//   tw::Sequence s = tw::Sequence::Create();
//   s.Append(DoMove(t, a, 1.f)).Join(DoScale(t, big, 1.f))
//    .AppendInterval(0.5f).AppendCallback([] { ... }).Append(DoMove(t, b, 1.f));
//
// Tweens given to a sequence stop updating on their own; the sequence drives them.
// Configure a tween before adding it (its length is read then). A sequence's own
// ease applies to its whole timeline and is Linear unless set. Callbacks fire when
// a forward pass reaches them (not while a yoyo loop plays backwards). Killing a
// sequence kills what is inside it; Tweens::Kill(target) kills a whole sequence when
// any tween inside it has that target.
#pragma once

#include "engine/tween/Tween.h"

#include <vector>

namespace tw {

namespace detail {

class SequenceCore : public TweenCore {
public:
    struct Item {
        float start = 0.f;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        bool fired = false;
        int side = -1;  // where the tween was last shown: -1 before, 0 inside, 1 after
    };
    std::vector<Item> items;
    float lastStart = 0.f;  // where Join puts the next tween

    bool Adopt(const std::shared_ptr<TweenCore>& t);
    bool UsesTarget(const void* t) const override;

protected:
    void RenderLoop(int loop, float frac) override;
    void Ended() override;

private:
    void RenderAt(float time, bool forward);
    void Rewind();
    int lastLoop_ = -1;
};

}  // namespace detail

class Sequence : public Tween {
public:
    // An empty handle; use Create() for a new sequence.
    Sequence() = default;
    static Sequence Create();

    // After everything so far.
    Sequence& Append(const Tween& tween);
    // At the same time as the last appended, joined or inserted tween.
    Sequence& Join(const Tween& tween);
    // At `seconds` from the sequence's start.
    Sequence& Insert(float seconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);

private:
    detail::SequenceCore* seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }
    explicit Sequence(std::shared_ptr<detail::SequenceCore> c) : Tween(std::move(c)) {}
};

}  // namespace tw
