// What getting an island ready for a battle costs: loading its scene, building (or
// reading back) its navigation mesh and preparing its areas and houses; and one refresh
// of the tappable areas that runs every tenth of a second while the player aims.
#include "battle/GatherArea.h"
#include "battle/GatherAreaAnchor.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "flow/LayerHelper.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kScene = "scenes/islands/c1-island-01.scene.json";

std::filesystem::path CacheDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("tw-bench-nav-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    return dir;
}

// Loads the island and prepares it as a battle does; false when the scene is missing.
bool PrepareIsland(const std::filesystem::path& cacheDir, IslandMetadata* meta) {
    tw::Scene* scene = tw::SceneLoader::LoadScene(tw::AssetRef(kScene));
    if (!scene) return false;
    tw::World::Get().SetActiveScene(scene);
    Island* island = tw::World::Get().FindObjectOfType<Island>();
    if (!island) return false;
    island->PrepareBattle(meta);
    return tw::NavMesh::BuildFromScene(tw::NavMeshBuildSettings{}, cacheDir.string());
}

void Fresh() {
    tw::NavMesh::ReleaseCurrent();
    tw::World::Get().Clear();
    LayerHelper::Setup();
    GatherAreaAnchor::Setup();
}

IslandMetadata* MakeMeta() {
    auto* meta = tw::World::Get().CreateObject("Meta")->AddComponent<IslandMetadata>();
    meta->Set(tw::AssetRef(kScene), "c1-island-01");
    return meta;
}

}  // namespace

// Scene load, a navigation mesh built from nothing, and the preparation.
static void BM_IslandPrepareCold(benchmark::State& state) {
    tw::LogCapture quiet;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fresh();
        auto dir = CacheDir("cold-" + std::to_string(run++));
        IslandMetadata* meta = MakeMeta();
        state.ResumeTiming();
        if (!PrepareIsland(dir, meta)) {
            state.SkipWithError("the island could not be prepared");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    Fresh();
}
BENCHMARK(BM_IslandPrepareCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with the navigation mesh read back from its cache (a replay of the island).
static void BM_IslandPrepareCached(benchmark::State& state) {
    tw::LogCapture quiet;
    auto dir = CacheDir("warm");
    Fresh();
    PrepareIsland(dir, MakeMeta());
    for (auto _ : state) {
        state.PauseTiming();
        Fresh();
        IslandMetadata* meta = MakeMeta();
        state.ResumeTiming();
        if (!PrepareIsland(dir, meta)) {
            state.SkipWithError("the island could not be prepared");
            break;
        }
    }
    Fresh();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IslandPrepareCached)->Unit(benchmark::kMillisecond)->Iterations(20);

// One refresh of the targets over 40 areas: half of them shown, the rest hidden, and the
// free houses looked up, as the item mode does every tenth of a second.
static void BM_TappableRefresh40Areas(benchmark::State& state) {
    tw::LogCapture quiet;
    Fresh();
    auto dir = CacheDir("refresh");
    IslandMetadata* meta = MakeMeta();
    if (!PrepareIsland(dir, meta)) {
        state.SkipWithError("the island could not be prepared");
        return;
    }
    Island* island = tw::World::Get().FindObjectOfType<Island>();
    std::vector<GatherArea*> areas = island->GatherAreas();
    // Copies of the island's own areas make up the forty.
    for (size_t i = 0; areas.size() < 40 && !island->GatherAreas().empty(); ++i) {
        GatherArea* source = island->GatherAreas()[i % island->GatherAreas().size()];
        tw::GameObject* copy = tw::Instantiate(source->gameObject(), source->transform().parent());
        areas.push_back(copy->GetComponent<GatherArea>());
    }
    island->SetContent(areas, island->StartAreas(), island->Houses(), island->Sea(), island->WavesConfig());
    island->PrepareBattle(meta);
    std::vector<GatherArea*> shown;
    for (size_t i = 0; i < areas.size(); i += 2) shown.push_back(areas[i]);
    for (auto _ : state) {
        island->RequestShowGatherArea(shown);
        auto houses = island->GetAllFreeHouses();
        island->RequestShowHouseTappableEffect(houses);
        benchmark::DoNotOptimize(houses.data());
    }
    state.counters["areas"] = static_cast<double>(areas.size());
    Fresh();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TappableRefresh40Areas)->Unit(benchmark::kMicrosecond);
