// The battle screen's cost on the CPU each frame with a team selected: the command
// zone's refresh (cooldown fills, ready buttons), the touch surface's step and building
// the UI's draw list for a 1280 x 720 window. The battle runs headless in this process.
#include "battle/Battlefield.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRenderer.h"
#include "flow/BattleRunner.h"
#include "flow/BattleTapper.h"
#include "flow/GameBoot.h"
#include "flow/GameManager.h"
#include "progress/Progress.h"
#include "ui/screens/BattleCommandZone.h"
#include "ui/screens/BattleWindow.h"
#include "ui/screens/InputReceiver.h"
#include "ui/screens/UIManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Brings a headless game to a running fight with the first slot selected, then times only the
// screen's own work. Setup goes through boot, the home state, the runner's start and the tap,
// running world frames between the steps. The timed loop runs no world frames, so the battle
// stands still while the zone, the receiver and the draw list are worked.
class QuietSink : public tw::LogSink {
public:
    void Write(tw::LogLevel, std::string_view) override {}
};

void BM_BattleScreenWithATeamSelected(benchmark::State& state) {
    QuietSink quiet;
    // The new sink is a local, so each way out of this function has to put the old one back.
    tw::LogSink* previous = tw::SetLogSink(&quiet);
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("tw-bench-ui-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    tw::Time::Reset();
    Progress::Clear();
    tw::Screen::SetCurrentSize(1280, 720);
    tw::AppOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.seed = 1;
    BootGame(options);
    BattleRunOptions run;
    run.islandId = "c1-island-01";
    BattleRunner runner(run);
    std::string error;
    // Waits for the home state for at most 2000 frames, about 33 seconds of game time. Ins() is
    // tested first because it may still be null.
    for (int i = 0; i < 2000 && !(GameManager::Ins() &&
                                  GameManager::Ins()->state() == GameManager::State::Home &&
                                  !GameManager::isTransitioning());
         ++i)
        tw::World::Get().Frame(1.f / 60.f);
    if (!runner.Prepare(error)) {
        state.SkipWithError(error.c_str());
        tw::SetLogSink(previous);
        return;
    }
    runner.Start();
    // At most 6000 frames, or 100 seconds of game time, for the fight to begin.
    for (int i = 0; i < 6000 && !runner.fighting(); ++i) tw::World::Get().Frame(1.f / 60.f);
    BattleTapper tapper;
    tapper.SelectSlot(0);
    // A few frames for the tap to take effect before the zone is checked.
    for (int i = 0; i < 10; ++i) tw::World::Get().Frame(1.f / 60.f);
    UIManager* ui = GameManager::Ins()->UIManager();
    BattleWindow* window = ui ? ui->battleWindow() : nullptr;
    BattleCommandZone* zone = window ? window->commandZone() : nullptr;
    // Without this check a hidden zone would be timed and give a figure for the wrong screen.
    if (!zone || !zone->gameObject().activeInHierarchy()) {
        state.SkipWithError("no team got selected: the command zone is not up");
        tw::SetLogSink(previous);
        return;
    }
    InputReceiver* receiver = window->inputReceiver();
    // Kept outside the loop so that the counters below can read the last list built.
    tw::UIDrawList list;
    for (auto _ : state) {
        zone->Update();
        if (receiver) receiver->Update();
        list.Clear();
        tw::UIRenderer::Collect(list, 1280, 720);
        benchmark::DoNotOptimize(list.batches.size());
    }
    state.counters["batches"] = static_cast<double>(list.batches.size());
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
    tw::SetLogSink(previous);
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    Progress::Clear();
    std::filesystem::remove_all(dataDir);
}

}  // namespace

// The library may call the function several times to settle on an iteration count. Each call boots
// the game afresh, hence the clearing of shared state at its start.
BENCHMARK(BM_BattleScreenWithATeamSelected)->Unit(benchmark::kMicrosecond);
