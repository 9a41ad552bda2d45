// A headless run whose start-up or island load fails ends at once with a non-zero exit
// and the error on stderr, instead of running out its time on the splash or the
// loading screen.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RunResult RunGame(const std::string& args, const fs::path& errFile) {
    std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy ") +
                      TW_TIDEWATCH_EXE + " " + args + " 2>" + errFile.string();
    RunResult r;
    apptest::CommandResult run = apptest::RunCommand(cmd);
    r.exitCode = run.exitCode;
    r.out = std::move(run.out);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

class StartupErrorRun : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("tidewatch-startup-error-" + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "data");
    }
    void TearDown() override { fs::remove_all(base); }

    // A copy of the shipped content with its home scene replaced.
    fs::path ContentWithHome(const std::string& homeScene) {
        fs::path content = base / "content";
        fs::copy(TW_CONTENT_DIR, content, fs::copy_options::recursive);
        std::ofstream(content / "scenes/home.scene.json") << homeScene;
        return content;
    }
    std::string DataDir() const { return (base / "data").string(); }
    fs::path ErrFile() const { return base / "stderr.txt"; }

    fs::path base;
};

TEST_F(StartupErrorRun, BrokenHomeSceneEndsTheRunWithTheError) {
    struct Case {
        const char* name;
        const char* homeScene;
        const char* error;  // the stderr line
    };
    const Case cases[] = {
        {"no game manager", R"({ "name": "Home", "objects": [ { "name": "PersistentRoot" } ] })",
         "tidewatch: start-up failed: The home scene holds no GameManager\n"},
        {"not JSON", "{ \"name\": ",
         "tidewatch: start-up failed: Scene \"scenes/home.scene.json\" failed to load\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(base / "content");
        fs::path content = ContentWithHome(c.homeScene);
        // Far more time than a start-up takes: the run must end on the error, not on time.
        RunResult r = RunGame("--headless --seconds 600 --data-dir " + DataDir() +
                                  " --content-dir " + content.string(),
                              ErrFile());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // The log keeps the whole error with the sentence the player reads.
        EXPECT_NE(r.err.find("The game could not start."), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("state=Home"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("time=600.000"), std::string::npos) << r.out;
    }
}

TEST_F(StartupErrorRun, IslandWithoutSceneEndsTheBattleRun) {
    // A map that names c1-island-02 with a scene nobody authored.
    std::ifstream in(fs::path(TW_CONTENT_DIR) / "scenes/home.scene.json");
    std::stringstream home;
    home << in.rdbuf();
    std::string scene = home.str();
    const std::string from = "scenes/islands/c1-island-02.scene.json";
    const std::string to = "scenes/islands/c1-island-02-unwritten.scene.json";
    ASSERT_NE(scene.find(from), std::string::npos);
    scene.replace(scene.find(from), from.size(), to);
    fs::path content = ContentWithHome(scene);
    RunResult r = RunGame("--headless --seconds 600 --data-dir " + DataDir() + " --content-dir " +
                              content.string() + " --battle c1-island-02",
                          ErrFile());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("tidewatch: the island c1-island-02 could not be loaded: Scene \"" + to +
                         "\" failed to load\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("The island could not be loaded."), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("result=None"), std::string::npos) << r.out;
}

}  // namespace
