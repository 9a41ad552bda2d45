// tidewatch: the game's executable. Parses the command line and hands over to the
// engine's run loops and the game's start-up; see AppOptions.h for the options.
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/RunLoop.h"
#include "engine/core/World.h"

#include <cstdio>
#include <iostream>

#include "engine/audio/AudioDevice.h"
#include "engine/render/WindowApp.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"
#include "game/config/ContentCheck.h"
#include "game/flow/GameBoot.h"
#include "game/progress/Progress.h"

int main(int argc, char** argv) {
    tw::AppOptions options;
    std::string error;
    if (!tw::AppOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "tidewatch: %s\n%s", error.c_str(), tw::AppOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(tw::AppOptions::Usage(), stdout);
        return 0;
    }
    if (options.checkContent) return RunContentCheck(TW_CONTENT_DIR, std::cout);
    if (!options.demo.empty()) {
        const tw::DemoRegistry::Run* demo = tw::DemoRegistry::Find(options.demo);
        if (!demo) {
            std::fprintf(stderr, "tidewatch: no demo named \"%s\"\n", options.demo.c_str());
            return 2;
        }
        return (*demo)(options);
    }
    // SIGINT and SIGTERM end the current frame; the pending save is written below.
    tw::RunLoop::InstallQuitSignals();
    int code = 0;
    long frames = 0;
    tw::AudioDevice::Open(options.headless);
    if (options.headless) {
        BootGame(options);
        frames = tw::RunLoop::RunFixed(options.seconds);
    } else {
        code = tw::WindowApp::Run(options, [&options] {
            tw::EventSystem::Get().Attach();
            tw::UIRenderer::Attach();
            BootGame(options);
        });
        frames = static_cast<long>(tw::Time::frameCount());
        tw::UIRenderer::Detach();
        tw::UIRenderer::ReleaseGpu();
        tw::EventSystem::Get().Detach();
    }
    // A change made just before quitting is still written.
    Progress::FlushPendingSave();
    std::printf("tidewatch: state=%s frames=%ld time=%.3f\n", GameStateName().c_str(), frames,
                tw::Time::time());
    std::fflush(stdout);
    // Tear the game down while every engine registry still exists.
    tw::TweenManager::KillAll();
    tw::World::Get().Clear();
    tw::AudioDevice::Close();
    return code;
}
