// The formation screen and the shop reached from the campaign map in a real window under
// Xvfb, through the taps a player makes (a flow script): the selected team on the home
// stage, the archer class for a militia team and its next level, an item, then a chest
// bought and opened in the shop. Each part is one run of the game from the save the run
// before it left, so the save on disk is checked after every change.
#include "ScreenImage.h"
#include "RunCommand.h"

#include "progress/save/LumoSave.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Shot = screentest::Image;
using screentest::Changed;
constexpr auto LoadShot = screentest::Load;

// Share of pixels in the box that pass the colour test.
template <typename Test>
double Share(const Shot& a, double x0, double y0, double x1, double y1, Test test) {
    int hits = 0, total = 0;
    for (int y = int(y0 * a.h); y < int(y1 * a.h); ++y)
        for (int x = int(x0 * a.w); x < int(x1 * a.w); ++x) {
            hits += test(a.at(x, y)) ? 1 : 0;
            ++total;
        }
    return total ? double(hits) / total : 0.0;
}

class FormationFlowWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TW_BUILD_DIR) / "screenshots" / "formation-flow";
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }

    // A player past the tutorial, with coins, gems and a bomb in the wallet.
    void WriteStartSave() {
        // A first start writes the new game's save; the wallet is then filled in it.
        apptest::CommandResult first = apptest::RunCommand(
            "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + std::string(TW_TIDEWATCH_EXE) +
            " --headless --seconds 1 --data-dir " + (dir / "data").string() + " 2>&1");
        ASSERT_EQ(first.exitCode, 0) << first.out;
        json save = Saved();
        ASSERT_FALSE(save.is_null());
        save["_inventory"]["_currency"] = {{"m_keys", {1000, 2000}}, {"m_values", {500, 100}}};
        save["_inventory"]["_items"] = {3};        // Bomb
        save["_map"]["_lastTutorialShow"] = 1000;  // the last step, FormationTapUpgrade
        const std::string line = save.dump();
        std::ofstream(dir / "data" / "data.sav") << line;
        std::ofstream(dir / "data" / "hashcode.sav")
            << Orvel::LumoSave::LumoSave::GetHashCodeString(line);
    }

    json Saved() const {
        std::ifstream in(dir / "data" / "data.sav");
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str(), nullptr, false);
    }
    static int Currency(const json& save, int key) {
        const json& c = save["_inventory"]["_currency"];
        for (size_t i = 0; i < c["m_keys"].size(); ++i)
            if (c["m_keys"][i] == key) return c["m_values"][i].get<int>();
        return -1;
    }
    static int ChestsOpened(const json& save, int key) {
        const json& c = save["_inventory"]["_chestsOpened"];
        for (size_t i = 0; i < c["m_keys"].size(); ++i)
            if (c["m_keys"][i] == key) return c["m_values"][i].get<int>();
        return -1;
    }

    std::string ShotPath(const std::string& name) const { return (dir / name).string(); }

    // Plays the commands from the start of the game in a window of the Xvfb display.
    apptest::CommandResult Play(const std::string& name, json commands) {
        commands.push_back({{"quit", true}});
        const fs::path script = dir / (name + ".json");
        std::ofstream(script) << commands.dump(2);
        return apptest::RunCommand(
            "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
            "ASAN_OPTIONS=detect_leaks=0 " +
            std::string(TW_TIDEWATCH_EXE) + " --size 640x360 --seconds 240 --data-dir " +
            (dir / "data").string() + " --flow-script " + script.string() + " 2>&1");
    }

    // From the map to the formation screen by its upgrade button, as a player goes.
    json ToFormation() const {
        return json::array({
            {{"waitUI", "Home/MapWindow"}, {"timeout", 60}},
            {{"wait", 1.0}},
            {{"screenshot", ShotPath("map.png")}},
            {{"press", "Home/MapWindow/Upgrade"}},
            {{"waitUI", "Home/FormationWindow"}, {"timeout", 30}},
            {{"wait", 2.0}},  // the slider settles, the stage loads its models
        });
    }

    fs::path dir;
};

}  // namespace

