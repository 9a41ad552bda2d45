// Per-frame cost of component updates: 10,000 objects with one updating component each.
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

namespace {

// Times World::Frame over many objects whose one component does almost no work, so the result is
// mainly the engine's update overhead; creation and the first frame stay outside the timed loop.
class Spinner : public tw::Component {
public:
    float angle = 0.f;
    void Update() override { angle += 0.5f; }
};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    tw::World& world = tw::World::Get();
    world.Clear();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateObject("o")->AddComponent<Spinner>();
    world.Frame(1.f / 60.f);  // Start
    for (auto _ : state) world.Frame(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
    // Inverting the rate turns updates per second into time per update: 100 frames of 10,000
    // components divide the elapsed time by 1,000,000.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    world.Clear();
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
