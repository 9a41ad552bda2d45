// A whole first session in the real window, played through the screens from a new game:
// the map, the first island, the deploy screen with the two starting teams, a battle the
// simple player wins, the win window, home again. The map then shows the first island
// won and the second one open, the save file on disk holds the win, and a second visit
// to the deploy screen empties and fills its slots through the team selector. The
// screenshots of each step are checked for what a player must see.
#include "RunCommand.h"
#include "ScreenImage.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using screentest::ChangedPixels;
using screentest::Image;
using screentest::Load;

// Share of the pixels in a box (window pixels) that are grass green: an island picture
// in colour. A won island is drawn in greys, an island not reached yet too.
double Green(const Image& a, int cx, int cy, int half) {
    int green = 0, total = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            if (x < 0 || y < 0 || x >= a.w || y >= a.h) continue;
            const uint8_t* p = a.at(x, y);
            green += p[1] > p[0] + 12 && p[1] > p[2] + 12;
            ++total;
        }
    return total ? double(green) / total : 0.0;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

TEST(CampaignLoopWindow, ANewGameWinsTheFirstIslandAndTheMapOpensTheSecond) {
    const fs::path dir = fs::temp_directory_path() / ("tidewatch-loop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    auto shot = [&](const char* name) { return (dir / name).string(); };
    const std::string map = "Home/MapWindow";
    const std::string islands = map + "/CampaignScroll/Content/Campaign0/Islands/";
    const std::string deploy = "Battle/DeployWindow";
    const std::string entry = deploy + "/TeamSelector/List/Content/";
    using nlohmann::json;
    // Waits are generous: an instrumented build on a loaded machine draws few frames.
    json script = json::array({
        {{"waitUI", map}, {"timeout", 60}},
        {{"wait", 1.0}},
        {{"screenshot", shot("map-new.png")}},
        {{"press", islands + "IslandButton-c1-island-01"}},
        {{"waitUI", deploy}, {"timeout", 120}},
        {{"wait", 1.0}},
        {{"screenshot", shot("deploy-first.png")}},
        {{"press", deploy + "/Deploy"}},
        {{"waitUI", "Battle/BattleWindow"}, {"timeout", 60}},
        {{"autoplay", true}},
        {{"wait", 3.0}},
        {{"screenshot", shot("battle.png")}},
        {{"waitUI", "Battle/WinWindow"}, {"timeout", 600}},
        {{"wait", 1.5}},
        {{"screenshot", shot("win.png")}},
        {{"press", "Battle/WinWindow/Panel/Home"}},
        {{"waitUI", map}, {"timeout", 120}},
        {{"wait", 1.5}},
        {{"screenshot", shot("map-after.png")}},
        // The second island: the deploy screen offers the two teams again; empty both
        // slots and fill them from the team selector.
        {{"press", islands + "IslandButton-c1-island-02"}},
        {{"waitUI", deploy}, {"timeout", 120}},
        {{"wait", 1.0}},
        {{"press", deploy + "/Slots/Slot0"}},
        {{"waitUI", deploy + "/TeamSelector"}, {"timeout", 20}},
        {{"wait", 0.5}},
        {{"screenshot", shot("selector.png")}},
        {{"press", entry + "ClearEntry"}},
        {{"wait", 0.5}},
        {{"press", deploy + "/Slots/Slot1"}},
        {{"waitUI", deploy + "/TeamSelector"}, {"timeout", 20}},
        {{"wait", 0.5}},
        {{"press", entry + "ClearEntry"}},
        {{"wait", 1.0}},
        {{"screenshot", shot("deploy-empty.png")}},
        {{"press", deploy + "/Slots/Slot0"}},
        {{"waitUI", deploy + "/TeamSelector"}, {"timeout", 20}},
        {{"wait", 0.5}},
        {{"press", entry + "TeamEntry"}},
        {{"wait", 0.5}},
        {{"press", deploy + "/Slots/Slot1"}},
        {{"waitUI", deploy + "/TeamSelector"}, {"timeout", 20}},
        {{"wait", 0.5}},
        {{"press", entry + "TeamEntry"}},
        {{"wait", 1.0}},
        {{"screenshot", shot("deploy-filled.png")}},
        {{"press", deploy + "/Exit"}},
        {{"waitUI", map}, {"timeout", 120}},
        {{"quit", true}},
    });
    std::ofstream(dir / "flow.json") << script.dump(1);
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
        std::string(TW_TIDEWATCH_EXE) + " --seed 5 --seconds 1200 --size 640x360 --data-dir " +
        (dir / "data").string() + " --flow-script " + (dir / "flow.json").string() + " 2>&1";
    apptest::CommandResult run = apptest::RunCommand(cmd);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("RequestEndBattle isWin True"), std::string::npos) << run.out;

    // The save on disk: the first island won once, and its gems paid.
    json save = json::parse(ReadFile(dir / "data" / "data.sav"), nullptr, false);
    ASSERT_FALSE(save.is_discarded()) << ReadFile(dir / "data" / "data.sav");
    const json& played = save["_map"]["_campaigns"][0]["_islands"];
    ASSERT_EQ(played.size(), 1u) << save.dump();
    EXPECT_EQ(played[0]["_id"], "c1-island-01");
    EXPECT_EQ(played[0]["_winCount"], 1);
    EXPECT_EQ(played[0]["_loseCount"], 0);
    EXPECT_TRUE(save["_map"]["_campaigns"][1]["_islands"].empty());
    const json& currency = save["_inventory"]["_currency"];
    for (size_t i = 0; i < currency["m_keys"].size(); ++i)
        if (currency["m_keys"][i] == 2000) {
            EXPECT_GT(currency["m_values"][i], 0) << "the island's gems";
        }

    const Image mapNew = Load(dir / "map-new.png"), firstDeploy = Load(dir / "deploy-first.png"),
                battle = Load(dir / "battle.png"), win = Load(dir / "win.png"),
                mapAfter = Load(dir / "map-after.png"), selector = Load(dir / "selector.png"),
                empty = Load(dir / "deploy-empty.png"), filled = Load(dir / "deploy-filled.png");
    for (const Image* img : {&mapNew, &firstDeploy, &battle, &win, &mapAfter, &selector, &empty, &filled}) {
        ASSERT_EQ(img->w, 640);
        ASSERT_EQ(img->h, 360);
    }
    // The map at 640 x 360 is drawn at half the layout's 1280 x 720: the first island's
    // centre is at (110, 170), the second's at (280, 115), the chart scrolled to its start.
    const int i1x = 110, i1y = 170, i2x = 280, i2y = 115;
    EXPECT_GT(Green(mapNew, i1x, i1y, 22), 0.25) << "the first island is open to play";
    EXPECT_LT(Green(mapNew, i2x, i2y, 22), 0.02) << "the second island is not reached yet";
    EXPECT_LT(Green(mapAfter, i1x, i1y, 22), 0.02) << "the first island is won (drawn in greys)";
    EXPECT_GT(Green(mapAfter, i2x, i2y, 22), 0.25) << "the second island is open now";

    // Both starting teams went into the battle (the deploy screen placed them): each
    // spent one energy.
    const json& teams = save["_formation"]["_teams"];
    ASSERT_EQ(teams.size(), 2u);
    for (const json& t : teams) EXPECT_EQ(t["_energy"], 2) << t.dump();
    // The battle replaced the deploy screen; the win window came up over the battle.
    EXPECT_GT(ChangedPixels(firstDeploy, battle, 0, 0, 640, 360), 0.3);
    EXPECT_GT(ChangedPixels(battle, win, 200, 60, 440, 300), 0.3);
    // The second visit: the selector lists the teams on the right; clearing empties the
    // slots; choosing fills them again.
    EXPECT_GT(ChangedPixels(empty, selector, 450, 40, 630, 320), 0.3);
    // Deploy slots: canvas centres x = 265 + 250 i, the commander card in the upper part.
    auto card = [&](int i) {
        const int x = (265 + 250 * i) / 2;
        return ChangedPixels(empty, filled, x - 25, 135, x + 25, 195);
    };
    EXPECT_GT(card(0), 0.3) << "a commander card in the first slot";
    EXPECT_GT(card(1), 0.3) << "a commander card in the second slot";
    EXPECT_LT(card(2), 0.05) << "the third slot stays empty";
    EXPECT_LT(card(3), 0.05) << "the fourth slot stays empty";
    // The shots stay for a look when something failed.
    if (HasFailure())
        std::cout << "screenshots in " << dir << "\n";
    else
        fs::remove_all(dir);
}
