// The executable's command line, shared by the game and the engine's demos.
//   --headless            no window, no audio device; fixed 1/60 s steps
//   --seconds S           stop after S seconds (headless: frames of 1/60 s; window: frame
//                         times, each capped at 0.1 s, or the fixed step of --frame-step)
//   --seed N              seeds the engine's random generator
//   --data-dir DIR        where progress is saved (else $TIDEWATCH_DATA_DIR, else XDG)
//   --screenshot FILE     save the last frame as PNG when the run ends
//   --size WxH            window size in pixels (default 1280x720)
//   --fullscreen          start full screen (F11 toggles)
//   --demo NAME           run an engine demo instead of the game
//   --check-content       load every configuration file and report problems
//   --content-dir DIR     read content from DIR instead of the shipped folder
// The program can register options of its own (RegisterOption) before parsing; their
// values come back in `registered`, so the engine needs to know nothing of their meaning.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tw {

struct AppOptions {
    bool headless = false;
    double seconds = 0.0;  // <= 0: until the window is closed
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string screenshot;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string demo;
    bool checkContent = false;
    std::string contentDir;  // empty: the shipped content (see Assets::UseContentDir)
    bool help = false;
    // The registered options that were given, by name ("--battle"), with their value
    // ("" for a flag).
    std::map<std::string, std::string> registered;

    bool Has(const std::string& name) const { return registered.count(name) != 0; }
    // The given value, or "" when the option was not given.
    std::string Value(const std::string& name) const {
        auto it = registered.find(name);
        return it == registered.end() ? std::string() : it->second;
    }

    // Adds an option that Parse accepts and Usage lists. valueName empty: a flag; else the
    // option takes one value, shown in the usage text as valueName. Registering a name
    // again replaces its entry.
    static void RegisterOption(std::string name, std::string valueName, std::string help);

    // False (with a message) on an unknown option, a bad value or a registered option
    // given twice.
    static bool Parse(int argc, char** argv, AppOptions& out, std::string& error);
    // The usage text, registered options included (valid until the next call).
    static const char* Usage();
};

// Demo programs register themselves by name:  TW_DEMO("nav", RunNavDemo)
class DemoRegistry {
public:
    using Run = std::function<int(const AppOptions&)>;
    static bool Register(std::string name, Run run);
    static const Run* Find(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace tw

#define TW_DEMO(Name, Fn)                                                                    \
    namespace {                                                                              \
    [[maybe_unused]] const bool tw_demo_registered = ::tw::DemoRegistry::Register(Name, Fn); \
    }
