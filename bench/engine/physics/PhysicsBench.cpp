// Casts and steps against the test island. Goals on one core: 10,000 ray casts and
// 10,000 sphere casts under 10 ms each; a step with 250 moving bodies under 1 ms.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/TestIsland.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tw;

namespace {

// Times casts and simulation steps against one island scene held in the global World. SetUpIsland
// empties and rebuilds that scene at the start of each benchmark, so nothing depends on the order
// they run in. The two cast benchmarks draw the same rays from a fixed seed, which makes their
// times and hit shares comparable.
struct Rays {
    std::vector<glm::vec3> origins, dirs;
    explicit Rays(int n) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-50.f, 35.f), z(-22.f, 22.f), y(6.f, 20.f),
            d(-1.f, 1.f);
        for (int i = 0; i < n; ++i) {
            origins.push_back({x(rng), y(rng), z(rng)});
            // Mostly downward, like taps from the tilted battle camera.
            dirs.push_back(glm::normalize(glm::vec3(d(rng), -1.5f, d(rng))));
        }
    }
};

void SetUpIsland() {
    World::Get().Clear();
    Physics::ResetLayers();
    testisland::Build();
    // A few troop capsules to hit as well.
    for (int i = 0; i < 60; ++i) {
        GameObject* go = World::Get().CreateObject("Troop");
        go->SetLayer(testisland::kDefender);
        // Ten columns by six rows, using integer division: i = 37 is column 7, row 3, at x = -14,
        // z = -1.
        go->transform().SetPosition({-28.f + (i % 10) * 2.f, 1.f, -10.f + (i / 10) * 3.f});
        go->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
        go->AddComponent<Rigidbody>()->SetKinematic(true);
    }
    // One untimed step, so the first step after building the scene is not part of a measurement.
    PhysicsWorld::Get().Step(1.f / 60.f);
}

void BM_Raycast10k(benchmark::State& state) {
    SetUpIsland();
    Rays rays(10000);
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (size_t i = 0; i < rays.origins.size(); ++i)
            hits +=
                Physics::Raycast(rays.origins[i], rays.dirs[i], 100.f, Physics::kAllLayers, hit);
    }
    benchmark::DoNotOptimize(hits);
    // Hits add up over all iterations, hence the division by both counts: 24,000 hits in 3
    // iterations give 0.8.
    state.counters["hitShare"] = static_cast<double>(hits) / (10000.0 * state.iterations());
    World::Get().Clear();
}
BENCHMARK(BM_Raycast10k)->Unit(benchmark::kMillisecond);

void BM_SphereCast10k(benchmark::State& state) {
    SetUpIsland();
    Rays rays(10000);
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (size_t i = 0; i < rays.origins.size(); ++i)
            hits += Physics::SphereCast(rays.origins[i], 1.f, rays.dirs[i], 100.f,
                                        Physics::kAllLayers, hit);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hitShare"] = static_cast<double>(hits) / (10000.0 * state.iterations());
    World::Get().Clear();
}
BENCHMARK(BM_SphereCast10k)->Unit(benchmark::kMillisecond);

// 250 capsules falling and tumbling over the terraces; re-dropped every 120 steps so the
// measured steps always have moving (not sleeping) bodies.
void BM_Step250Bodies(benchmark::State& state) {
    SetUpIsland();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 250; ++i) {
        GameObject* go = World::Get().CreateObject("Body");
        go->SetLayer(testisland::kAttacker);
        go->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
        bodies.push_back(go->AddComponent<Rigidbody>());
    }
    // Sets only position and velocity, so a re-dropped body keeps the rotation it tumbled into.
    auto drop = [&] {
        for (int i = 0; i < 250; ++i) {
            bodies[i]->transform().SetPosition(
                {-28.f + (i % 25) * 2.2f, 6.f + (i / 25) * 0.5f, -12.f + (i / 25) * 2.5f});
            bodies[i]->SetVelocity({0.5f, 0.f, 0.f});
        }
    };
    drop();
    int step = 0;
    for (auto _ : state) {
        // The first re-drop comes at step 120, after two simulated seconds, with the clock stopped
        // so that only stepping is measured.
        if (++step % 120 == 0) {
            state.PauseTiming();
            drop();
            state.ResumeTiming();
        }
        PhysicsWorld::Get().Step(1.f / 60.f);
    }
    World::Get().Clear();
}
BENCHMARK(BM_Step250Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace

// A battle's troops walking: 150 troops, each a kinematic capsule body with a body-less
// hit capsule on a child, moved by code at 3 m/s around circles over the terraces, among
// 40 tap boxes; every step syncs every moved collider into the broadphase.
void BM_Step150WalkingTroops(benchmark::State& state) {
    SetUpIsland();
    Physics::IgnoreLayerCollision(testisland::kDefault, testisland::kAttacker);
    for (int i = 0; i < 40; ++i) {
        GameObject* tap = World::Get().CreateObject("Tap");
        tap->transform().SetPosition({-45.f + (i % 10) * 5.f, 0.f, -15.f + (i / 10) * 5.f});
        auto* box = tap->AddComponent<BoxCollider>();
        box->SetSize({5.f, 0.1f, 5.f});
        box->SetTrigger(true);
        box->SetQueryOnly(true);
    }
    struct Walker {
        Transform* t;
        glm::vec2 centre;
        float radius, phase;
    };
    std::vector<Walker> walkers;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-45.f, 0.f), z(-15.f, 15.f), r(1.f, 6.f), p(0.f, 6.28f);
    for (int i = 0; i < 150; ++i) {
        GameObject* go = World::Get().CreateObject("Troop");
        go->SetLayer(testisland::kDefault);
        go->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
        go->AddComponent<Rigidbody>()->SetKinematic(true);
        GameObject* hit = World::Get().CreateObject("Hit");
        hit->SetLayer(testisland::kAttacker);
        hit->transform().SetParent(&go->transform(), false);
        hit->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
        walkers.push_back({&go->transform(), {x(rng), z(rng)}, r(rng), p(rng)});
    }
    float time = 0.f;
    for (auto _ : state) {
        time += 1.f / 60.f;
        for (Walker& w : walkers) {
            const float a = w.phase + time * 3.f / w.radius;
            w.t->SetPosition({w.centre.x + w.radius * std::cos(a), testisland::kLowY,
                              w.centre.y + w.radius * std::sin(a)});
        }
        PhysicsWorld::Get().Step(1.f / 60.f);
    }
    World::Get().Clear();
}
BENCHMARK(BM_Step150WalkingTroops)->Unit(benchmark::kMicrosecond);
