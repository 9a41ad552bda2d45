// What the build made from content/: the sprite atlas lists every sprite inside its
// picture with the right size and slices, music and sounds are OGG, and the tools are
// deterministic and name the file and line of a bad source.
#include "RunCommand.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks built content from two sides: finished files under the generated directory are read and
// inspected, and the Python tools are run again as child processes. The atlas is examined first as
// raw JSON against decoded pixels, then through the engine's own loader, so a format the two sides
// disagree on shows up. The tool tests write into the temp directory under names carrying the
// process id and delete what they wrote at the end. The build must have run before these tests,
// since they read its output and do not create it.
const fs::path kGenerated = TW_GENERATED_DIR;
const fs::path kTools = fs::path(TW_CONTENT_DIR) / ".." / "tools";

// Binary mode keeps the bytes exact for the OGG and MIDI checks. A file that cannot be opened
// gives an empty string, not an error, which a size check such as the one on the OGG files then
// catches.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SpriteAtlas, ListsTheStarterSpritesInsideThePicture) {
    fs::path jsonPath = kGenerated / "sprites" / "ui.json";
    ASSERT_TRUE(fs::exists(jsonPath)) << jsonPath;
    auto json = nlohmann::json::parse(ReadFile(jsonPath));
    EXPECT_EQ(json["image"], "ui.png");
    auto texture = tw::Texture::LoadFromFile(kGenerated / "sprites" / "ui.png");
    // Fatal, because the size, bounds and pixel checks below all dereference the texture.
    ASSERT_TRUE(texture);
    EXPECT_EQ(json["width"], texture->width());
    EXPECT_EQ(json["height"], texture->height());

    struct Expected {
        const char* name;
        int w, h;
        std::array<int, 4> border;  // left, bottom, right, top
    };
    const Expected expected[] = {
        {"panel", 64, 64, {20, 20, 20, 20}},
        {"button", 96, 48, {16, 16, 16, 16}},
        {"button_pressed", 96, 48, {16, 16, 16, 16}},
        {"button_disabled", 96, 48, {16, 16, 16, 16}},
        {"bar_back", 64, 24, {10, 10, 10, 10}},
        {"bar_fill", 64, 24, {10, 10, 10, 10}},
        {"coin", 64, 64, {0, 0, 0, 0}},
        {"gem", 64, 64, {0, 0, 0, 0}},
        {"icon_sword", 64, 64, {0, 0, 0, 0}},
        {"icon_shield", 64, 64, {0, 0, 0, 0}},
        {"icon_bow", 64, 64, {0, 0, 0, 0}},
        {"icon_star", 64, 64, {0, 0, 0, 0}},
        {"icon_close", 64, 64, {0, 0, 0, 0}},
        {"icon_pause", 64, 64, {0, 0, 0, 0}},
    };
    const auto& sprites = json["sprites"];
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // Must stay fatal and come before the lookup: sprites is a const reference, and operator[]
        // on const JSON may not be given a missing key.
        ASSERT_TRUE(sprites.contains(e.name));
        const auto& s = sprites[e.name];
        EXPECT_EQ(s["w"], e.w);
        EXPECT_EQ(s["h"], e.h);
        EXPECT_EQ(s["border"].get<std::vector<int>>(),
                  std::vector<int>(e.border.begin(), e.border.end()));
    }
    // Every rectangle lies inside the picture and none overlaps another.
    std::vector<std::array<int, 4>> rects;
    // Walks the whole atlas, so sprites absent from the table above still get the bounds and
    // overlap checks.
    for (auto it = sprites.begin(); it != sprites.end(); ++it) {
        int x = it.value()["x"], y = it.value()["y"], w = it.value()["w"], h = it.value()["h"];
        EXPECT_GE(x, 0) << it.key();
        EXPECT_GE(y, 0) << it.key();
        EXPECT_LE(x + w, texture->width()) << it.key();
        EXPECT_LE(y + h, texture->height()) << it.key();
        // Two rectangles overlap when their spans cross on both axes. The comparisons are strict,
        // so neighbours may touch: with x=0, w=64 beside x=64, the test 64 < 0 + 64 is false.
        for (auto& r : rects)
            EXPECT_FALSE(x < r[0] + r[2] && r[0] < x + w && y < r[1] + r[3] && r[1] < y + h)
                << it.key();
        // Added after the comparison, so a sprite is never tested against itself and each pair is
        // tested once.
        rects.push_back({x, y, w, h});
    }

    // The pixels are the sprite's: the coin is opaque gold in the middle, clear in the corner.
    auto pixel = [&](int x, int y) {
        const auto& px = texture->pixels();
        // Four bytes per pixel, rows stored one after another. In a picture 256 wide, pixel (2, 1)
        // starts at (1 * 256 + 2) * 4 = 1032. The atlas y serves directly as the row, so both must
        // count from the same edge.
        size_t o = (size_t(y) * size_t(texture->width()) + size_t(x)) * 4;
        return std::array<int, 4>{px[o], px[o + 1], px[o + 2], px[o + 3]};
    };
    // The coin is in the expected table, so the loop above has already proved that its entry
    // exists.
    int cx = sprites["coin"]["x"], cy = sprites["coin"]["y"];
    // Half of the coin's 64 by 64 size, counted from its corner in the atlas.
    auto mid = pixel(cx + 32, cy + 32);
    EXPECT_EQ(mid[3], 255);
    EXPECT_GT(mid[0], 180);  // gold: much red and green, little blue
    EXPECT_GT(mid[1], 120);
    EXPECT_LT(mid[2], 100);
    EXPECT_EQ(pixel(cx, cy)[3], 0);
}

