// The UI picture sources under content/sprites/classes and content/sprites/maptip are
// what tools/make_ui_sprites.py makes from the identifiers, commander colours and island
// maps now, and the tool notices a source that is missing, changed or left over.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the sprite script through the shell and judges it by exit code, output and files. The first
// test checks the committed sources; the second takes a temporary folder through writing, damage,
// checking and writing again.
const fs::path kTool = fs::path(TW_CONTENT_DIR) / ".." / "tools" / "make_ui_sprites.py";

TEST(UiSpritesTool, CommittedSourcesAreWhatTheToolMakesNow) {
    auto r = apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check");
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST(UiSpritesTool, CheckNamesMissingChangedAndLeftOverSources) {
    // Named after the process id, so runs at the same time do not share a folder.
    fs::path out = fs::temp_directory_path() / ("tw_ui_sprites_" + std::to_string(::getpid()));
    fs::remove_all(out);
    auto made = apptest::RunCommandAndErrors("python3 " + kTool.string() + " --out " + out.string());
    ASSERT_EQ(made.exitCode, 0) << made.out;
    ASSERT_TRUE(fs::exists(out / "classes" / "CommanderBasic0.svg"));
    ASSERT_TRUE(fs::exists(out / "classes" / "Class-Pike-LV3.svg"));
    ASSERT_TRUE(fs::exists(out / "maptip" / "Map-c1-island-01-off.svg"));
    // The fresh output must pass first, so that the failure below can only come from the three
    // changes.
    EXPECT_EQ(apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check --out " + out.string()).exitCode, 0);

    // One kind of damage each: a file removed, a file overwritten and a file the tool does not
    // make.
    fs::remove(out / "classes" / "Item-Bomb-LV2.svg");
    std::ofstream(out / "classes" / "AttackerBrute.svg") << "<svg/>";
    std::ofstream(out / "maptip" / "Map-nowhere-on.svg") << "<svg/>";
    auto check = apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check --out " + out.string());
    EXPECT_NE(check.exitCode, 0);
    // Each problem is looked for on its own, so the order of the messages does not matter.
    EXPECT_NE(check.out.find("classes/Item-Bomb-LV2.svg: missing"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("classes/AttackerBrute.svg: differs"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("maptip/Map-nowhere-on.svg: not made"), std::string::npos)
        << check.out;

    // Writing again repairs all three.
    ASSERT_EQ(apptest::RunCommandAndErrors("python3 " + kTool.string() + " --out " + out.string()).exitCode, 0);
    // Repairing includes deleting: a left-over source must be removed, not just reported.
    EXPECT_FALSE(fs::exists(out / "maptip" / "Map-nowhere-on.svg"));
    EXPECT_EQ(apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check --out " + out.string()).exitCode, 0);
    fs::remove_all(out);
}

}  // namespace
