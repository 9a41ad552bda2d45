/*
 * Turns the command line into an AppOptions record and keeps two program-wide tables: extra
 * options and named demos. Extra options must be registered before Parse runs, since Parse looks a
 * name up in that table once no built-in name has matched; Usage appends the same table to its
 * fixed text. Parse stops at the first problem and describes it in error. Demos are kept apart
 * from parsing: Parse only stores the requested name, and DemoRegistry maps names to functions.
 */
#include "engine/core/AppOptions.h"

#include <charconv>
#include <map>

namespace tw {

namespace {
// Succeeds only when strtod uses up the whole text: "2.5" passes, while "2.5s" stops at the s and
// fails. Empty text needs its own check, because end then already points at the terminator.
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty();
}
struct RegisteredOption {
    std::string name;
    std::string valueName;
    std::string help;
};
// In registration order, which the usage text keeps.
std::vector<RegisteredOption>& Registered() {
    static std::vector<RegisteredOption> options;
    return options;
}
const RegisteredOption* FindRegistered(const std::string& name) {
    for (const RegisteredOption& o : Registered())
        if (o.name == name) return &o;
    return nullptr;
}
// from_chars has to succeed and also reach the last character, so "12x", " 12" and "+12" all fail,
// as does a number that does not fit T. With an unsigned T, "-1" fails too.
template <typename T>
bool ParseInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

void AppOptions::RegisterOption(std::string name, std::string valueName, std::string help) {
    for (RegisteredOption& o : Registered()) {
        if (o.name == name) {
            // Overwriting in place keeps the option's position in the usage text.
            o = {std::move(name), std::move(valueName), std::move(help)};
            return;
        }
    }
    Registered().push_back({std::move(name), std::move(valueName), std::move(help)});
}

const char* AppOptions::Usage() {
    static std::string text;
    // Assigning starts the text afresh, so a second call does not list the registered options
    // twice.
    text =
        "usage: tidewatch [options]\n"
        "  --headless          run without a window or audio, at fixed 1/60 s steps\n"
        "  --seconds S         stop after S seconds (headless: frames of 1/60 s; window: real "
        "time)\n"
        "  --seed N            seed the random generator (deterministic runs)\n"
        "  --data-dir DIR      folder for saved progress\n"
        "  --screenshot FILE   save the last frame as PNG when the run ends\n"
        "  --size WxH          window size in pixels (default 1280x720)\n"
        "  --fullscreen        start full screen (F11 toggles)\n"
        "  --demo NAME         run an engine demo instead of the game\n"
        "  --check-content     check every configuration file and exit\n"
        "  --content-dir DIR   read content from DIR (a mod, a test copy) instead of the\n"
        "                      shipped one; the generated files stay those shipped\n"
        "  --help              this text\n";
    for (const RegisteredOption& option : Registered()) {
        // A flag "--battle" makes 10 characters with its indent and is padded to 22; a left part
        // of 22 or more gets two spaces before the help instead.
        std::string left = "  " + option.name;
        if (!option.valueName.empty()) left += " " + option.valueName;
        // The same column as the built-in options where the name fits.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += "  ";
        text += left + option.help + "\n";
    }
    return text.c_str();
}

// Values go into out as they are met, so after a false result out may already hold the options
// before the bad one. A built-in option given twice keeps the later value.
bool AppOptions::Parse(int argc, char** argv, AppOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value so that the loop does not read it as an option. The next argument
        // is taken whatever it looks like.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--check-content") {
            out.checkContent = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            if (!ParseDouble(v, out.seconds) || out.seconds < 0) {
                error = "--seconds needs a non-negative number, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint32_t seed = 0;
            if (!ParseInt(v, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, got \"" + v + "\"";
                return false;
            }
            out.seed = seed;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--content-dir") {
            if (!value(out.contentDir)) return false;
            if (out.contentDir.empty()) {
                error = "--content-dir needs a folder, got \"\"";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--demo") {
            if (!value(out.demo)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            int w = 0, h = 0;
            // "1280x720" splits at index 4 into "1280" and "720". "800x600x2" splits at the first
            // x and fails, because "600x2" is not a whole number.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--size needs WIDTHxHEIGHT (64 to 16384), got \"" + v + "\"";
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (const RegisteredOption* reg = FindRegistered(a)) {
            if (out.registered.count(a)) {
                error = a + " given twice";
                return false;
            }
            if (!reg->valueName.empty() && !value(v)) return false;
            // A flag is stored with an empty value, so Has, not Value, tells whether it was given.
            out.registered[a] = reg->valueName.empty() ? std::string() : v;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

namespace {
std::map<std::string, DemoRegistry::Run>& Demos() {
    // Built on first use, so a TW_DEMO in another source file can register during static
    // initialisation, whatever order the files are initialised in.
    static std::map<std::string, DemoRegistry::Run> demos;
    return demos;
}
}  // namespace

// The constant true gives TW_DEMO something to initialise its bool with, and that initialisation
// is what runs the registration. A repeated name replaces the earlier function.
bool DemoRegistry::Register(std::string name, Run run) {
    Demos()[std::move(name)] = std::move(run);
    return true;
}

// The pointer leads into the map; std::map does not move its entries, so it stays valid when other
// demos are added.
const DemoRegistry::Run* DemoRegistry::Find(const std::string& name) {
    auto it = Demos().find(name);
    return it == Demos().end() ? nullptr : &it->second;
}

std::vector<std::string> DemoRegistry::Names() {
    std::vector<std::string> out;
    // Map order makes the names come out sorted.
    for (auto& [k, v] : Demos()) out.push_back(k);
    return out;
}

}  // namespace tw
