// A battle in progress on two islands, in the real window: the screenshots must show what
// a player reads at a glance — the island in its sea, the raiders in their palette, each
// team in its commander's colour, a boat, fire on a hit house, and the selected team
// ringed. Each island is played twice with the same seed, so the camera is the same: with
// a script (a first frame before the raiders come, then each team selected in turn) and
// with the teams left standing while pictures of the raid are taken every few seconds.
// What is new on the raid's frames is found against the first frame; a team's troops are the pixels that change when
// it is selected (the battle slows to a tenth, so nothing else moves much). Every frame
// steps a fixed 1/30 s (--frame-step), so a run plays the same battle on any machine
// however slowly it draws: on a busy one, steps timed by the clock made a different battle
// each run, and sometimes one whose fires the pictures missed.
#include "RunCommand.h"
#include "ScreenImage.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

using screentest::Image;
using screentest::Load;

Rgb Pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}

using PixelTest = std::function<bool(Rgb)>;

bool Sea(Rgb p) { return p.b > p.r + 60 && p.b > p.g + 15; }
// Deep red cloth, darker and purer than the roofs.
bool RaiderRed(Rgb p) { return p.r >= 90 && p.g * 4 < p.r && p.b * 10 < p.r * 3; }
bool Fire(Rgb p) { return p.r > 220 && p.g > 110 && p.g < 200 && p.b < 100; }
bool Wood(Rgb p) {
    return p.r >= 60 && p.r <= 170 && p.g * 100 >= p.r * 58 && p.g * 100 <= p.r * 76 &&
           p.b * 10 >= p.r * 3 && p.b * 10 <= p.r * 5;
}
// A lit surface of colour c: the same proportions of red, green and blue, any brightness.
PixelTest Tinted(std::array<float, 3> c) {
    const float sum = c[0] + c[1] + c[2];
    return [c, sum](Rgb p) {
        const int s = p.r + p.g + p.b;
        if (s < 150) return false;
        const float q[3] = {float(p.r) / float(s), float(p.g) / float(s), float(p.b) / float(s)};
        for (int i = 0; i < 3; ++i)
            if (std::abs(q[i] - c[size_t(i)] / sum) >= 0.03f) return false;
        return true;
    };
}
// The unlit ring under a selected troop's feet.
bool Changed(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60; }
bool Ring(Rgb p) { return std::abs(p.r - 255) <= 12 && std::abs(p.g - 242) <= 12 && std::abs(p.b - 158) <= 12; }

double Share(const Image& a, const PixelTest& test) {
    long n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) n += test(Pixel(a, x, y));
    return double(n) / double(a.w * a.h);
}

// Pixels of the battle frame that pass the test where the first frame did not, away from
// the pause button in the top right corner; on land only when the colour could be the
// sea's (a blue team).
std::vector<uint8_t> NewPixels(const Image& empty, const Image& battle, const PixelTest& test,
                               bool onLand = false) {
    std::vector<uint8_t> mask(size_t(battle.w * battle.h), 0);
    for (int y = 0; y < battle.h; ++y)
        for (int x = 0; x < battle.w; ++x) {
            if (x > battle.w * 85 / 100 && y < battle.h / 5) continue;
            const Rgb before = Pixel(empty, x, y);
            if ((onLand && Sea(before)) || test(before)) continue;
            mask[size_t(y * battle.w + x)] = test(Pixel(battle, x, y));
        }
    return mask;
}

