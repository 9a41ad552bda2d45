// Installs this build into a temporary prefix and runs the installed executable from
// another folder, as a player's machine would, with the shipped content or a copy of it.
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

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
};

RunResult RunShell(const std::string& cmd) {
    RunResult r;
    apptest::CommandResult run = apptest::RunCommand(cmd + " 2>&1");
    r.exitCode = run.exitCode;
    r.out = std::move(run.out);
    return r;
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string LastLine(const std::string& s) {
    std::string t = s;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The cmake that configured this build, so the install matches its version.
std::string CMakeOfBuild() {
    std::ifstream cache(fs::path(TW_BUILD_DIR) / "CMakeCache.txt");
    const std::string key = "CMAKE_COMMAND:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key)) return line.substr(key.size());
    return "cmake";
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("tidewatch-install-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "elsewhere");
        installLog_ = RunShell(Quote(CMakeOfBuild()) + " --install " + Quote(TW_BUILD_DIR) +
                               " --prefix " + Quote(prefix()));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override { ASSERT_EQ(installLog_.exitCode, 0) << installLog_.out; }

    static fs::path prefix() { return root_ / "prefix"; }

    // The installed game, started from a folder that holds neither it nor its data, with
    // the library search path of the test run removed: only the installed RPATH may help.
    static RunResult RunInstalled(const std::string& args) {
        return RunShell("cd " + Quote(root_ / "elsewhere") +
                        " && env -u LD_LIBRARY_PATH ASAN_OPTIONS=detect_leaks=0 " +
                        Quote(prefix() / "bin" / "tidewatch") + " " + args);
    }

    static fs::path CopyOfContent(const std::string& name) {
        fs::path copy = root_ / name;
        fs::copy(prefix() / "share" / "tidewatch" / "content", copy, fs::copy_options::recursive);
        return copy;
    }

    static inline fs::path root_;
    static inline RunResult installLog_;
};

TEST_F(Install, InstalledGameStartsFromAnotherFolderAndReachesHome) {
    const fs::path data = prefix() / "share" / "tidewatch";
    EXPECT_TRUE(fs::is_regular_file(data / "content" / "config" / "game-config.json"));
    EXPECT_TRUE(fs::is_directory(data / "generated" / "scenes" / "islands"));
    EXPECT_TRUE(fs::is_directory(data / "generated" / "sprites"));
    // Caches belong to the machine that built them.
    EXPECT_FALSE(fs::exists(data / "generated" / "navmesh"));

    const fs::path saves = root_ / "saves";
    RunResult r = RunInstalled("--headless --seconds 3 --seed 7 --data-dir " + Quote(saves));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(LastLine(r.out).starts_with("tidewatch: state=Home ")) << r.out;
    EXPECT_TRUE(fs::exists(saves / "data.sav"));
}

TEST_F(Install, CheckContentReadsTheInstalledFolderOrTheOneGiven) {
    // The installed folder, not the source tree the build was made from.
    RunResult own = RunInstalled("--check-content");
    EXPECT_EQ(own.exitCode, 0) << own.out;
    const std::string installed = (prefix() / "share" / "tidewatch" / "content").string();
    EXPECT_TRUE(LastLine(own.out).starts_with("content check: 0 error(s)")) << own.out;
    EXPECT_TRUE(LastLine(own.out).ends_with(" in " + installed)) << own.out;

    const fs::path copy = CopyOfContent("copy");
    RunResult good = RunInstalled("--check-content --content-dir " + Quote(copy));
    EXPECT_EQ(good.exitCode, 0) << good.out;
    EXPECT_TRUE(LastLine(good.out).ends_with(" in " + copy.string())) << good.out;

    // Damage one file of the copy: the check names it, the installed content is untouched.
    std::ofstream(copy / "config" / "troops.json", std::ios::trunc) << "{ \"defenders\": [ ";
    RunResult broken = RunInstalled("--check-content --content-dir " + Quote(copy));
    EXPECT_EQ(broken.exitCode, 1) << broken.out;
    EXPECT_NE(broken.out.find("error: config/troops.json"), std::string::npos) << broken.out;
    EXPECT_EQ(RunInstalled("--check-content").exitCode, 0);
}

TEST_F(Install, ContentDirThatIsNoFolderIsRefused) {
    const fs::path missing = root_ / "no-such-folder";
    RunResult r = RunInstalled("--headless --seconds 1 --content-dir " + Quote(missing));
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("\"" + missing.string() + "\" does not exist"), std::string::npos)
        << r.out;

    const fs::path file = root_ / "a-file";
    std::ofstream(file) << "not a folder\n";
    r = RunInstalled("--check-content --content-dir " + Quote(file));
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("\"" + file.string() + "\" is not a folder"), std::string::npos) << r.out;
}

}  // namespace
