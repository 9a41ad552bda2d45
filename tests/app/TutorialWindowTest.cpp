// A new game in a real (offscreen) window, following the tutorial the way a player would
// (a flow script): the first island, deploy, slide, pinch, tap a defender, tap an area; the
// debug window's cheat wins both battles; then the commander card and the two formation steps.
// Screenshots of three steps are checked for what the player must see, and the save for
// every step recorded.
#include "RunCommand.h"
#include "ScreenImage.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using screentest::Brightness;
using screentest::Changed;
using screentest::Image;
using screentest::Load;

// Brightness of each cell of a 16 x 9 grid relative to the same cell of the reference,
// for cells that are not black there.
std::vector<double> CellRatios(const Image& shot, const Image& reference) {
    std::vector<double> ratios;
    for (int cy = 0; cy < 9; ++cy)
        for (int cx = 0; cx < 16; ++cx) {
            const double x0 = cx / 16.0, x1 = (cx + 1) / 16.0, y0 = cy / 9.0, y1 = (cy + 1) / 9.0;
            const double ref = Brightness(reference, x0, y0, x1, y1);
            if (ref > 20.0) ratios.push_back(Brightness(shot, x0, y0, x1, y1) / ref);
        }
    return ratios;
}

}  // namespace

TEST(TutorialWindow, ANewGameFollowsEveryStepThroughTheScreensAndRecordsThem) {
    const fs::path dir = fs::temp_directory_path() / ("tidewatch-tutorial-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto shot = [&](const std::string& name) { return (dir / (name + ".png")).string(); };
    const std::string message = "Overlay/TutorialWindow/Message";
    // Each step: its message is up once its intro is over (touches pass from then on).
    auto step = [&](const std::string& name) {
        // The shot is of the next frame drawn: the wait after it keeps the next action
        // out of that frame.
        return json::array({{{"waitUI", message}, {"timeout", 30}},
                            {{"wait", 1.0}},
                            {{"screenshot", shot(name)}},
                            {{"wait", 0.3}}});
    };
    auto winByCheat = [&] {
        return json::array({{{"press", "Overlay/DebugWindow/Cheat"}},
                            {{"wait", 0.5}},
                            {{"press", "Overlay/DebugWindow/CheatPanel/Panel/Win"}},
                            {{"waitUI", "Battle/WinWindow"}, {"timeout", 30}},
                            {{"wait", 1.5}},
                            {{"press", "Battle/WinWindow/Panel/Home"}},
                            {{"waitUI", "Home/MapWindow"}, {"timeout", 60}}});
    };
    const std::string islands = "Home/MapWindow/CampaignScroll/Content/Campaign0/Islands/";
    json script = json::array();
    auto add = [&](const json& commands) {
        for (const json& c : commands) script.push_back(c);
    };
    // The map, first bare (the step waits half a second), then with its first step.
    add({{{"waitUI", "Home/MapWindow"}, {"timeout", 60}}, {{"screenshot", shot("0-map")}}});
    add(step("1-map-island"));
    add({{{"press", islands + "IslandButton-c1-island-01"}},
         {{"waitUI", "Battle/DeployWindow"}, {"timeout", 60}}});
    add(step("2-deploy"));
    add({{{"press", "Battle/DeployWindow/Deploy"}},
         {{"waitUI", "Battle/BattleWindow"}, {"timeout", 60}},
         {{"screenshot", shot("3-battle")}}});
    add(step("3-slide"));
    add({{{"drag", {{150, 220}, {490, 220}}}, {"seconds", 0.6}}});
    // A step that follows an action of a later frame: its intro (the blocker) first, so
    // the wait is not met by the message of the step before.
    const json intro = {{"waitUI", "Overlay/TutorialWindow/RaycastBlocker"}, {"timeout", 30}};
    add(json::array({intro}));
    add(step("4-pinch"));
    add({{{"pinch", {{320, 180}, 260, 110}}, {"seconds", 0.5}}});
    add(json::array({intro}));
    add(step("5-defender"));
    add({{{"select", 0}}});
    add(json::array({intro}));
    add(step("6-area"));
    add({{{"gather", "Area-2-2"}}});
    add(json::array({intro}));
    add(step("7-defense"));
    add({{{"wait", 5.0}}});
    add(winByCheat());
    // The second island, with a look at the settings from the pause window on the way.
    add({{{"wait", 1.5}},
         {{"press", islands + "IslandButton-c1-island-02"}},
         {{"waitUI", "Battle/DeployWindow"}, {"timeout", 60}},
         {{"wait", 1.0}},
         {{"press", "Battle/DeployWindow/Deploy"}},
         {{"waitUI", "Battle/BattleWindow"}, {"timeout", 60}},
         {{"wait", 1.0}},
         {{"press", "Battle/BattleWindow/Pause"}},
         {{"waitUI", "Battle/PauseWindow"}, {"timeout", 10}},
         {{"wait", 0.5}},
         {{"press", "Battle/PauseWindow/Panel/Settings"}},
         {{"waitUI", "Overlay/SettingsWindow"}, {"timeout", 10}},
         {{"wait", 0.5}},
         {{"screenshot", shot("settings")}},
         {{"press", "Overlay/SettingsWindow/Panel/Close"}},
         {{"wait", 0.5}},
         {{"press", "Battle/PauseWindow/Panel/Resume"}},
         {{"wait", 0.5}},
         {{"press", "Overlay/DebugWindow/Cheat"}},
         {{"wait", 0.5}},
         {{"screenshot", shot("cheats")}},
         {{"press", "Overlay/DebugWindow/CheatPanel/Panel/Close"}},
         {{"wait", 0.5}}});
    add(winByCheat());
    // Back home after the second island: the commander cards, tapped where the hole is.
    add(step("8-commander"));
    add({{{"press", "Overlay/TutorialWindow/ModeFull/Hole"}},
         {{"waitUI", "Home/FormationWindow"}, {"timeout", 30}}});
    add(step("9-archer"));
    add({{{"press", "Home/FormationWindow/UpgradeZone/ClassTrack/ClassSelector/Archer"}}});
    add(step("10-upgrade"));
    add({{{"press", "Home/FormationWindow/UpgradeZone/Upgrade"}}, {{"wait", 1.0}}, {{"quit", true}}});
    std::ofstream(dir / "script.json") << script.dump(2);

    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
        std::string(TW_TIDEWATCH_EXE) + " --debug --size 640x360 --seconds 300 --data-dir " +
        (dir / "data").string() + " --flow-script " + (dir / "script.json").string() + " 2>&1";
    apptest::CommandResult run = apptest::RunCommand(cmd);
    ASSERT_EQ(run.exitCode, 0) << run.out.substr(run.out.size() > 6000 ? run.out.size() - 6000 : 0);

    // Every step done, in order, is in the save; the archer lesson was taken.
    std::ifstream in(dir / "data" / "data.sav");
    std::stringstream text;
    text << in.rdbuf();
    const json save = json::parse(text.str(), nullptr, false);
    ASSERT_FALSE(save.is_discarded());
    EXPECT_EQ(save["_map"]["_lastTutorialShow"], 1000) << "FormationTapUpgrade";
    bool archer = false;
    for (const json& team : save["_formation"]["_teams"]) archer |= team["_classID"] == 4000;
    EXPECT_TRUE(archer);

    std::vector<std::string> names = {"0-map",      "1-map-island", "2-deploy",    "3-battle",
                                      "3-slide",    "4-pinch",      "5-defender",  "6-area",
                                      "7-defense",  "8-commander",  "9-archer",    "10-upgrade",
                                      "settings",   "cheats"};
    std::map<std::string, Image> shots;
    for (const std::string& n : names) {
        shots[n] = Load(shot(n));
        ASSERT_EQ(shots[n].w, 640) << n;
    }
    // A full step: everything darkened but the hole over the island, which shows the map
    // as it was; its message comes down from the top.
    {
        std::vector<double> r = CellRatios(shots["1-map-island"], shots["0-map"]);
        ASSERT_GT(r.size(), 60u);
        std::sort(r.begin(), r.end());
        EXPECT_LT(r[r.size() / 2], 0.6) << "the screen is darkened";
        EXPECT_GT(r.back(), 0.85) << "the hole is not";
        EXPECT_GT(Changed(shots["1-map-island"], shots["0-map"], 0.25, 0.17, 0.75, 0.3), 0.3);
        // The cards' row is dark too: touches there go to the pads.
        EXPECT_LT(Brightness(shots["1-map-island"], 0.2, 0.75, 0.5, 0.95),
                  0.6 * Brightness(shots["0-map"], 0.2, 0.75, 0.5, 0.95));
    }
    // A compact step: the battle as bright as before, the hand over the middle, the message.
    {
        const Image& before = shots["3-battle"];
        const Image& slide = shots["3-slide"];
        EXPECT_GT(Brightness(slide, 0.0, 0.6, 0.3, 1.0), 0.85 * Brightness(before, 0.0, 0.6, 0.3, 1.0));
        EXPECT_GT(Changed(slide, before, 0.25, 0.17, 0.75, 0.3), 0.3);
        EXPECT_GT(Changed(slide, before, 0.2, 0.45, 0.8, 0.75), 0.01);
        // The pinch step's hand is another picture, in the middle and pulsing.
        EXPECT_GT(Changed(shots["4-pinch"], slide, 0.3, 0.4, 0.7, 0.8), 0.01);
    }
    // The message text is each step's own: the panel stays, its words change.
    {
        const double textChange = Changed(shots["5-defender"], shots["6-area"], 0.22, 0.17, 0.78, 0.3);
        EXPECT_GT(textChange, 0.03);
        EXPECT_LT(textChange, 0.6);
        EXPECT_GT(Changed(shots["8-commander"], shots["1-map-island"], 0.22, 0.17, 0.78, 0.3), 0.03);
    }
    // The settings over the pause window and the cheat panel over the battle.
    EXPECT_GT(Changed(shots["settings"], shots["cheats"], 0.3, 0.3, 0.7, 0.7), 0.2);

    if (const char* keep = std::getenv("TW_SHOTS_DIR")) {
        fs::create_directories(keep);
        for (const std::string& n : names)
            fs::copy_file(shot(n), fs::path(keep) / (n + ".png"), fs::copy_options::overwrite_existing);
    } else {
        fs::remove_all(dir);
    }
}
