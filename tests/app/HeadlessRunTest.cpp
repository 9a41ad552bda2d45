// Runs the real executable headless, as tools and CI do.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    // Stays -1 until RunGame fills it in, so a result that was never set matches neither the 0 nor
    // the 2 the tests expect.
    int exitCode = -1;
    std::string out;
};

// The arguments go into the shell command unquoted, so a space splits them. Stderr is dropped,
// which keeps log lines out of the text LastLine reads; a test that needs an error message has to
// call apptest::RunCommand itself.
RunResult RunGame(const std::string& args) {
    std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TW_TIDEWATCH_EXE + " " + args +
                      " 2>/dev/null";
    RunResult r;
    apptest::CommandResult run = apptest::RunCommand(cmd);
    r.exitCode = run.exitCode;
    r.out = std::move(run.out);
    return r;
}

// Trailing newlines go first, otherwise the search would stop at the final one and return nothing:
// "a\nb\n" gives "b". Text without a newline comes back whole, empty text stays empty.
std::string LastLine(const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The process id keeps test processes running side by side apart, the name keeps the folders
// within one process apart. Leftovers are deleted so that no old save is found.
std::filesystem::path TempDir(const char* name) {
    auto d = std::filesystem::temp_directory_path() /
             ("tidewatch-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

TEST(HeadlessRun, StartsTheGameAndReachesHome) {
    auto dir = TempDir("home");
    RunResult r = RunGame("--headless --seconds 8 --seed 7 --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The whole line is compared: 480 frames in 8 seconds means 60 steps per game second.
    EXPECT_EQ(LastLine(r.out), "tidewatch: state=Home frames=480 time=8.000");
    // A first start creates a new game and saves it.
    EXPECT_TRUE(std::filesystem::exists(dir / "data.sav"));
    EXPECT_TRUE(std::filesystem::exists(dir / "hashcode.sav"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRun, SameSeedGivesTheSameRun) {
    auto a = TempDir("det-a");
    auto b = TempDir("det-b");
    RunResult first = RunGame("--headless --seconds 3 --seed 42 --data-dir " + a.string());
    // A folder of its own, so this run cannot pick up the save the first one wrote.
    RunResult second = RunGame("--headless --seconds 3 --seed 42 --data-dir " + b.string());
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(LastLine(first.out), LastLine(second.out));
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

TEST(HeadlessRun, BadCommandLinesAreRefused) {
    for (const char* args :
         {"--seconds soon", "--bogus", "--size 10", "--seed -3", "--demo nosuchdemo"}) {
        RunResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args;
    }
}

TEST(HeadlessRun, AFlowScriptWalksTheScreensAndEndsAtQuitOrAtTheScreenThatDidNotCome) {
    auto dir = TempDir("flow");
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned.
    const auto script = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string data = " --data-dir " + (dir / "data").string();
    RunResult quits = RunGame(
        "--headless --seconds 60" + data + " --flow-script " +
        script("quit.json", R"([{"waitUI": "Home/MapWindow", "timeout": 20}, {"quit": true}])"));
    EXPECT_EQ(quits.exitCode, 0) << quits.out;
    // Searching backwards from position 0 matches only a prefix; frames and time are left open.
    EXPECT_EQ(LastLine(quits.out).rfind("tidewatch: state=Home", 0), 0u) << quits.out;

    apptest::CommandResult stuck = apptest::RunCommand(
        std::string("ASAN_OPTIONS=detect_leaks=0 ") + TW_TIDEWATCH_EXE + " --headless --seconds 60" +
        data + " --flow-script " +
        script("stuck.json", R"([{"waitUI": "Home/NoSuchWindow", "timeout": 2}])") + " 2>&1");
    EXPECT_EQ(stuck.exitCode, 1) << stuck.out;
    EXPECT_NE(stuck.out.find("tidewatch: flow script: " + (dir / "stuck.json").string() +
                             ": entry 0: \"Home/NoSuchWindow\" was not shown within 2 s"),
              std::string::npos)
        << stuck.out;

    // Refused arguments exit with 2, unlike the 1 of a script that started and timed out.
    for (const std::string& args :
         {"--headless --battle c1-island-01 --flow-script " + script("q.json", "[]"),
          std::string("--headless --flow-script ") + script("bad.json", R"([{"quit": 1}])")}) {
        EXPECT_EQ(RunGame(args + data).exitCode, 2) << args;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
