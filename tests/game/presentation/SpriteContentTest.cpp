// The UI pictures of the real content: every name the screens look up is in the atlases
// the game configuration names, at the size its screen expects, and the pictures differ
// where they name different things (commanders, levels, kinds; an island's map).
#include "presentation/SpriteHelper.h"

#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using SpriteRef = SpriteHelper::SpriteRef;

// The highest levels, themselves included: the loops below run from 0 up to and including these
// values.
constexpr int kMaxClass = Constant::Progress::maxClassLevel;
constexpr int kMaxSkill = Constant::Progress::maxSkillLevel;
constexpr int kMaxItem = Constant::Progress::maxItemLevel;

// RGBA of a sprite's pixel, (x, y) from the sprite's top-left corner.
struct Rgba {
    int r, g, b, a;
};
// Finds the pixel inside the whole atlas texture, which is stored row by row with 4 values per
// pixel. In a texture 512 wide, pixel (3, 2) of a sprite placed at (100, 20) starts at ((20 + 2) *
// 512 + 100 + 3) * 4 = 45468. There is no range check: x and y must stay below the sprite's width
// and height, or the result comes from a neighbour in the atlas.
Rgba PixelOf(SpriteRef s, int x, int y) {
    const tw::Texture& t = *s->texture;
    size_t o = (size_t(s->y + y) * size_t(t.width()) + size_t(s->x + x)) * 4;
    const auto& p = t.pixels();
    return {p[o], p[o + 1], p[o + 2], p[o + 3]};
}

// Share of pixels that differ clearly between two sprites of the same size.
double DifferentShare(SpriteRef a, SpriteRef b) {
    // Sprites of different size count as wholly different. This also keeps the loops inside `b`,
    // since they run over the size of `a`.
    if (a->w != b->w || a->h != b->h) return 1.0;
    int differ = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            Rgba p = PixelOf(a, x, y), q = PixelOf(b, x, y);
            // The differences of the four channels are added up, so a slight change of shade does
            // not count: 12 in each channel gives 48 and is ignored, 13 in each gives 52 and
            // counts.
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) +
                    std::abs(p.a - q.a) > 48)
                ++differ;
        }
    return double(differ) / double(a->w * a->h);
}

// Every pair of the list differs in at least `share` of its pixels.
void ExpectPairwiseDifferent(const std::vector<std::pair<std::string, SpriteRef>>& list,
                             double share) {
    // `j` starts after `i`, so a sprite is never compared with itself and a pair is compared once.
    // Four sprites make six comparisons.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (!list[i].second || !list[j].second) continue;  // reported elsewhere
            EXPECT_GE(DifferentShare(list[i].second, list[j].second), share)
                << list[i].first << " and " << list[j].first << " look alike";
        }
}

// Sets the sprite helper up with the real configuration, so the tests look pictures up just as the
// screens do. The helper and the atlases are global, and both are emptied again after a test.
class SpriteContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::SpriteAtlas::ReleaseAll();
        std::vector<tw::SerialError> errors;
        config = GameConfig::Load(tw::AssetRef("config/game-config.json"), errors);
        ASSERT_TRUE(config);
        ASSERT_TRUE(config->Sprites());
        ASSERT_TRUE(config->IslandsOutside());
        // Without islands the loops over them would pass without having checked anything.
        ASSERT_FALSE(config->IslandsOutside()->Islands().empty());
        // The capture surrounds the setup, and whatever it collects becomes a failure. ADD_FAILURE
        // does not stop the test, so all messages are reported together.
        tw::LogCapture log;
        SpriteHelper::RuntimeSetup(config->Sprites(), config->IslandsOutside());
        for (const tw::LogEntry& e : log.Entries()) ADD_FAILURE() << "logged: " << e.message;
    }
    void TearDown() override {
        // The helper is emptied first and the atlases are released after it, the reverse of the
        // order in SetUp.
        SpriteHelper::RuntimeSetup(nullptr, nullptr, nullptr);
        tw::SpriteAtlas::ReleaseAll();
    }
    std::shared_ptr<GameConfig> config;
};

