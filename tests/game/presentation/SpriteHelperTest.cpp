/*
 * Looks sprites up through SpriteHelper against two small test atlases and checks the names it
 * builds and how it behaves when something is missing. RuntimeSetup has to run first: it takes the
 * atlas names and the islands, and the lookups then answer from what it prepared. Two kinds of
 * miss are kept apart. A valid key without a picture gives null quietly, while a key outside the
 * tables gives null and logs an exception. The helper, the atlases and the asset roots are global,
 * so the fixture puts them back after a test.
 */
#include "presentation/SpriteHelper.h"

#include "config/IslandsOutsideConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Two islands with empty attacker lists and default rewards, since the lookups go by identifier
// alone. In the test atlas the first has both pictures, while the second lacks its "off" one.
IslandsOutsideConfig TwoIslands() {
    IslandsOutsideConfig islands;
    islands.Islands().emplace_back("c1-island-01", "Gull Rock", std::vector<AttackerID>{},
                                   IslandRewardConfig());
    islands.Islands().emplace_back("c1-island-02", "Saltmarsh", std::vector<AttackerID>{},
                                   IslandRewardConfig());
    return islands;
}

// Fills the configuration by reading JSON through the archive. As the function returns a value,
// the check has to be an EXPECT and not an ASSERT.
SpritesConfig SpritesNamed(const std::string& classes, const std::string& maptip) {
    SpritesConfig config;
    tw::Json json = {{"_classes", classes}, {"_maptip", maptip}};
    tw::Archive ar = tw::Archive::Reader(json, "sprites.json");
    ar.Value(config);
    EXPECT_TRUE(ar.ok());
    return config;
}

// Turns null into a readable text, so a case can expect a missing sprite in the same column as a
// name, and a failure prints both.
std::string NameOf(SpriteHelper::SpriteRef sprite) {
    return sprite ? sprite->name : "<none>";
}

class SpriteHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoots = tw::Assets::roots();
        // The roots change before the atlases are released and set up, so the atlas paths below
        // are found in the test data and not in an atlas kept from an earlier test.
        tw::Assets::SetRoots({TW_TEST_DATA_DIR});
        tw::SpriteAtlas::ReleaseAll();
        islands = TwoIslands();
        // This configuration is gone when SetUp returns, so the setup call has to take all it
        // needs from it. The islands are a member and live through the whole test.
        SpritesConfig sprites = SpritesNamed("sprites/classes.json", "sprites/maptip.json");
        tw::LogCapture quiet;
        SpriteHelper::RuntimeSetup(&sprites, &islands);
        // The test atlases lack many of the names, Class-Archer-LV1 for one. Such gaps must not be
        // warned about during setup.
        EXPECT_EQ(quiet.Count(tw::LogLevel::Warning), 0);
    }
    void TearDown() override {
        // Empties the helper before the atlases are released, then the old roots are put back for
        // the tests that follow.
        SpriteHelper::RuntimeSetup(nullptr, nullptr, nullptr);
        tw::SpriteAtlas::ReleaseAll();
        tw::Assets::SetRoots(savedRoots);
    }
    std::vector<std::filesystem::path> savedRoots;
    IslandsOutsideConfig islands;
};

TEST_F(SpriteHelperTest, EveryTableFindsItsSpriteByTheNamingScheme) {
    struct Case {
        const char* what;
        // The lookup is stored as a function so that it runs inside the loop, under the trace and
        // the log capture of its own case.
        std::function<SpriteHelper::SpriteRef()> lookup;
        const char* expected;
    };
    const Case cases[] = {
        {"portrait", [] { return SpriteHelper::GetCommander(CommanderID::CommanderBasic0); },
         "CommanderBasic0"},
        {"flag", [] { return SpriteHelper::GetCommanderFlag(CommanderID::Commander12); },
         "Commander12-Flag"},
        {"mini flag", [] { return SpriteHelper::GetCommanderFlagMini(CommanderID::Commander0); },
         "Commander0-FlagMini"},
        {"nano flag", [] { return SpriteHelper::GetCommanderFlagNano(CommanderID::Commander0); },
         "Commander0-FlagNano"},
        {"class level 0", [] { return SpriteHelper::GetDefenderIcon(DefenderID::Archer, 0); },
         "Class-Archer-LV0"},
        {"class level 3", [] { return SpriteHelper::GetDefenderIcon(DefenderID::Archer, 3); },
         "Class-Archer-LV3"},
        {"skill", [] { return SpriteHelper::GetSkillIcon(DefenderID::Pike, 2); }, "Skill-Pike-LV2"},
        {"item", [] { return SpriteHelper::GetItemIcon(ItemID::Warhammer, 1); },
         "Item-Warhammer-LV1"},
        {"last item, last level", [] { return SpriteHelper::GetItemIcon(ItemID::LuckyGem, 3); },
         "Item-LuckyGem-LV3"},
        {"attacker", [] { return SpriteHelper::GetAttacker(AttackerID::DualWielder); },
         "AttackerDualWielder"},
        // The atlas has "Attacker-Militia", but attacker icons take no separator.
        {"attacker name without separator",
         [] { return SpriteHelper::GetAttacker(AttackerID::Militia); }, "<none>"},
        {"unknown attacker", [] { return SpriteHelper::AttackerUnknown(); }, "Attacker-Unknown"},
        {"missing from the atlas",
         [] { return SpriteHelper::GetDefenderIcon(DefenderID::Archer, 1); }, "<none>"},
        {"island on", [] { return SpriteHelper::GetIsland("c1-island-01", true); },
         "Map-c1-island-01-on"},
        {"island off", [] { return SpriteHelper::GetIsland("c1-island-01", false); },
         "Map-c1-island-01-off"},
        {"island without an off picture",
         [] { return SpriteHelper::GetIsland("c1-island-02", false); }, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::LogCapture log;
        EXPECT_EQ(NameOf(c.lookup()), c.expected);
        EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);  // an empty entry is not a failure
    }
    // Sprites come from their own atlas: island pictures from the map atlas.
    EXPECT_EQ(SpriteHelper::GetIsland("c1-island-01", true)->atlas->name(),
              SpriteHelper::GetIsland("c1-island-02", true)->atlas->name());
    // The pointers are compared here, so a portrait and an island picture must come from two
    // separate atlas objects.
    EXPECT_NE(SpriteHelper::GetIsland("c1-island-01", true)->atlas,
              SpriteHelper::GetCommander(CommanderID::CommanderBasic0)->atlas);
}

