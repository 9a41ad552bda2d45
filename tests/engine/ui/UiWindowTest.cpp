// The UI in a real window: runs `tidewatch --demo ui` (offscreen GL), then checks the
// screenshot's pixels at the places the demo reports, and that its scripted tap on the
// Play button arrived as a click (printed, and visible as the bar filled up).
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

struct Rgb {
    int r, g, b;
};

TEST(UiWindow, PanelRendersAndScriptedClickArrives) {
    namespace fs = std::filesystem;
    fs::path shot =
        fs::temp_directory_path() / ("tw_ui_demo_" + std::to_string(::getpid()) + ".png");
    fs::remove(shot);
    // A real GL context leaves driver allocations LeakSanitizer cannot attribute.
    std::string cmd =
        std::string(
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
        TW_TIDEWATCH_EXE + " --demo ui --seconds 2 --screenshot " + shot.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf;
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    int status = pclose(p);
    ASSERT_EQ(status, 0) << out;

    std::map<std::string, std::pair<int, int>> probes;
    std::array<int, 4> title{};
    bool clicked = false;
    std::string sound;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream ls(line);
        std::string word, name;
        ls >> word;
        if (word == "probe") {
            int x, y;
            ls >> name >> x >> y;
            probes[name] = {x, y};
        } else if (word == "region") {
            ls >> name >> title[0] >> title[1] >> title[2] >> title[3];
        } else if (word == "clicked") {
            clicked = true;
        } else if (word == "sound") {
            ls >> sound;
        }
    }
    EXPECT_TRUE(clicked) << out;
    EXPECT_EQ(sound, "audio/sfx/tap.ogg") << out;

    auto img = tw::Texture::LoadFromFile(shot);
    ASSERT_TRUE(img) << out;
    ASSERT_EQ(img->width(), 1280);
    ASSERT_EQ(img->height(), 720);
    auto at = [&](int x, int y) {
        const auto& px = img->pixels();
        size_t o = (size_t(y) * size_t(img->width()) + size_t(x)) * 4;
        return Rgb{px[o], px[o + 1], px[o + 2]};
    };
    auto expectNear = [&](const char* name, Rgb want, int tolerance) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(probes.count(name)) << out;
        auto [x, y] = probes[name];
        Rgb got = at(x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
    };
    // Colours of the sprites' SVG sources.
    expectNear("panel", {0x27, 0x39, 0x4d}, 12);
    expectNear("bar_fill", {0x3f, 0xbf, 0x4f}, 20);
    // Half filled at the start; the click filled the rest (else this is the dark back).
    expectNear("bar_tail", {0x3f, 0xbf, 0x4f}, 20);
    expectNear("button", {0xe0, 0xa4, 0x31}, 20);
    // The coin icon inside the text line is gold.
    ASSERT_TRUE(probes.count("coin")) << out;
    Rgb coin = at(probes["coin"].first, probes["coin"].second);
    EXPECT_GT(coin.r, 180);
    EXPECT_GT(coin.g, 120);
    EXPECT_LT(coin.b, 90);
    // The title's glyphs: light pixels on the dark panel.
    int light = 0;
    for (int y = title[1]; y < title[3]; ++y)
        for (int x = title[0]; x < title[2]; ++x) {
            Rgb c = at(x, y);
            if (c.r > 200 && c.g > 190) ++light;
        }
    EXPECT_GT(light, 500) << "title region " << title[0] << "," << title[1] << " " << title[2]
                          << "," << title[3];
    fs::remove(shot);
}

}  // namespace
