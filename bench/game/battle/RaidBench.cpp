// What a frame of the raid costs on the real islands: twelve boats of four raiders at sea
// (sailing, their wakes scrolling) on the first island; and on the largest island twelve
// boats at sea while 150 raiders are ashore, going for the houses and throwing torches.
// The goal is well under a millisecond on one core.
#include "battle/Battlefield.h"
#include "battle/Boat.h"
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/AttackSide.h"
#include "battle/House.h"
#include "battle/sides/AttackTeam.h"
#include "config/WavesConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "flow/GameBoot.h"
#include "flow/GameManager.h"
#include "progress/Progress.h"
#include "troops/projectiles/Projectile.h"
#include "troops/projectiles/Torch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class QuietLog : public tw::LogSink {
public:
    void Write(tw::LogLevel, std::string_view) override {}
};

bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        tw::World::Get().Frame(1.f / 60.f);
    }
    return done();
}

// A booted game in its Battle state on the island (deploy screen open).
bool BootToIsland(const std::filesystem::path& dataDir, const std::string& islandId) {
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    tw::Time::Reset();
    tw::Assets::ReleaseAll();
    Progress::Clear();
    tw::Random::Seed(7);
    tw::AppOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    BootGame(options);
    auto idle = [](GameManager::State s) {
        GameManager* gm = GameManager::Ins();
        return gm && gm->state() == s && !GameManager::isTransitioning();
    };
    if (!RunUntil([&] { return idle(GameManager::State::Home); })) return false;
    std::vector<IslandMetadata*> all;
    tw::World::Get().FindObjectsOfType(all);
    IslandMetadata* meta = nullptr;
    for (IslandMetadata* m : all)
        if (m->gameObject().name() == "Island-" + islandId) meta = m;
    if (!meta) return false;
    GameManager::Ins()->LoadBattleFromHome(0, meta).Forget();
    return RunUntil([&] { return idle(GameManager::State::Battle); });
}

// The island's first course, turned about the docking point a little for every boat and
// sailed slowly enough that the boats stay at sea for the whole measurement.
WaveConfig SlowWave(const WaveConfig& base, int index, float speed, int quantity = 4) {
    tw::Json json;
    tw::Archive writer = tw::Archive::Writer(json);
    writer.Value(const_cast<WaveConfig&>(base));
    const glm::vec3 c = base.DockingLocation();
    const glm::vec3 away = base.DepartureLocation() - c;
    const float angle = glm::radians(-40.f + 80.f * static_cast<float>(index) / 11.f);
    const glm::vec3 turned{away.x * std::cos(angle) - away.z * std::sin(angle), 0.f,
                           away.x * std::sin(angle) + away.z * std::cos(angle)};
    const glm::vec3 a = c + turned * 1.5f;
    json["departureLocation"] = {a.x, c.y, a.z};
    json["boatSpeed"] = speed;
    json["quantity"] = quantity;
    WaveConfig wave;
    tw::Archive reader = tw::Archive::Reader(json, "bench-wave");
    reader.Value(wave);
    return wave;
}

}  // namespace

// Twelve boats of four at sea; with boats 0 the same island frame without any raid, the
// cost every frame pays anyway.
static void BM_FrameWithBoatsAtSea(benchmark::State& state) {
    QuietLog quiet;
    tw::LogSink* previous = tw::SetLogSink(&quiet);
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("tw-bench-raid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    if (!BootToIsland(dataDir, "c1-island-01")) {
        tw::SetLogSink(previous);
        state.SkipWithError("the first island could not be reached");
        return;
    }
    Battlefield* bf = GameManager::Ins()->Battlefield();
    const WaveConfig base = bf->Island()->WavesConfig()->Waves().at(0);
    std::vector<std::unique_ptr<AttackTeam>> teams;
    const int boats = static_cast<int>(state.range(0));
    for (int i = 0; i < boats; ++i) {
        teams.push_back(std::make_unique<AttackTeam>());
        teams.back()->Setup(bf->AttackSide(), SlowWave(base, i, 0.5f), i);
    }
    for (auto _ : state) {
        tw::World::Get().Frame(1.f / 60.f);
        for (auto& team : teams) team->OnUpdate();
    }
    int atSea = 0;
    for (auto& team : teams)
        atSea += team->boat() && team->boat()->phase() == Boat::Phase::Sailing ? 1 : 0;
    state.counters["boats_at_sea"] = atSea;
    state.counters["attackers"] = static_cast<double>(bf->AttackSide()->troops().size());
    teams.clear();
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    Progress::Clear();
    std::filesystem::remove_all(dataDir);
    tw::SetLogSink(previous);
}
BENCHMARK(BM_FrameWithBoatsAtSea)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond)->Iterations(1200);

