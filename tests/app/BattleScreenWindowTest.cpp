// Part of a battle played in the real window through screen input: a team selected (the
// command zone comes up and the battle slows down), sent to an area, a slide that turns
// the camera, the pause window opened and closed with its buttons. Screenshots of each
// step are compared for what a player must see.
#include "RunCommand.h"
#include "ScreenImage.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using screentest::Brightness;
using screentest::Changed;
using screentest::Image;
using screentest::Load;

}  // namespace

TEST(BattleScreenWindow, ATeamIsSelectedSentTheCameraTurnedAndThePauseOpenedAndClosed) {
    const fs::path dir = fs::temp_directory_path() / ("tidewatch-screen-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto shot = [&](const char* name) { return (dir / name).string(); };
    // Generous gaps: a press shows its window only when the finger lifts. Every frame steps
    // a fixed 1/30 s (--frame-step): timed by the clock, a loaded machine drew the slide in a
    // frame or two, measured a slow slide and kept no fling, and turned the view less.
    nlohmann::json script = nlohmann::json::array({
        {{"atReal", 1.0}, {"screenshot", shot("before.png")}},
        {{"atReal", 1.5}, {"select", 0}},
        {{"atReal", 2.5}, {"screenshot", shot("selected.png")}},
        {{"atReal", 3.0}, {"gather", "Area-2-2"}},
        {{"atReal", 3.5}, {"drag", {{150, 120}, {470, 120}}}, {"seconds", 0.5}},
        {{"atReal", 5.0}, {"screenshot", shot("turned.png")}},
        {{"atReal", 5.5}, {"press", "Battle/BattleWindow/Pause"}},
        {{"atReal", 7.0}, {"screenshot", shot("paused.png")}},
        {{"atReal", 7.5}, {"press", "Battle/PauseWindow/Panel/Resume"}},
        {{"atReal", 9.0}, {"screenshot", shot("resumed.png")}},
    });
    std::ofstream(dir / "script.json") << script.dump(2);
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
        std::string(TW_TIDEWATCH_EXE) + " --battle c1-island-01 --seed 3 --frame-step 0.0333333 --seconds 30 --size 640x360" +
        " --data-dir " + (dir / "data").string() + " --script " + (dir / "script.json").string() +
        " --trace " + (dir / "trace.jsonl").string() + " 2>&1";
    apptest::CommandResult run = apptest::RunCommand(cmd);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("cannot press"), std::string::npos) << run.out;

    // The trace: the selection slowed the battle down, the team was sent, the pause paused.
    std::ifstream traceIn(dir / "trace.jsonl");
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(traceIn, line);)
        if (auto e = nlohmann::json::parse(line, nullptr, false); !e.is_discarded()) events.push_back(e);
    auto count = [&](const std::string& ev) {
        return std::count_if(events.begin(), events.end(), [&](const nlohmann::json& e) { return e["ev"] == ev; });
    };
    EXPECT_GE(count("team_selected"), 1);
    EXPECT_GE(count("gather"), 1);
    bool slowed = false;
    for (const auto& e : events)
        if (e["ev"] == "time_scale" && e.contains("scale") && e["scale"].is_number() &&
            std::abs(e["scale"].get<double>() - 0.1) < 1e-6)
            slowed = true;
    EXPECT_TRUE(slowed) << "a selected team slows the battle to a tenth";

    const Image before = Load(dir / "before.png"), selected = Load(dir / "selected.png"),
                turned = Load(dir / "turned.png"), paused = Load(dir / "paused.png"),
                resumed = Load(dir / "resumed.png");
    ASSERT_GT(before.w, 0);
    ASSERT_EQ(selected.w, before.w);
    ASSERT_EQ(turned.w, before.w);
    ASSERT_EQ(paused.w, before.w);
    ASSERT_EQ(resumed.w, before.w);
    // The command zone rises in the bottom right corner.
    EXPECT_GT(Changed(before, selected, 0.5, 0.72, 1.0, 1.0), 0.15);
    // A slide across the screen turns the whole view.
    EXPECT_GT(Changed(selected, turned, 0.1, 0.1, 0.9, 0.7), 0.2);
    // The pause window darkens the battle behind its panel, and goes again.
    EXPECT_LT(Brightness(paused, 0.0, 0.0, 0.2, 0.6), Brightness(turned, 0.0, 0.0, 0.2, 0.6) * 0.75);
    EXPECT_GT(Changed(paused, resumed, 0.35, 0.3, 0.65, 0.7), 0.3);
    fs::remove_all(dir);
}
