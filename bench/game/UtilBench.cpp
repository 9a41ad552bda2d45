// Costs of the shared utilities that run per frame or per spawn in a battle.
#include "util/FrequencyAgent.h"
#include "util/GeoUtil.h"
#include "util/Pool.h"

#include "engine/base/Random.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using Orvel::Util::FrequencyAgent;
using Orvel::Util::FrequencyUpdate;

// One frame of the throttle over a battle's worth of agents.
static void BM_FrequencyRefresh(benchmark::State& state) {
    tw::World::Get().Clear();
    auto* update = tw::World::Get().CreateObject("Frequency")->AddComponent<FrequencyUpdate>();
    std::vector<std::unique_ptr<FrequencyAgent>> agents;
    for (int i = 0; i < state.range(0); ++i) {
        agents.push_back(std::make_unique<FrequencyAgent>());
        agents.back()->StartListen();
    }
    long long frame = 0;
    for (auto _ : state) {
        update->Refresh(frame++);
        benchmark::DoNotOptimize(agents.front()->IsAllow());
    }
    agents.clear();
    tw::World::Get().Clear();
}
BENCHMARK(BM_FrequencyRefresh)->Arg(100)->Arg(1000);

// Taking and giving back one pooled item.
static void BM_PoolGetReturn(benchmark::State& state) {
    int next = 0;
    Core::Utilities::Pool<int> pool([&] { return next++; }, static_cast<int>(state.range(0)));
    std::vector<int> out;
    for (int i = 0; i + 1 < state.range(0); ++i) out.push_back(pool.Get());
    for (auto _ : state) {
        int item = pool.Get();
        pool.Return(item);
    }
}
BENCHMARK(BM_PoolGetReturn)->Arg(16)->Arg(256);

// Matching a boat's crew (12 points) to landing spots.
static void BM_CorrespondingPosition(benchmark::State& state) {
    tw::Random::Seed(1);
    std::vector<glm::vec3> a, b;
    for (int i = 0; i < state.range(0); ++i) {
        a.push_back(tw::Random::InsideUnitSphere() * 5.f);
        b.push_back(tw::Random::InsideUnitSphere() * 5.f + glm::vec3(40, 0, 40));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvel::Util::GeoUtil::GetCorrespondingPosition(a, b));
}
BENCHMARK(BM_CorrespondingPosition)->Arg(12);