// Checks one looked-up sprite: its exact name, its size, its atlas and that pixels are loaded. A
// height of 0 means that the height is not checked. An ASSERT in here ends this function alone, so
// the caller goes on to the next name and one run lists all missing pictures.
void ExpectSprite(const std::string& name, SpriteRef s, int w, int h, const std::string& atlas) {
    ASSERT_NE(s, nullptr) << name << " is not in the atlas";
    EXPECT_EQ(s->name, name);
    EXPECT_EQ(s->w, w) << name;
    if (h > 0) {
        EXPECT_EQ(s->h, h) << name;
    }
    ASSERT_NE(s->atlas, nullptr);
    // The atlas is recognised by a part of its name, so "classes" also matches a name with a path
    // or an extension around it.
    EXPECT_NE(s->atlas->name().find(atlas), std::string::npos)
        << name << " comes from atlas " << s->atlas->name();
    ASSERT_TRUE(s->texture);
    EXPECT_FALSE(s->texture->pixels().empty()) << name;
}

TEST_F(SpriteContentTest, EveryLookedUpNameIsInItsAtlasAtItsSize) {
    // Covers all lookups of the test. A lookup that gives the right sprite but logs a warning or
    // an error still fails at the end.
    tw::LogCapture log;
    for (CommanderID id : EnumValues<CommanderID>()) {
        std::string n = tw::EnumName(id);
        ExpectSprite(n, SpriteHelper::GetCommander(id), 128, 128, "classes");
        ExpectSprite(n + "-Flag", SpriteHelper::GetCommanderFlag(id), 96, 128, "classes");
        ExpectSprite(n + "-FlagMini", SpriteHelper::GetCommanderFlagMini(id), 48, 64, "classes");
        ExpectSprite(n + "-FlagNano", SpriteHelper::GetCommanderFlagNano(id), 32, 32, "classes");
    }
    for (DefenderID id : EnumValues<DefenderID>()) {
        std::string n = tw::EnumName(id);
        for (int lv = 0; lv <= kMaxClass; ++lv)
            ExpectSprite("Class-" + n + "-LV" + std::to_string(lv),
                         SpriteHelper::GetDefenderIcon(id, lv), 96, 96, "classes");
        for (int lv = 0; lv <= kMaxSkill; ++lv)
            ExpectSprite("Skill-" + n + "-LV" + std::to_string(lv),
                         SpriteHelper::GetSkillIcon(id, lv), 96, 96, "classes");
    }
    for (ItemID id : EnumValues<ItemID>())
        for (int lv = 0; lv <= kMaxItem; ++lv)
            ExpectSprite("Item-" + std::string(tw::EnumName(id)) + "-LV" + std::to_string(lv),
                         SpriteHelper::GetItemIcon(id, lv), 96, 96, "classes");
    for (AttackerID id : EnumValues<AttackerID>())
        ExpectSprite("Attacker" + std::string(tw::EnumName(id)), SpriteHelper::GetAttacker(id),
                     96, 96, "classes");
    ExpectSprite("Attacker-Unknown", SpriteHelper::AttackerUnknown(), 96, 96, "classes");
    // Island pictures are all 160 wide, but their height follows the number of rows in the
    // island's map, so 0 is passed for it.
    for (const IslandOutsideConfig& island : config->IslandsOutside()->Islands()) {
        ExpectSprite("Map-" + island.ID() + "-on", SpriteHelper::GetIsland(island.ID(), true),
                     160, 0, "maptip");
        ExpectSprite("Map-" + island.ID() + "-off", SpriteHelper::GetIsland(island.ID(), false),
                     160, 0, "maptip");
    }
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 0);
}

