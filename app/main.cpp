// tidewatch: the game's executable. Parses the command line and hands over to the
// engine's run loops and the game's start-up; see AppOptions.h for the options.
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/RunLoop.h"
#include "engine/core/World.h"

#include <cstdio>
#include <iostream>

#if __has_include("game/flow/GameBoot.h")
#include "game/flow/GameBoot.h"
#define TW_HAVE_GAME 1
#endif
#if __has_include("game/config/ContentCheck.h")
#include "game/config/ContentCheck.h"
#define TW_HAVE_CONTENT_CHECK 1
#endif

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
#ifdef TW_HAVE_CONTENT_CHECK
    if (options.checkContent) return RunContentCheck(TW_CONTENT_DIR, std::cout);
#endif
    if (!options.demo.empty()) {
        const tw::DemoRegistry::Run* demo = tw::DemoRegistry::Find(options.demo);
        if (!demo) {
            std::fprintf(stderr, "tidewatch: no demo named \"%s\"\n", options.demo.c_str());
            return 2;
        }
        return (*demo)(options);
    }
    tw::RunLoop::InstallQuitSignals();
#ifdef TW_HAVE_GAME
    BootGame(options);
#endif
    long frames = tw::RunLoop::RunFixed(options.seconds);
#ifdef TW_HAVE_GAME
    std::string state = GameStateName();
#else
    std::string state = "None";
#endif
    std::printf("tidewatch: state=%s frames=%ld time=%.3f\n", state.c_str(), frames,
                tw::Time::time());
    return 0;
}