TEST_F(FormationFlowWindowTest, FromTheMapTheStageClassLevelItemAndAChestAreShownAndSaved) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    WriteStartSave();
    if (HasFatalFailure()) return;

    // The stage shows the centred team; a tap on the other card puts its team there.
    json formation = ToFormation();
    for (const json& c : json::array({
             {{"screenshot", ShotPath("1-team0.png")}},
             {{"tapScreen", {235, 300}}},
             {{"wait", 2.0}},
             {{"screenshot", ShotPath("2-team1.png")}},
             {{"tapScreen", {45, 300}}},
             {{"wait", 2.0}},
             {{"screenshot", ShotPath("3-militia.png")}},
             {{"press", "Home/FormationWindow/UpgradeZone/ClassTrack/ClassSelector/Archer"}},
             {{"wait", 0.5}},
             {{"press", "Home/FormationWindow/UpgradeZone/Upgrade"}},
             {{"wait", 2.0}},
             {{"screenshot", ShotPath("4-archer.png")}},
         }))
        formation.push_back(c);
    apptest::CommandResult run = Play("archer", formation);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    json save = Saved();
    const json& team = save["_formation"]["_teams"][0];
    EXPECT_EQ(team["_classID"], 4000) << "Archer";
    EXPECT_EQ(team["_classLevel"], 1);
    EXPECT_EQ(Currency(save, 1000), 494);

    // The next class level, then the bomb of the wallet equipped; back to the map.
    formation = ToFormation();
    for (const json& c : json::array({
             {{"screenshot", ShotPath("5-archer-again.png")}},
             {{"press", "Home/FormationWindow/UpgradeZone/ClassTrack/NextLevel"}},
             {{"wait", 0.5}},
             {{"press", "Home/FormationWindow/UpgradeZone/Upgrade"}},
             {{"wait", 2.0}},
             {{"screenshot", ShotPath("6-archer-level2.png")}},
             // The item choice is a copy of a hidden sample of the same name: tapped where it
             // shows.
             {{"tapScreen", {538, 286}}},
             {{"wait", 0.5}},
             {{"press", "Home/FormationWindow/UpgradeZone/Upgrade"}},
             {{"wait", 2.0}},
             {{"screenshot", ShotPath("7-archer-item.png")}},
             {{"press", "Home/FormationWindow/Close"}},
             {{"waitUI", "Home/MapWindow"}, {"timeout", 30}},
             {{"wait", 1.0}},
             {{"screenshot", ShotPath("8-map-again.png")}},
         }))
        formation.push_back(c);
    run = Play("level-item", formation);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    save = Saved();
    const json& levelled = save["_formation"]["_teams"][0];
    EXPECT_EQ(levelled["_classID"], 4000);
    EXPECT_EQ(levelled["_classLevel"], 2);
    EXPECT_EQ(levelled["_itemID"], 3) << "Bomb";
    const int coinsLeft = Currency(save, 1000);
    EXPECT_LT(coinsLeft, 494);

    // The shop from the map: the gem chest bought and opened.
    const json shop = json::array({
        {{"waitUI", "Home/MapWindow"}, {"timeout", 60}},
        {{"wait", 1.0}},
        {{"press", "Home/MapWindow/Shop"}},
        {{"waitUI", "Home/ShopWindow"}, {"timeout", 30}},
        {{"wait", 1.5}},
        {{"screenshot", ShotPath("9-shop.png")}},
        {{"press", "Home/ShopWindow/ChestPane/ChestGem/Open"}},
        {{"wait", 1.0}},
        {{"press", "Home/ShopWindow/ChestPane/ChestGem/Open"}},
        {{"wait", 2.0}},
        {{"screenshot", ShotPath("10-chest-opened.png")}},
    });
    run = Play("shop", shop);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    save = Saved();
    EXPECT_EQ(ChestsOpened(save, 1000), 1) << "the gem chest";
    EXPECT_EQ(save["_inventory"]["_chests"]["m_values"][0], 0) << "bought and opened";
    // 100 gems less the chest's 20, plus what the chest held.
    EXPECT_GT(Currency(save, 2000), 80);
    EXPECT_EQ(Currency(save, 1000), coinsLeft);

    std::map<std::string, Shot> shots;
    for (const char* name :
         {"1-team0", "2-team1", "3-militia", "4-archer", "5-archer-again", "6-archer-level2",
          "7-archer-item", "8-map-again", "9-shop", "10-chest-opened"}) {
        shots[name] = LoadShot(dir / (std::string(name) + ".png"));
        ASSERT_GT(shots[name].w, 0) << name;
    }
    const Shot map = LoadShot(dir / "map.png");
    ASSERT_GT(map.w, 0);
    auto greenish = [](const uint8_t* p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; };
    auto bluish = [](const uint8_t* p) { return p[2] > p[0] + 40 && p[2] > p[1] + 15; };
    // Where the commander stands on the stage, left of the upgrade zone.
    const double cx0 = 0.22, cy0 = 0.45, cx1 = 0.28, cy1 = 0.6;
    // The stage stands behind the formation window, and is gone with it.
    EXPECT_GT(Changed(map, shots["1-team0"], 0.0, 0.15, 0.55, 0.65), 0.5);
    EXPECT_GT(Changed(shots["7-archer-item"], shots["8-map-again"], 0.0, 0.15, 0.55, 0.65), 0.5);
    // Each team's commander in its own colour: green for the first, blue for the second.
    EXPECT_GT(Share(shots["1-team0"], cx0, cy0, cx1, cy1, greenish), 0.15);
    EXPECT_LT(Share(shots["1-team0"], cx0, cy0, cx1, cy1, bluish), 0.02);
    EXPECT_GT(Share(shots["2-team1"], cx0, cy0, cx1, cy1, bluish), 0.15);
    EXPECT_LT(Share(shots["2-team1"], cx0, cy0, cx1, cy1, greenish), 0.02);
    EXPECT_GT(Share(shots["3-militia"], cx0, cy0, cx1, cy1, greenish), 0.15);
    // The defender beside the commander wears the same colours.
    const double dx0 = 0.36, dy0 = 0.47, dx1 = 0.4, dy1 = 0.58;
    EXPECT_GT(Share(shots["1-team0"], dx0, dy0, dx1, dy1, greenish), 0.15);
    EXPECT_GT(Share(shots["2-team1"], dx0, dy0, dx1, dy1, bluish), 0.15);
    // The archer class: its icon on the class track, an archer for the militiaman.
    const double ax0 = 0.35, ay0 = 0.42, ax1 = 0.42, ay1 = 0.65;
    EXPECT_GT(Changed(shots["3-militia"], shots["4-archer"], 0.58, 0.34, 0.99, 0.5), 0.1);
    EXPECT_GT(Changed(shots["3-militia"], shots["4-archer"], ax0, ay0, ax1, ay1), 0.05);
    // The next start shows the saved archer, not the militiaman.
    EXPECT_GT(Changed(shots["3-militia"], shots["5-archer-again"], ax0, ay0, ax1, ay1), 0.05);
    // The equipped bomb on the item track; the chest's result over the shop.
    EXPECT_GT(Changed(shots["6-archer-level2"], shots["7-archer-item"], 0.58, 0.71, 0.99, 0.87),
              0.1);
    EXPECT_GT(Changed(shots["9-shop"], shots["10-chest-opened"], 0.3, 0.3, 0.7, 0.7), 0.15);
}
