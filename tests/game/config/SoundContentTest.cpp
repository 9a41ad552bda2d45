// Every sound the configuration names is authored: a missing one would play nothing and
// log an error each time the game asks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(SoundContent, EverySoundTheConfigurationNamesHasItsSource) {
    const std::filesystem::path content(TW_CONTENT_DIR);
    const std::regex sound(R"(audio/(sfx|music)/([A-Za-z0-9_-]+)\.ogg)");
    std::set<std::string> missing;
    int named = 0;
    for (const char* file : {"config/audio.json", "config/troop-sounds.json", "config/effects.json"}) {
        std::string text = ReadFile(content / file);
        ASSERT_FALSE(text.empty()) << file;
        for (std::sregex_iterator it(text.begin(), text.end(), sound), end; it != end; ++it) {
            ++named;
            std::string kind = (*it)[1], name = (*it)[2];
            auto source = content / "audio" / kind / (name + (kind == "sfx" ? ".sfx" : ".score"));
            if (!std::filesystem::exists(source)) missing.insert(std::string(file) + ": " + source.string());
        }
    }
    EXPECT_GT(named, 0);
    for (const std::string& m : missing) ADD_FAILURE() << "no source for " << m;
}