TEST_F(SpriteContentTest, PicturesOfDifferentThingsLookDifferent) {
    std::vector<std::pair<std::string, SpriteRef>> portraits, flags, nanos, attackers;
    for (CommanderID id : EnumValues<CommanderID>()) {
        portraits.emplace_back(tw::EnumName(id), SpriteHelper::GetCommander(id));
        flags.emplace_back(tw::EnumName(id), SpriteHelper::GetCommanderFlag(id));
        nanos.emplace_back(tw::EnumName(id), SpriteHelper::GetCommanderFlagNano(id));
    }
    // The share is taken of the whole picture: for a portrait of 128 x 128 = 16384 pixels, 0.10
    // means at least 1639 differing ones; for a nano flag of 32 x 32 = 1024 it means 103.
    ExpectPairwiseDifferent(portraits, 0.10);
    ExpectPairwiseDifferent(flags, 0.10);
    ExpectPairwiseDifferent(nanos, 0.10);
    for (AttackerID id : EnumValues<AttackerID>())
        attackers.emplace_back(tw::EnumName(id), SpriteHelper::GetAttacker(id));
    // The picture for an unknown attacker joins the list, so no real attacker may be mistaken for
    // it.
    attackers.emplace_back("unknown", SpriteHelper::AttackerUnknown());
    ExpectPairwiseDifferent(attackers, 0.05);

    // Each class, skill and item differs from the others at the same level, and each of
    // its levels from its other levels (the rim and pips show the level).
    std::vector<std::pair<std::string, SpriteRef>> classes, skills, items;
    for (DefenderID id : EnumValues<DefenderID>()) {
        // All are compared at level 1, so the mark for the level cannot make two alike pictures
        // count as different.
        classes.emplace_back(tw::EnumName(id), SpriteHelper::GetDefenderIcon(id, 1));
        skills.emplace_back(tw::EnumName(id), SpriteHelper::GetSkillIcon(id, 1));
        std::vector<std::pair<std::string, SpriteRef>> classLevels, skillLevels;
        for (int lv = 0; lv <= kMaxClass; ++lv)
            classLevels.emplace_back(std::string(tw::EnumName(id)) + " class LV" + std::to_string(lv),
                                     SpriteHelper::GetDefenderIcon(id, lv));
        for (int lv = 0; lv <= kMaxSkill; ++lv)
            skillLevels.emplace_back(std::string(tw::EnumName(id)) + " skill LV" + std::to_string(lv),
                                     SpriteHelper::GetSkillIcon(id, lv));
        // Levels of one thing share most of their picture, so the bar is lower: 0.02 of 96 x 96 =
        // 9216 pixels is 185 pixels, against 461 at 0.05.
        ExpectPairwiseDifferent(classLevels, 0.02);
        ExpectPairwiseDifferent(skillLevels, 0.02);
    }
    ExpectPairwiseDifferent(classes, 0.05);
    ExpectPairwiseDifferent(skills, 0.05);
    for (ItemID id : EnumValues<ItemID>()) {
        items.emplace_back(tw::EnumName(id), SpriteHelper::GetItemIcon(id, 1));
        std::vector<std::pair<std::string, SpriteRef>> levels;
        for (int lv = 0; lv <= kMaxItem; ++lv)
            levels.emplace_back(std::string(tw::EnumName(id)) + " LV" + std::to_string(lv),
                                SpriteHelper::GetItemIcon(id, lv));
        ExpectPairwiseDifferent(levels, 0.02);
    }
    ExpectPairwiseDifferent(items, 0.05);
}

