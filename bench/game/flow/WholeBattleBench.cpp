// A whole battle at the largest size, played headless by the autoplayer in this process:
// four teams of 18 troops against the waves of the shipped island with the most raiders,
// every boat full (12 raiders each), and the same again with each wave sent twice. Each
// run reports the mean and worst cost of a fight frame, the fight's frames and game
// seconds, how many times faster than real time it ran (a 60 frames-per-second game
// needs 1 or more), the most troops alive at once and the cost of a troop for a frame. Real time is the frames at 60 a
// second, what the fight takes on a player's screen; game time runs slower than that
// while a team is selected (the simple player selects before each order), so the speed
// against game time is given too.
//
// One battle per run (minutes of game time): the figures are the counters, not the
// iteration time.
//
// With TW_BENCH_TRACE=PREFIX in the environment each run also writes the battle's trace,
// troop states included, to PREFIX-<copies>.jsonl: two builds that should play the same
// battle must write the same files. TW_BENCH_SEED=N plays seed N instead of 1 (the cost of
// a frame depends on the battle played, so compare over a few seeds). TW_BENCH_FIGHT_FRAMES=N
// stops the fight after N frames: an instruction count (valgrind) of a run with N = 1 is
// what loading costs, and the count of a whole run less that, over `troop_frames`, is the
// cost of a troop for a frame without the noise of a clock.
#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/DefenseSide.h"
#include "config/GameConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "config/WavesConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "flow/BattleRunner.h"
#include "flow/Constant.h"
#include "flow/GameBoot.h"
#include "flow/GameManager.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"
#include "ui/screens/UIManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The Drowned Crown: ten waves, 79 raiders as shipped, the most of any island.
constexpr const char* kIsland = "c2-island-06";
constexpr double kFrame = 1.0 / 60.0;
// A battle still going after this much game time is cut off.
constexpr double kMaxGameSeconds = 900.0;

// Drops the game's messages: thousands of lines would cost more than the frames.
class QuietSink : public tw::LogSink {
public:
    void Write(tw::LogLevel, std::string_view) override {}
};

// Four teams of four classes, each with its skill learnt. Commanders whose upgrades add
// troops are left out, so every team has exactly the largest count.
void MakeLargestTeams() {
    Formation& formation = Progress::data()->formation();
    const CommanderID extra[] = {CommanderID::Commander0, CommanderID::Commander1};
    for (CommanderID id : extra)
        if (!formation.IsOwnedThisCommander(id)) formation.CreateNewTeam(id);
    const DefenderID classes[] = {DefenderID::Infantry, DefenderID::Archer, DefenderID::Pike,
                                  DefenderID::Infantry};
    for (size_t i = 0; i < formation.teams().size() && i < 4; ++i) {
        ProgressTeam& team = formation.teams()[i];
        team.SetClass(classes[i]);
        if (team.skillLevel() == 0) team.IncreaseSkillLevel();
    }
    GameManager::Ins()->Config()->TeamConfigShared()->SetTroopCount(Constant::maxTeamTroop);
    TeamsStat::OnProgressDataChanged();
}

// Every boat full; with `copies` 2 every wave sails twice, the copies after the originals.
void MakeLargestWaves(WavesConfig& waves, int copies) {
    std::vector<WaveConfig> original = waves.Waves();
    std::vector<WaveConfig> all;
    for (int c = 0; c < copies; ++c) {
        for (WaveConfig wave : original) {
            wave.Set(false, wave.Delay(), wave.AttackerId(), WaveConfig::kMaxQuantity);
            all.push_back(wave);
        }
    }
    if (!all.empty()) {
        WaveConfig& last = all.back();
        last.Set(true, last.Delay(), last.AttackerId(), last.Quantity());
    }
    waves.Waves() = std::move(all);
}

struct BattleFigures {
    long fightFrames = 0;
    double fightWallSeconds = 0.0;
    double worstFrameSeconds = 0.0;
    double gameSeconds = 0.0;
    int raidersLaunched = 0;
    size_t defendersAtStart = 0;
    size_t peakAlive = 0;
    double troopFrames = 0.0;  // troops alive, summed over the fight's frames
    std::string summary;
};

