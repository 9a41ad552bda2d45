// The trace's line format, and a file trace that writes in blocks without losing or
// reordering a line.
#include "flow/BattleTrace.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// The trace is static and shared by the tests in this program, so each test switches it off again
// when done.
TEST(BattleTrace, ALineHasTheTimesTheFrameTheEventAndItsFieldsInOrder) {
    tw::Time::Reset();
    BattleTrace::Capture();
    tw::Time::BeginFrame(0.5f);
    // Both times expected below are 1.250, the step of the frame begun after this mark. The 0.5
    // from the frame before it is not added.
    BattleTrace::MarkBattleStart();
    tw::Time::BeginFrame(1.25f);
    BattleTrace::Emit("house_hit", {{"house", "House-1"}, {"health", 4}});
    ASSERT_EQ(BattleTrace::Lines().size(), 1u);
    const std::string& line = BattleTrace::Lines()[0];
    // The prefix stops before the frame number, so its value is not pinned.
    EXPECT_EQ(line.rfind(R"({"t":1.250,"rt":1.250,"frame":)", 0), 0u) << line;
    EXPECT_NE(line.find(R"("ev":"house_hit","house":"House-1","health":4})"), std::string::npos)
        << line;
    BattleTrace::Close();
    EXPECT_FALSE(BattleTrace::On());
    tw::Time::Reset();
}

TEST(BattleTrace, AFileTraceWritesEveryLineInOrderAcrossBlocks) {
    auto path = std::filesystem::temp_directory_path() /
                ("tw-trace-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_TRUE(BattleTrace::Open(path.string()));
    // Two full blocks plus 17 lines, so the part-filled last block is covered as well.
    const int count = static_cast<int>(BattleTrace::kBlockLines) * 2 + 17;
    for (int i = 0; i < count; ++i) BattleTrace::Emit("n", {{"i", i}});
    // A long run keeps no more than a block in memory.
    EXPECT_LT(BattleTrace::Lines().size(), BattleTrace::kBlockLines);
    // The file has to be closed before it is read, or the last lines might still be in memory.
    BattleTrace::Close();

    std::ifstream in(path);
    std::string text;
    int expected = 0;
    while (std::getline(in, text)) {
        auto j = nlohmann::json::parse(text);
        // Comparing each number with a running count catches a lost, doubled or swapped line at
        // the first place it occurs.
        ASSERT_EQ(j["i"].get<int>(), expected) << text;
        ++expected;
    }
    // Catches lines missing at the end, which the loop cannot notice.
    EXPECT_EQ(expected, count);
    std::filesystem::remove(path);
}

TEST(BattleTrace, AFileThatCannotBeWrittenRecordsNothing) {
    BattleTrace::Capture();
    // Closing a capture drops its lines, which gives the checks below an empty start.
    BattleTrace::Close();
    ASSERT_TRUE(BattleTrace::Lines().empty());
    EXPECT_FALSE(BattleTrace::Open("/nonexistent-folder/trace.jsonl"));
    EXPECT_FALSE(BattleTrace::On());
    BattleTrace::Emit("ignored");
    EXPECT_TRUE(BattleTrace::Lines().empty());
}
