// Navigation on the test island. Goals on one core: building the mesh under 200 ms cold
// and under 20 ms from the cache; a crowd of 250 agents updating in under 1 ms a frame.
#include "engine/core/World.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/TestIsland.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

using namespace tw;

namespace {

std::string CacheDir() {
    return (std::filesystem::temp_directory_path() / ("tw_nav_bench_" + std::to_string(::getpid())))
        .string();
}

void SetUpIsland() {
    World::Get().Clear();
    Physics::ResetLayers();
    testisland::Build();
}

void SetUpIslandMesh() {
    SetUpIsland();
    NavMesh::SetCurrent(NavMeshData::Build(NavMeshGeometry::FromScene(), {}));
}

// A point of the mesh anywhere on the three terraces.
glm::vec3 RandomMeshPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-29.f, 29.f), z(-19.f, 19.f);
    for (;;) {
        NavMeshHit hit;
        if (NavMesh::SamplePosition({x(rng), 5.f, z(rng)}, 5.f, hit)) return hit.position;
    }
}

// From the scene's colliders to a current mesh, with the cache removed before each run.
void BM_NavBuildCold(benchmark::State& state) {
    SetUpIsland();
    const std::string dir = CacheDir();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
        bool fromCache = true;
        if (!NavMesh::BuildFromScene({}, dir, &fromCache) || fromCache)
            state.SkipWithError("build");
    }
    state.counters["polygons"] = NavMesh::current() ? NavMesh::current()->polygonCount() : 0;
    std::filesystem::remove_all(dir);
    NavMesh::ReleaseCurrent();
    World::Get().Clear();
}
BENCHMARK(BM_NavBuildCold)->Unit(benchmark::kMillisecond);

void BM_NavBuildFromCache(benchmark::State& state) {
    SetUpIsland();
    const std::string dir = CacheDir();
    NavMesh::BuildFromScene({}, dir);
    for (auto _ : state) {
        bool fromCache = false;
        if (!NavMesh::BuildFromScene({}, dir, &fromCache) || !fromCache)
            state.SkipWithError("cache");
    }
    std::filesystem::remove_all(dir);
    NavMesh::ReleaseCurrent();
    World::Get().Clear();
}
BENCHMARK(BM_NavBuildFromCache)->Unit(benchmark::kMillisecond);

// 250 agents walking between random points of the three terraces; a new goal for each
// agent that arrives (outside the timing).
void BM_Crowd250(benchmark::State& state) {
    SetUpIslandMesh();
    std::mt19937 rng(3);
    auto randomPoint = [&] { return RandomMeshPoint(rng); };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 250; ++i) {
        GameObject* go = World::Get().CreateObject("Agent");
        go->transform().SetPosition(randomPoint());
        auto* a = go->AddComponent<NavMeshAgent>();
        a->SetDestination(randomPoint());
        agents.push_back(a);
    }
    for (int i = 0; i < 30; ++i) NavCrowd::Get().Update(1.f / 60.f);  // paths found
    for (auto _ : state) {
        NavCrowd::Get().Update(1.f / 60.f);
        state.PauseTiming();
        for (auto* a : agents)
            if (a->arrived()) a->SetDestination(randomPoint());
        state.ResumeTiming();
    }
    NavMesh::ReleaseCurrent();
    World::Get().Clear();
}
BENCHMARK(BM_Crowd250)->Unit(benchmark::kMicrosecond);

// A battle's mix: 160 agents standing in ten blocks (held still, as troops in their areas
// and at their fights are), and 80 walking between random points through and past them.
void BM_CrowdStandingAndWalking(benchmark::State& state) {
    SetUpIslandMesh();
    std::mt19937 rng(5);
    auto randomPoint = [&] { return RandomMeshPoint(rng); };
    std::vector<NavMeshAgent*> standing, walking;
    for (int block = 0; block < 10; ++block) {
        const glm::vec3 corner = randomPoint();
        for (int i = 0; i < 16; ++i) {
            NavMeshHit hit;
            const glm::vec3 p = corner + glm::vec3(1.1f * static_cast<float>(i % 4), 0.f,
                                                   1.1f * static_cast<float>(i / 4));
            if (!NavMesh::SamplePosition(p, 2.f, hit)) continue;
            GameObject* go = World::Get().CreateObject("Stander");
            go->transform().SetPosition(hit.position);
            standing.push_back(go->AddComponent<NavMeshAgent>());
        }
    }
    for (int i = 0; i < 80; ++i) {
        GameObject* go = World::Get().CreateObject("Walker");
        go->transform().SetPosition(randomPoint());
        auto* a = go->AddComponent<NavMeshAgent>();
        a->SetDestination(randomPoint());
        walking.push_back(a);
    }
    for (NavMeshAgent* a : standing) a->SetIsStopped(true);
    for (int i = 0; i < 60; ++i) NavCrowd::Get().Update(1.f / 60.f);  // paths found, settled
    for (auto _ : state) {
        NavCrowd::Get().Update(1.f / 60.f);
        state.PauseTiming();
        for (auto* a : walking)
            if (a->arrived()) a->SetDestination(randomPoint());
        state.ResumeTiming();
    }
    state.counters["agents"] = static_cast<double>(standing.size() + walking.size());
    NavMesh::ReleaseCurrent();
    World::Get().Clear();
}
BENCHMARK(BM_CrowdStandingAndWalking)->Unit(benchmark::kMicrosecond);

}  // namespace