// The island pictures are the island seen from above: land where its map has land, open
// water where it has sea; "on" in colour, "off" in greys.
TEST_F(SpriteContentTest, IslandPicturesFollowTheirMapOnInColourOffInGrey) {
    constexpr int kPad = 8;  // margin of the picture around the grid
    for (const IslandOutsideConfig& island : config->IslandsOutside()->Islands()) {
        SCOPED_TRACE(island.ID());
        std::filesystem::path file = std::filesystem::path(TW_CONTENT_DIR) / "islands" /
                                     (island.ID() + ".island.json");
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        nlohmann::json desc = nlohmann::json::parse(in);
        std::vector<std::string> rows = desc.at("map").get<std::vector<std::string>>();
        // Rows may differ in length; the widest one gives the width of the grid.
        size_t cols = 0;
        for (const auto& r : rows) cols = std::max(cols, r.size());
        // A prop's cell is written as column first, then row, the same order in which the pairs
        // are compared below.
        std::vector<std::pair<int, int>> propCells;
        if (desc.contains("props"))
            for (const auto& p : desc["props"])
                propCells.emplace_back(p.at("cell")[0].get<int>(), p.at("cell")[1].get<int>());

        SpriteRef on = SpriteHelper::GetIsland(island.ID(), true);
        SpriteRef off = SpriteHelper::GetIsland(island.ID(), false);
        // Both must exist before they are read, and the equal size lets the same x and y be used
        // for both pictures further down.
        ASSERT_TRUE(on && off);
        ASSERT_EQ(on->w, off->w);
        ASSERT_EQ(on->h, off->h);
        // The grid fills the width between the margins. A picture 160 wide with 18 columns has
        // cells of (160 - 16) / 18 = 8 pixels, and with 12 rows its height should be 16 + 12 * 8 =
        // 112, give or take one for rounding.
        double cell = double(on->w - 2 * kPad) / double(cols);
        EXPECT_NEAR(on->h, 2 * kPad + cell * double(rows.size()), 1.0);
        int land = 0;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < cols; ++c) {
                // Cells past the end of a short row count as sea.
                char ch = c < rows[r].size() ? rows[r][c] : '~';
                // The sample is taken at the middle of the cell, away from its edges: with 8-pixel
                // cells, column 2 is read at x = 8 + 2.5 * 8 = 28.
                int x = int(kPad + (double(c) + 0.5) * cell);
                int y = int(kPad + (double(r) + 0.5) * cell);
                Rgba p = PixelOf(on, x, y);
                if (ch == '~') {
                    bool hasProp = false;
                    for (auto [pc, pr] : propCells)
                        hasProp |= pc == int(c) && pr == int(r);
                    // A prop can stand on a sea cell and be drawn there, so such a cell may be
                    // opaque. Other sea cells must be at most faint, while a land cell must be
                    // fully opaque.
                    if (!hasProp) {
                        EXPECT_LT(p.a, 64) << "sea cell (" << c << "," << r << ") is drawn";
                    }
                } else {
                    ++land;
                    EXPECT_EQ(p.a, 255) << "land cell (" << c << "," << r << ") is not drawn";
                }
            }
        // A map of nothing but sea would pass the loop above without testing a land cell.
        EXPECT_GT(land, 0);
        int coloured = 0, tinted = 0, shapeDiffers = 0;
        for (int y = 0; y < on->h; ++y)
            for (int x = 0; x < on->w; ++x) {
                Rgba p = PixelOf(on, x, y), q = PixelOf(off, x, y);
                if ((p.a > 0) != (q.a > 0)) ++shapeDiffers;
                // The spread between the strongest and the weakest channel tells grey from colour,
                // a pure grey having 0. Up to 8 is tolerated: (120, 124, 128) passes, (120, 124,
                // 129) counts as tinted.
                if (q.a > 0 && std::max({q.r, q.g, q.b}) - std::min({q.r, q.g, q.b}) > 8) ++tinted;
                // Colour needs a spread above 40, and just fully opaque pixels are considered.
                // They must make up more than a quarter of the whole picture, open sea included:
                // over 4480 pixels of 160 x 112.
                if (p.a == 255 && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40)
                    ++coloured;
            }
        EXPECT_EQ(shapeDiffers, 0) << "on and off pictures differ in shape";
        EXPECT_EQ(tinted, 0) << "off picture has coloured pixels";
        EXPECT_GT(coloured, on->w * on->h / 4) << "on picture is not in colour";
    }
}

}  // namespace
