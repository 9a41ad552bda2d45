// Per-frame cost of 1,000 running tweens (endless loops, so none finish).
#include "engine/core/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times TweenManager::Update for plain float tweens, transform moves and sequences of two, with
// the same number of tweens in each case so that the results compare. The manager is global, so
// each benchmark kills all tweens before it starts and again before the values or objects they
// write to go away.
constexpr int kTweens = 1000;

void Report(benchmark::State& state) {
    // An inverted rate is time divided by count, in seconds: 100 iterations taking 5 ms cover
    // 100,000 tween updates, giving 5e-8, or 50 ns each.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FloatTweens(benchmark::State& state) {
    tw::TweenManager::KillAll();
    // Sized once and never grown, because the lambdas keep pointers to its elements.
    std::vector<float> values(kTweens, 0.f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        // Durations run from 1 to 1.999 seconds, so the tweens do not all turn round in the same
        // frame.
        tw::Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 1.f + 0.001f * i)
            .SetLoops(-1, tw::LoopType::Yoyo);
    }
    for (auto _ : state) {
        tw::TweenManager::Update(1.f / 60.f, 1.f / 60.f);
        benchmark::DoNotOptimize(values.data());
    }
    Report(state);
    tw::TweenManager::KillAll();
}

void BM_TransformMoves(benchmark::State& state) {
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
    for (int i = 0; i < kTweens; ++i) {
        tw::GameObject* go = tw::World::Get().CreateObject("t");
        tw::DoMove(go->transform(), {1.f, 2.f, 3.f}, 2.f).SetLoops(-1, tw::LoopType::Yoyo);
    }
    for (auto _ : state) tw::TweenManager::Update(1.f / 60.f, 1.f / 60.f);
    Report(state);
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
}

void BM_SequencesOfTwo(benchmark::State& state) {
    tw::TweenManager::KillAll();
    std::vector<float> values(kTweens, 0.f);
    // Steps by two: 500 sequences hold 1,000 tweens, which keeps Report's divisor right.
    for (int i = 0; i < kTweens; i += 2) {
        float* a = &values[i];
        float* b = &values[i + 1];
        tw::Sequence s = tw::Sequence::Create();
        s.Append(tw::Tweens::To([a] { return *a; }, [a](float x) { *a = x; }, 1.f, 0.5f))
            .Join(tw::Tweens::To([b] { return *b; }, [b](float x) { *b = x; }, 1.f, 1.f))
            .SetLoops(-1);
    }
    for (auto _ : state) {
        tw::TweenManager::Update(1.f / 60.f, 1.f / 60.f);
        benchmark::DoNotOptimize(values.data());
    }
    Report(state);
    tw::TweenManager::KillAll();
}

}  // namespace

BENCHMARK(BM_FloatTweens);
BENCHMARK(BM_TransformMoves);
BENCHMARK(BM_SequencesOfTwo);
