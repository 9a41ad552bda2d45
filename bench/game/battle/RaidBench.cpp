// What a frame of the raid costs on the real first island: twelve boats of four raiders
// at sea (sailing, their wakes scrolling), and later the same crews ashore, going for the
// houses and throwing torches. The goal is well under a millisecond on one core.
#include "battle/Battlefield.h"
#include "battle/Boat.h"
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/AttackSide.h"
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

#include <benchmark/benchmark.h>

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

// A booted game in its Battle state on the first island (deploy screen open).
bool BootToIsland(const std::filesystem::path& dataDir) {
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
        if (m->gameObject().name() == "Island-c1-island-01") meta = m;
    if (!meta) return false;
    GameManager::Ins()->LoadBattleFromHome(0, meta).Forget();
    return RunUntil([&] { return idle(GameManager::State::Battle); });
}

// The island's first course, turned about the docking point a little for every boat and
// sailed slowly enough that the boats stay at sea for the whole measurement.
WaveConfig SlowWave(const WaveConfig& base, int index, float speed) {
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
    json["quantity"] = 4;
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
    if (!BootToIsland(dataDir)) {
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