BattleFigures PlayLargestBattle(int waveCopies) {
    BattleFigures figures;
    QuietSink quiet;
    tw::LogSink* previousSink = tw::SetLogSink(&quiet);
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("tw-bench-battle-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);

    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    tw::Time::Reset();
    tw::Assets::ReleaseAll();
    Progress::Clear();
    tw::AppOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.seed = 1;
    if (const char* seed = std::getenv("TW_BENCH_SEED"))
        options.seed = std::strtoul(seed, nullptr, 10);
    BootGame(options);
    for (int i = 0; i < 2000 && !(GameManager::Ins() &&
                                  GameManager::Ins()->state() == GameManager::State::Home &&
                                  !GameManager::isTransitioning());
         ++i)
        tw::World::Get().Frame(static_cast<float>(kFrame));
    MakeLargestTeams();

    BattleRunOptions run;
    run.islandId = kIsland;
    run.autoplay = true;
    if (const char* trace = std::getenv("TW_BENCH_TRACE")) {
        run.tracePath = std::string(trace) + "-" + std::to_string(waveCopies) + ".jsonl";
        run.traceStates = true;
    }
    // Gone before the world is cleared, as in the game's own shutdown.
    std::optional<BattleRunner> runner(std::in_place, run);
    std::string error;
    if (!runner->Prepare(error)) {
        figures.summary = "refused: " + error;
        tw::SetLogSink(previousSink);
        return figures;
    }
    runner->Start();
    bool wavesSet = false;
    double fightStart = 0.0;
    const long maxFrames = static_cast<long>((kMaxGameSeconds + 120.0) / kFrame);
    long maxFightFrames = maxFrames;
    if (const char* limit = std::getenv("TW_BENCH_FIGHT_FRAMES"))
        maxFightFrames = std::max(1l, std::strtol(limit, nullptr, 10));
    long frames = 0;
    for (; frames < maxFrames && !runner->done(); ++frames) {
        Battlefield* bf = GameManager::Ins()->Battlefield();
        // Once the attack side is prepared (it walks the waves while it loads their
        // templates) and before the first wave is launched: while the deploy screen is up.
        UIManager* ui = GameManager::Ins()->UIManager();
        if (!wavesSet && bf && bf->Island() && bf->Island()->WavesConfig() && ui &&
            ui->IsWindowOpen(WindowID::Deploy)) {
            MakeLargestWaves(*bf->Island()->WavesConfig(), waveCopies);
            for (const WaveConfig& w : bf->Island()->WavesConfig()->Waves())
                figures.raidersLaunched += w.Quantity();
            wavesSet = true;
        }
        const bool fight = runner->fighting();
        if (fight && figures.fightFrames == 0) fightStart = tw::Time::time();
        const auto start = std::chrono::steady_clock::now();
        tw::World::Get().Frame(static_cast<float>(kFrame));
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (fight) {
            ++figures.fightFrames;
            figures.fightWallSeconds += spent;
            figures.worstFrameSeconds = std::max(figures.worstFrameSeconds, spent);
            // The frame may have ended the battle: the battlefield is looked up again.
            Battlefield* after = GameManager::Ins() ? GameManager::Ins()->Battlefield() : nullptr;
            if (after && after->DefenseSide() && after->AttackSide()) {
                const size_t defenders = after->DefenseSide()->troops().size();
                if (figures.fightFrames == 1) figures.defendersAtStart = defenders;
                const size_t alive = defenders + after->AttackSide()->troops().size();
                figures.peakAlive = std::max(figures.peakAlive, alive);
                figures.troopFrames += static_cast<double>(alive);
            }
            if (tw::Time::time() - fightStart > kMaxGameSeconds) break;
            if (figures.fightFrames >= maxFightFrames) break;
        }
    }
    figures.gameSeconds = tw::Time::time() - fightStart;
    figures.summary = runner->SummaryLine(frames);
    runner.reset();
    tw::SetLogSink(previousSink);
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    Progress::Clear();
    std::filesystem::remove_all(dataDir);
    return figures;
}

void BM_LargestBattle(benchmark::State& state) {
    BattleFigures figures;
    for (auto _ : state) figures = PlayLargestBattle(static_cast<int>(state.range(0)));
    if (figures.fightFrames == 0) {
        state.SkipWithError(("no fight was played: " + figures.summary).c_str());
        return;
    }
    const double mean = figures.fightWallSeconds / static_cast<double>(figures.fightFrames);
    state.counters["raiders"] = figures.raidersLaunched;
    state.counters["defenders"] = static_cast<double>(figures.defendersAtStart);
    state.counters["peak_alive"] = static_cast<double>(figures.peakAlive);
    state.counters["fight_frames"] = static_cast<double>(figures.fightFrames);
    state.counters["game_s"] = figures.gameSeconds;
    state.counters["mean_frame_ms"] = mean * 1000.0;
    state.counters["worst_frame_ms"] = figures.worstFrameSeconds * 1000.0;
    state.counters["x_real_time"] =
        static_cast<double>(figures.fightFrames) * kFrame / figures.fightWallSeconds;
    state.counters["x_game_time"] = figures.gameSeconds / figures.fightWallSeconds;
    // The cost of a troop for a frame: comparable between two builds that play a seed's
    // battle differently (a longer or more crowded fight costs more per frame).
    state.counters["troop_frames"] = figures.troopFrames;
    if (figures.troopFrames > 0.0)
        state.counters["us_per_troop_frame"] = figures.fightWallSeconds * 1e6 / figures.troopFrames;
    std::printf("%s\n", figures.summary.c_str());
}

}  // namespace

// Argument: how many times each wave sails.
BENCHMARK(BM_LargestBattle)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);
