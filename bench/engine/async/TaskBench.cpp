// Cost of resuming waiting tasks: 1,000 tasks that each wait again right after
// being resumed, so every Update() resumes all of them once.
#include "engine/async/Task.h"
#include "engine/base/Time.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTasks = 1000;

tw::Task<> FrameLoop(const bool* stop) {
    while (!*stop) co_await tw::NextFrame();
}

tw::Task<> DelayLoop(const bool* stop) {
    while (!*stop) co_await tw::Delay(0.f);
}

long long gResumes = 0;

tw::Task<> TimedLoop(const bool* stop, float seconds) {
    while (!*stop) {
        co_await tw::Delay(seconds);
        ++gResumes;
    }
}

tw::Task<> TokenLoop(const bool* stop, tw::CancellationToken token) {
    while (!*stop) co_await tw::NextFrame(token);
}

tw::Task<> ConditionLoop(const bool* stop) {
    // False when awaited, true on the next check: one suspension per round.
    while (!*stop) co_await tw::WaitUntil([n = 0]() mutable { return ++n > 1; });
}

template <typename Start>
void Run(benchmark::State& state, Start start) {
    tw::TaskScheduler::Clear();
    tw::Time::Reset();
    bool stop = false;
    for (int i = 0; i < kTasks; ++i) start(&stop, i).Forget();
    for (auto _ : state) {
        tw::Time::BeginFrame(1.f / 60.f);
        tw::TaskScheduler::Update();
    }
    state.counters["ns_per_task"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTasks,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    stop = true;
    tw::TaskScheduler::Clear();
}

void BM_NextFrame(benchmark::State& state) {
    Run(state, [](const bool* stop, int) { return FrameLoop(stop); });
}
void BM_DelayZero(benchmark::State& state) {
    Run(state, [](const bool* stop, int) { return DelayLoop(stop); });
}
// Delays of different lengths (0.1 to 0.29 s at 60 fps): the heap is exercised and
// only some tasks are due each frame, so the cost is counted per resumed task.
void BM_DelaySpread(benchmark::State& state) {
    gResumes = 0;
    Run(state, [](const bool* stop, int i) { return TimedLoop(stop, 0.1f + 0.01f * (i % 20)); });
    state.counters["ns_per_resumed_task"] = benchmark::Counter(
        static_cast<double>(gResumes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["resumed_per_frame"] =
        static_cast<double>(gResumes) / static_cast<double>(state.iterations());
}
// Every task due on every frame through the timed list.
void BM_DelayOneFrame(benchmark::State& state) {
    Run(state, [](const bool* stop, int) { return TimedLoop(stop, 1.f / 60.f); });
}
void BM_NextFrameWithToken(benchmark::State& state) {
    tw::CancellationSource cts;
    Run(state, [&](const bool* stop, int) { return TokenLoop(stop, cts.Token()); });
}
void BM_WaitUntil(benchmark::State& state) {
    Run(state, [](const bool* stop, int) { return ConditionLoop(stop); });
}

}  // namespace

BENCHMARK(BM_NextFrame);
BENCHMARK(BM_DelayZero);
BENCHMARK(BM_DelaySpread);
BENCHMARK(BM_DelayOneFrame);
BENCHMARK(BM_NextFrameWithToken);
BENCHMARK(BM_WaitUntil);