// Land on the first frame: most of the 21 x 21 pixels around are not sea (a blue team's
// troops are sea-coloured, but a few pixels wide).
std::vector<uint8_t> Land(const Image& first) {
    const int w = first.w, h = first.h, r = 10;
    std::vector<int> sum(size_t((w + 1) * (h + 1)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum[size_t((y + 1) * (w + 1) + x + 1)] = sum[size_t(y * (w + 1) + x + 1)] +
                                                     sum[size_t((y + 1) * (w + 1) + x)] -
                                                     sum[size_t(y * (w + 1) + x)] + Sea(Pixel(first, x, y));
    std::vector<uint8_t> land(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - r), y0 = std::max(0, y - r);
            const int x1 = std::min(w, x + r + 1), y1 = std::min(h, y + r + 1);
            const int sea = sum[size_t(y1 * (w + 1) + x1)] - sum[size_t(y0 * (w + 1) + x1)] -
                            sum[size_t(y1 * (w + 1) + x0)] + sum[size_t(y0 * (w + 1) + x0)];
            land[size_t(y * w + x)] = sea * 2 < (x1 - x0) * (y1 - y0);
        }
    return land;
}

// Pixels of the team's colour before it was selected that its selection changed, on land
// and above the command zone that rises at the bottom.
long TeamPixels(const std::vector<uint8_t>& land, const Image& before, const Image& selected,
                const PixelTest& colour) {
    long n = 0;
    for (int y = 0; y < before.h * 7 / 10; ++y)
        for (int x = 0; x < before.w; ++x) {
            if (x > before.w * 85 / 100 && y < before.h / 5) continue;
            const Rgb p = Pixel(before, x, y), q = Pixel(selected, x, y);
            n += land[size_t(y * before.w + x)] && colour(p) && Changed(p, q);
        }
    return n;
}

long Count(const std::vector<uint8_t>& mask) {
    return std::count(mask.begin(), mask.end(), uint8_t(1));
}

long LargestBlob(std::vector<uint8_t> mask, int w, int h) {
    long best = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!mask[size_t(start)]) continue;
        long n = 0;
        stack.push_back(start);
        mask[size_t(start)] = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++n;
            const int x = i % w, y = i / w;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || !mask[size_t(ny * w + nx)]) continue;
                mask[size_t(ny * w + nx)] = 0;
                stack.push_back(ny * w + nx);
            }
        }
        best = std::max(best, n);
    }
    return best;
}

std::vector<nlohmann::json> Trace(const fs::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);)
        if (auto e = nlohmann::json::parse(line, nullptr, false); !e.is_discarded()) events.push_back(e);
    return events;
}

long CountEvents(const std::vector<nlohmann::json>& events, const std::string& ev) {
    return std::count_if(events.begin(), events.end(), [&](const nlohmann::json& e) { return e["ev"] == ev; });
}

// "CommanderBasic0" -> the colour in config/troops/commander-basic0.json.
std::array<float, 3> CommanderColour(std::string name) {
    std::string file = "commander-";
    for (char c : name.substr(std::string("Commander").size()))
        file += char(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(fs::path(TW_CONTENT_DIR) / "config" / "troops" / (file + ".json"));
    const nlohmann::json stat = nlohmann::json::parse(in, nullptr, false);
    const auto& c = stat["_commanderExtraStat"]["_color"];
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
}

std::string RunBattle(const std::string& island, const fs::path& dir, const std::string& args) {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                            std::string(TW_TIDEWATCH_EXE) + " --battle " + island +
                            " --seed 3 --frame-step 0.0333333 --size 640x360 --data-dir " + (dir / "data").string() + " " +
                            args + " 2>&1";
    apptest::CommandResult run = apptest::RunCommand(cmd);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return run.out;
}

}  // namespace