TEST_F(SpriteHelperTest, LookupsOutsideTheirTablesLogAnExceptionAndGiveNone) {
    // `reason` is a part of the expected message, which may have more text around it.
    struct Case {
        const char* what;
        std::function<SpriteHelper::SpriteRef()> lookup;
        const char* reason;
    };
    // Levels run from 0 to 3 inclusive, so 4 and -1 are the nearest values outside on either side.
    // The casts make identifiers that the enumerations do not declare, which the helper must
    // refuse rather than use as a position in a table.
    const Case cases[] = {
        {"class level above the maximum",
         [] { return SpriteHelper::GetDefenderIcon(DefenderID::Archer, 4); },
         "class level 4 of Archer is outside 0..3"},
        {"negative skill level", [] { return SpriteHelper::GetSkillIcon(DefenderID::Pike, -1); },
         "skill level -1 of Pike is outside 0..3"},
        {"item level above the maximum", [] { return SpriteHelper::GetItemIcon(ItemID::Bomb, 4); },
         "item level 4 of Bomb"},
        {"no identifier", [] { return SpriteHelper::GetItemIcon(EnumNone<ItemID>(), 0); },
         "ItemID -1 has no sprite entry"},
        {"undeclared commander",
         [] { return SpriteHelper::GetCommander(static_cast<CommanderID>(501)); },
         "CommanderID 501 has no sprite entry"},
        {"undeclared attacker",
         [] { return SpriteHelper::GetAttacker(static_cast<AttackerID>(0)); }, "AttackerID 0"},
        {"island not configured", [] { return SpriteHelper::GetIsland("c9-island-99", true); },
         "island \"c9-island-99\" is not in the islands-outside configuration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::LogCapture log;
        // The exception does not reach the caller: it gets null, and the log gets exactly one
        // error.
        EXPECT_EQ(c.lookup(), nullptr);
        // Fatal, because the line after it reads the first entry of the log, which an empty log
        // does not have.
        ASSERT_EQ(log.Count(tw::LogLevel::Error), 1);
        const std::string& message = log.Entries().front().message;
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        EXPECT_EQ(message.rfind("Exception ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST_F(SpriteHelperTest, MissingAtlasWarnsAndLeavesItsTablesEmpty) {
    SpritesConfig sprites = SpritesNamed("sprites/no-such-atlas.json", "sprites/maptip.json");
    tw::LogCapture log;
    // A second setup on top of the one in SetUp. It must replace the earlier tables, not add to
    // them.
    SpriteHelper::RuntimeSetup(&sprites, &islands);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning, "sprites/no-such-atlas.json"));
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    // Drops the warning from the setup, so the count at the end is about the lookups alone.
    log.Clear();
    // The tables keep their shape: in-range lookups give none without an error.
    EXPECT_EQ(SpriteHelper::GetDefenderIcon(DefenderID::Archer, 0), nullptr);
    EXPECT_EQ(SpriteHelper::GetCommander(CommanderID::Commander12), nullptr);
    EXPECT_EQ(SpriteHelper::AttackerUnknown(), nullptr);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    // The other atlas still serves.
    EXPECT_EQ(NameOf(SpriteHelper::GetIsland("c1-island-01", true)), "Map-c1-island-01-on");
}

}  // namespace