TEST(SpriteAtlas, TheRenderersAtlasLoaderReadsIt) {
    std::vector<tw::SerialError> errors;
    auto atlas = tw::SpriteAtlas::LoadFromFile(kGenerated / "sprites" / "ui.json", &errors);
    ASSERT_TRUE(atlas) << (errors.empty() ? "" : errors[0].ToString());
    const tw::Sprite* panel = atlas->TryGetSprite("panel");
    ASSERT_NE(panel, nullptr);
    // One value fills all four sides, matching the panel's 20, 20, 20, 20 in the table of the
    // previous test.
    EXPECT_EQ(panel->border, glm::vec4(20.f));
    // An unknown name yields null, so callers can probe for a sprite.
    EXPECT_EQ(atlas->TryGetSprite("no_such_sprite"), nullptr);
}

TEST(AudioOutputs, EveryMusicAndSoundSourceBecameAnOgg) {
    for (const char* name :
         {"music/menu", "music/battle", "sfx/tap", "sfx/hit", "sfx/arrow", "sfx/fire"}) {
        SCOPED_TRACE(name);
        std::string data = ReadFile(kGenerated / "audio" / (std::string(name) + ".ogg"));
        ASSERT_GT(data.size(), 1000u);
        // OggS is the marker that opens an Ogg page, so this looks at the content and not just the
        // file extension.
        EXPECT_EQ(data.substr(0, 4), "OggS");
    }
}

TEST(ContentTools, MusicRenderingIsDeterministic) {
    // Per-process names: other builds may run this test at the same time.
    std::string tag = std::to_string(::getpid());
    fs::path out = fs::temp_directory_path() / ("tw_tools_test_menu_" + tag + ".ogg");
    fs::path mid = fs::temp_directory_path() / ("tw_tools_test_menu_" + tag + ".mid");
    auto r = apptest::RunCommandAndErrors("python3 " + (kTools / "make_music.py").string() + " --score " +
                        (fs::path(TW_CONTENT_DIR) / "audio" / "music" / "menu.score").string() +
                        " --out " + out.string() + " --midi-out " + mid.string() +
                        " --soundfont /usr/share/sounds/sf2/FluidR3_GM.sf2");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Byte for byte what the build produced from the same score.
    EXPECT_EQ(ReadFile(out), ReadFile(kGenerated / "audio" / "music" / "menu.ogg"));
    std::string midi = ReadFile(mid);
    // A MIDI header chunk takes 14 bytes: 8 of tag and length, 6 of data. The check is fatal
    // because byte 11 is read below.
    ASSERT_GE(midi.size(), 14u);
    EXPECT_EQ(midi.substr(0, 4), "MThd");
    // Bytes 10 and 11 hold the track count, high byte first, so a small count sits in byte 11.
    EXPECT_EQ(int(uint8_t(midi[11])), 4);  // a tempo track and the score's three tracks
    fs::remove(out);
    fs::remove(mid);
}

TEST(ContentTools, BadSourcesFailNamingTheFault) {
    fs::path data = TW_TEST_DATA_DIR;
    fs::path tmp = fs::temp_directory_path() / ("tw_tools_bad_" + std::to_string(::getpid()));
    // A directory of this process's own, so no JSON left by another run can upset the check that
    // none was written.
    fs::create_directories(tmp);
    auto atlas =
        apptest::RunCommandAndErrors("python3 " + (kTools / "pack_atlas.py").string() + " --png " +
                   (tmp / "tw_bad.png").string() + " --json " + (tmp / "tw_bad.json").string() +
                   " " + (data / "bad_slice.svg").string());
    EXPECT_NE(atlas.exitCode, 0);
    EXPECT_NE(atlas.out.find("bad_slice.svg"), std::string::npos) << atlas.out;
    EXPECT_NE(atlas.out.find("data-slice"), std::string::npos) << atlas.out;
    // A failed run must leave no atlas description behind that could pass for a good one.
    EXPECT_FALSE(fs::exists(tmp / "tw_bad.json"));

    auto music =
        apptest::RunCommandAndErrors("python3 " + (kTools / "make_music.py").string() + " --score " +
                   (data / "bad_note.score").string() + " --out " + (tmp / "tw_bad.ogg").string() +
                   " --soundfont /usr/share/sounds/sf2/FluidR3_GM.sf2");
    EXPECT_NE(music.exitCode, 0);
    EXPECT_NE(music.out.find("bad_note.score:3"), std::string::npos) << music.out;
    EXPECT_NE(music.out.find("H4"), std::string::npos) << music.out;
    fs::remove_all(tmp);
}

}  // namespace