TEST(BattleLookWindow, TwoIslandsMidBattleShowSeaRaidersTeamColoursABoatAndFire) {
    for (const char* island : {"c1-island-04", "c2-island-02"}) {
        SCOPED_TRACE(island);
        const fs::path dir = fs::temp_directory_path() /
                             ("tidewatch-look-" + std::to_string(::getpid()) + "-" + island);
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto shot = [&](const char* name) { return (dir / name).string(); };

        nlohmann::json script = nlohmann::json::array({
            {{"atReal", 0.2}, {"screenshot", shot("first.png")}},
            {{"atReal", 6.0}, {"screenshot", shot("unselected.png")}},
            {{"atReal", 6.5}, {"select", 0}},
            {{"atReal", 8.0}, {"screenshot", shot("selected-0.png")}},
            {{"atReal", 8.5}, {"select", 0}},  // a selected team's card again lets it go
            {{"atReal", 9.0}, {"select", 1}},
            {{"atReal", 10.5}, {"screenshot", shot("selected-1.png")}},
        });
        std::ofstream(dir / "script.json") << script.dump(2);
        RunBattle(island, dir, "--seconds 22 --script " + (dir / "script.json").string() + " --trace " +
                                   (dir / "script-trace.jsonl").string());
        // The raid with the teams left where they stand, long enough for torches to reach
        // a house; a picture every two seconds, as a fire burns only until its house falls.
        nlohmann::json raid = nlohmann::json::array();
        std::vector<std::string> raidShots;
        for (int t = 14; t <= 58; t += 2) {
            raidShots.push_back(shot(("raid-" + std::to_string(t) + ".png").c_str()));
            raid.push_back({{"atReal", t}, {"screenshot", raidShots.back()}});
        }
        std::ofstream(dir / "raid.json") << raid.dump(2);
        RunBattle(island, dir, "--seconds 60 --script " + (dir / "raid.json").string() + " --trace " +
                                   (dir / "battle-trace.jsonl").string());

        const Image first = Load(dir / "first.png"), unselected = Load(dir / "unselected.png"),
                    selected0 = Load(dir / "selected-0.png"), selected1 = Load(dir / "selected-1.png");
        std::vector<Image> raidImages;
        // The battle may be over before the last pictures (a lost battle ends the run).
        for (const std::string& file : raidShots)
            if (fs::exists(file)) raidImages.push_back(Load(file));
        ASSERT_GE(raidImages.size(), 3u) << "the raid ended before its third picture";
        ASSERT_EQ(first.w, 640);
        ASSERT_EQ(first.h, 360);
        for (const Image* img : {&unselected, &selected0, &selected1}) {
            ASSERT_EQ(img->w, first.w);
            ASSERT_EQ(img->h, first.h);
        }
        for (const Image& img : raidImages) {
            ASSERT_EQ(img.w, first.w);
            ASSERT_EQ(img.h, first.h);
        }
        // The most a picture of the raid shows of something.
        auto most = [&](const std::function<long(const Image&)>& measure) {
            long best = 0;
            for (const Image& img : raidImages) best = std::max(best, measure(img));
            return best;
        };
        const Image& battle = raidImages.back();

        const std::vector<nlohmann::json> events = Trace(dir / "battle-trace.jsonl");
        ASSERT_GE(CountEvents(events, "boat_rammed"), 1) << "no boat reached the island";
        ASSERT_GE(CountEvents(events, "house_hit"), 1) << "no torch reached a house";
        // The island in its sea.
        EXPECT_GT(Share(battle, Sea), 0.3);
        EXPECT_LT(Share(battle, Sea), 0.9);
        // Raiders in their deep red.
        EXPECT_GE(most([&](const Image& img) { return Count(NewPixels(first, img, RaiderRed)); }), 15);
        // A boat: one large patch of planking where the first frame had none.
        EXPECT_GE(most([&](const Image& img) {
                      return LargestBlob(NewPixels(first, img, Wood), img.w, img.h);
                  }),
                  150);
        // Flames on a hit house.
        long mostFire = 0;
        std::string fireByPicture;
        for (size_t i = 0; i < raidImages.size(); ++i) {
            const long fire = Count(NewPixels(first, raidImages[i], Fire));
            mostFire = std::max(mostFire, fire);
            fireByPicture += fs::path(raidShots[i]).filename().string() + ": " + std::to_string(fire) + "  ";
        }
        EXPECT_GE(mostFire, 8) << "fire pixels by picture: " << fireByPicture;

        // Each team in its commander's colour, ringed while selected; nobody was before.
        std::vector<std::string> selectedTeams;
        for (const nlohmann::json& e : Trace(dir / "script-trace.jsonl"))
            if (e["ev"] == "team_selected") selectedTeams.push_back(e["team"]);
        ASSERT_EQ(selectedTeams.size(), 2u);
        EXPECT_NE(selectedTeams[0], selectedTeams[1]);
        const std::vector<uint8_t> land = Land(first);
        const Image* selected[] = {&selected0, &selected1};
        const Image* before[] = {&unselected, &selected0};
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(selectedTeams[i]);
            EXPECT_GE(TeamPixels(land, *before[i], *selected[i], Tinted(CommanderColour(selectedTeams[i]))),
                      25);
            EXPECT_GE(Count(NewPixels(first, *selected[i], Ring)), 40);
        }
        EXPECT_LE(Count(NewPixels(first, unselected, Ring)), 5);
        // A failed look keeps its pictures and traces to be looked at.
        if (!::testing::Test::HasFailure()) fs::remove_all(dir);
        else std::fprintf(stderr, "pictures and traces kept in %s\n", dir.c_str());
    }
}
