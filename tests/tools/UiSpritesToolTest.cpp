// The UI picture sources under content/sprites/classes and content/sprites/maptip are
// what tools/make_ui_sprites.py makes from the identifiers, commander colours and island
// maps now, and the tool notices a source that is missing, changed or left over.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the sprite generator through the shell in its two modes, writing and --check. One test
// checks the tool's default folder; the other writes a full set to a temporary folder, spoils it
// in three ways, expects each to be reported, and then lets the tool repair it.
const fs::path kTool = fs::path(TW_CONTENT_DIR) / ".." / "tools" / "make_ui_sprites.py";

// status is the raw result of pclose, not an exit code, so compare it only with zero; -1 means the
// command never started.
struct RunResult {
    int status;
    std::string output;
};

RunResult RunTool(const std::string& cmd) {
    RunResult r{-1, ""};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.output += buf.data();
    r.status = pclose(p);
    return r;
}

TEST(UiSpritesTool, CommittedSourcesAreWhatTheToolMakesNow) {
    auto r = RunTool("python3 " + kTool.string() + " --check");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(UiSpritesTool, CheckNamesMissingChangedAndLeftOverSources) {
    fs::path out = fs::temp_directory_path() / ("tw_ui_sprites_" + std::to_string(::getpid()));
    // A leftover file from an earlier run under the same process id would be reported by the check
    // and spoil the clean start.
    fs::remove_all(out);
    auto made = RunTool("python3 " + kTool.string() + " --out " + out.string());
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_TRUE(fs::exists(out / "classes" / "CommanderBasic0.svg"));
    ASSERT_TRUE(fs::exists(out / "classes" / "Class-Pike-LV3.svg"));
    ASSERT_TRUE(fs::exists(out / "maptip" / "Map-c1-island-01-off.svg"));
    // Shows that a fresh set passes, so the failure below can come only from the three changes.
    EXPECT_EQ(RunTool("python3 " + kTool.string() + " --check --out " + out.string()).status, 0);

    // One removed, one overwritten, one added. Each temporary stream closes at the end of its
    // statement, so the content is on disk before the tool runs.
    fs::remove(out / "classes" / "Item-Bomb-LV2.svg");
    std::ofstream(out / "classes" / "AttackerBrute.svg") << "<svg/>";
    std::ofstream(out / "maptip" / "Map-nowhere-on.svg") << "<svg/>";
    auto check = RunTool("python3 " + kTool.string() + " --check --out " + out.string());
    EXPECT_NE(check.status, 0);
    EXPECT_NE(check.output.find("classes/Item-Bomb-LV2.svg: missing"), std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("classes/AttackerBrute.svg: differs"), std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("maptip/Map-nowhere-on.svg: not made"), std::string::npos)
        << check.output;

    // Writing again repairs all three.
    ASSERT_EQ(RunTool("python3 " + kTool.string() + " --out " + out.string()).status, 0);
    // Writing also deletes pictures the tool does not make.
    EXPECT_FALSE(fs::exists(out / "maptip" / "Map-nowhere-on.svg"));
    EXPECT_EQ(RunTool("python3 " + kTool.string() + " --check --out " + out.string()).status, 0);
    fs::remove_all(out);
}

}  // namespace