// The raid at its height on the largest island: the island's own waves, every boat full,
// land one after another until `ashore` raiders are on the ground; then twelve more
// boats set sail slowly and the frames are measured while both go on: boats at sea,
// crews walking to the houses, torches in the air. The measurement is kept short enough
// that houses are still standing at its end (the counters say how many).
static void BM_FrameWithRaidersAshore(benchmark::State& state) {
    QuietLog quiet;
    tw::LogSink* previous = tw::SetLogSink(&quiet);
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("tw-bench-raid-ashore-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    auto finish = [&] {
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        Progress::Clear();
        std::filesystem::remove_all(dataDir);
        tw::SetLogSink(previous);
    };
    if (!BootToIsland(dataDir, "c2-island-06")) {
        finish();
        state.SkipWithError("the largest island could not be reached");
        return;
    }
    Battlefield* bf = GameManager::Ins()->Battlefield();
    const std::vector<WaveConfig>& waves = bf->Island()->WavesConfig()->Waves();
    const int ashore = static_cast<int>(state.range(1));
    std::vector<std::unique_ptr<AttackTeam>> landing;
    for (int sent = 0, i = 0; sent < ashore; ++i) {
        WaveConfig wave = waves.at(static_cast<size_t>(i) % waves.size());
        const int quantity = std::min(WaveConfig::kMaxQuantity, ashore - sent);
        wave.Set(false, wave.Delay(), wave.AttackerId(), quantity);
        landing.push_back(std::make_unique<AttackTeam>());
        landing.back()->Setup(bf->AttackSide(), wave, i);
        sent += quantity;
    }
    auto allAshore = [&] {
        for (auto& team : landing)
            if (team->state() != AttackTeam::State::OnLand) return false;
        return true;
    };
    // The landings: the boats sail in, dock and the crews walk off.
    const bool landed = RunUntil([&] {
        for (auto& team : landing) team->OnUpdate();
        return allAshore();
    });
    if (!landed) {
        landing.clear();
        finish();
        state.SkipWithError("the crews did not all come ashore");
        return;
    }
    std::vector<std::unique_ptr<AttackTeam>> atSea;
    const int boats = static_cast<int>(state.range(0));
    for (int i = 0; i < boats; ++i) {
        atSea.push_back(std::make_unique<AttackTeam>());
        // Five aboard: the smallest boat this island sails (its templates are the ones
        // the attack side loaded).
        atSea.back()->Setup(bf->AttackSide(), SlowWave(waves.at(0), i, 0.5f, 5), 100 + i);
    }
    long long samples = 0, inFlight = 0, torches = 0;
    for (auto _ : state) {
        tw::World::Get().Frame(1.f / 60.f);
        for (auto& team : landing) team->OnUpdate();
        for (auto& team : atSea) team->OnUpdate();
        // Every eighth frame, outside the timing: what is in the air.
        if (++samples % 8 == 0) {
            state.PauseTiming();
            std::vector<Projectile*> flying;
            tw::World::Get().FindObjectsOfType(flying);
            for (Projectile* p : flying) {
                if (p->state() != Projectile::State::Fly) continue;
                ++inFlight;
                if (dynamic_cast<Torch*>(p)) ++torches;
            }
            state.ResumeTiming();
        }
    }
    const double sampled = static_cast<double>(std::max(1LL, samples / 8));
    int boatsAtSea = 0;
    for (auto& team : atSea)
        boatsAtSea += team->boat() && team->boat()->phase() == Boat::Phase::Sailing ? 1 : 0;
    int onLand = 0;
    for (auto& team : landing) onLand += static_cast<int>(team->troops().size());
    int housesStanding = 0;
    for (House* house : bf->Island()->Houses()) housesStanding += house->isAlive() ? 1 : 0;
    state.counters["boats_at_sea"] = boatsAtSea;
    state.counters["raiders_ashore"] = onLand;
    state.counters["projectiles_in_flight"] = static_cast<double>(inFlight) / sampled;
    state.counters["torches_in_flight"] = static_cast<double>(torches) / sampled;
    state.counters["houses_standing"] = housesStanding;
    landing.clear();
    atSea.clear();
    finish();
}
BENCHMARK(BM_FrameWithRaidersAshore)
    ->Args({12, 150})
    ->Args({0, 150})
    ->ArgNames({"boats", "ashore"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
