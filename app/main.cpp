// tidewatch: the game's executable. Parses the command line and hands over to the
// engine's run loops and the game's start-up; see AppOptions.h for the options.
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/RunLoop.h"
#include "engine/core/World.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "engine/audio/AudioDevice.h"
#include "engine/render/WindowApp.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"
#include "game/config/ContentCheck.h"
#include "game/flow/BattleRunner.h"
#include "game/flow/FlowRunner.h"
#include "game/flow/GameBoot.h"
#include "game/progress/Progress.h"

int main(int argc, char** argv) {
    BattleRunOptions::Register();
    FlowRunner::Register();
    tw::AppOptions options;
    std::string error;
    BattleRunOptions battle;
    std::string flowScript, flowTrace;
    if (!tw::AppOptions::Parse(argc, argv, options, error) ||
        !FlowRunner::Read(options, flowScript, flowTrace, error) ||
        !BattleRunOptions::Read(options, battle, error)) {
        std::fprintf(stderr, "tidewatch: %s\n%s", error.c_str(), tw::AppOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(tw::AppOptions::Usage(), stdout);
        return 0;
    }
    // Before anything reads content, so the check, the demos and the game all see it.
    if (!options.contentDir.empty() && !tw::Assets::UseContentDir(options.contentDir, error)) {
        std::fprintf(stderr, "tidewatch: %s\n", error.c_str());
        return 2;
    }
    if (options.checkContent) return RunContentCheck(tw::Assets::contentDir().string(), std::cout);
    if (!options.demo.empty()) {
        const tw::DemoRegistry::Run* demo = tw::DemoRegistry::Find(options.demo);
        if (!demo) {
            std::fprintf(stderr, "tidewatch: no demo named \"%s\"\n", options.demo.c_str());
            return 2;
        }
        return (*demo)(options);
    }
    // The runners refuse a bad script or trace file before anything starts.
    std::optional<BattleRunner> runner;
    if (battle.active()) {
        runner.emplace(battle);
        if (!runner->Prepare(error)) {
            std::fprintf(stderr, "tidewatch: %s\n", error.c_str());
            return 2;
        }
    }
    std::optional<FlowRunner> flow;
    if (!flowScript.empty()) {
        flow.emplace(flowScript, flowTrace);
        if (!flow->Prepare(error)) {
            std::fprintf(stderr, "tidewatch: %s\n", error.c_str());
            return 2;
        }
    }
    auto boot = [&options, &runner, &flow] {
        BootGame(options);
        if (runner) runner->Start();
        if (flow) flow->Start();
    };
    // SIGINT and SIGTERM end the current frame; the pending save is written below.
    tw::RunLoop::InstallQuitSignals();
    int code = 0;
    long frames = 0;
    tw::AudioDevice::Open(options.headless);
    if (options.headless) {
        boot();
        frames = tw::RunLoop::RunFixed(options.seconds, [&runner, &flow] {
            return (runner && runner->done()) || (flow && flow->done());
        });
    } else {
        code = tw::WindowApp::Run(options, [&boot] {
            tw::EventSystem::Get().Attach();
            tw::UIRenderer::Attach();
            boot();
        });
        frames = static_cast<long>(tw::Time::frameCount());
        tw::UIRenderer::Detach();
        tw::UIRenderer::ReleaseGpu();
        tw::EventSystem::Get().Detach();
    }
    // A change made just before quitting is still written.
    Progress::FlushPendingSave();
    if (runner && !runner->refusal().empty()) {
        std::fprintf(stderr, "tidewatch: %s\n", runner->refusal().c_str());
        code = 2;
    } else if (runner) {
        if (!runner->failure().empty()) {
            std::fprintf(stderr, "tidewatch: %s\n", runner->failure().c_str());
            code = 1;
        }
        std::printf("%s\n", runner->SummaryLine(frames).c_str());
    } else {
        // The game quit on an error the player could not be brought home from.
        if (std::string failure = StartupFailure(); !failure.empty()) {
            std::fprintf(stderr, "tidewatch: %s\n", failure.c_str());
            code = 1;
        }
        if (flow && !flow->failure().empty()) {
            std::fprintf(stderr, "tidewatch: flow script: %s\n", flow->failure().c_str());
            code = 1;
        }
        std::printf("tidewatch: state=%s frames=%ld time=%.3f\n", GameStateName().c_str(), frames,
                    tw::Time::time());
    }
    std::fflush(stdout);
    // The trace is complete once the battle's objects are gone from the run.
    runner.reset();
    flow.reset();
    // Tear the game down while every engine registry still exists.
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
    tw::AudioDevice::Close();
    return code;
}
