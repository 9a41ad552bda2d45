// The executable's headless run: no window, no audio, a fixed step, and one closing line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunGame(const std::string& args) {
    // Leak checking of the whole executable is not what this test is about, and a save
    // still in flight at exit would otherwise decide it.
    std::string cmd =
        "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \"" +
        std::string(TW_TIDEWATCH_EXE) + "\" " + args + " 2>/dev/null";
    RunResult r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) r.output += buf.data();
    int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto pos = t.rfind('\n');
    return pos == std::string::npos ? t : t.substr(pos + 1);
}
}  // namespace

TEST(HeadlessRun, ReachesHomeAndReportsState) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tw-headless-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    RunResult r = RunGame("--headless --seconds 4 --seed 7 --data-dir \"" + dir.string() + "\"");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The splash fill takes 2 s of game time; by 4 s the game is home.
    EXPECT_EQ(LastLine(r.output), "tidewatch: state=Home frames=240 time=4.000") << r.output;
    // Progress was created in the given folder, not elsewhere.
    EXPECT_TRUE(std::filesystem::exists(dir / "data.sav"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRun, StillLoadingEarlyOn) {
    auto dir = std::filesystem::temp_directory_path() /
               ("tw-headless-early-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    RunResult r = RunGame("--headless --seconds 1 --data-dir \"" + dir.string() + "\"");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(LastLine(r.output), "tidewatch: state=Loading frames=60 time=1.000") << r.output;
    std::filesystem::remove_all(dir);
}
