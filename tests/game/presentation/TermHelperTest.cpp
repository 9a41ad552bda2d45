/*
 * Checks that the term keys built in code agree with the English terms shipped with the game, in
 * both directions. The first tests fix the exact text of keys and sprite tags. The fixture tests
 * then point the asset roots at the test data folder or the real content folder and look terms up
 * through TermHelper. EveryGameKey gathers keys from the enums, from the lists that screens
 * publish and from the layout files, and the last test compares them, lower-cased, with the loaded
 * table. Asset roots and localization are global state, so the fixture restores or resets them
 * around a test.
 */
#include "presentation/EmojiHelper.h"
#include "presentation/TermHelper.h"
#include "ui/screens/FormationUpgradeZone.h"
#include "ui/screens/SettingsWindow.h"
#include "ui/screens/ShopChestUI.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/locale/Localization.h"
#include "flow/Constant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The expected keys are spelled out instead of being built, so a changed pattern or identifier
// spelling shows up as a mismatch. Tutorial keys carry a four-digit number before the name, and
// level keys put the level straight after "lv".
TEST(TermHelper, KeysFollowTheirPatternsWithDeclaredNames) {
    using K = TermHelper::Key;
    struct Case {
        std::string built, expected;
    };
    const Case cases[] = {
        {K::CommanderName(CommanderID::Commander0), "commander/Commander0-name"},
        {K::CommanderShortInfo(CommanderID::CommanderBasic2),
         "commander/CommanderBasic2-short-description"},
        {K::CommanderLongInfo(CommanderID::Commander12), "commander/Commander12-long-description"},
        {K::DefenderName(DefenderID::Pike), "class/Pike-name"},
        {K::DefenderLevelInfo(DefenderID::Archer, 2), "class/Archer-lv2-description"},
        {K::DefenderSkillName(DefenderID::Infantry), "class/Infantry-skill-name"},
        {K::DefenderSkillLevelInfo(DefenderID::Infantry, 3),
         "class/Infantry-skill-lv3-description"},
        {K::ItemName(ItemID::RingofCommand), "item/RingofCommand-name"},
        {K::ItemLevelInfo(ItemID::PhilosophersStone, 1), "item/PhilosophersStone-lv1-description"},
        {K::TutorialMessage(TutorialID::MapTapIsland), "tutorial/0100-MapTapIsland-message"},
        {K::TutorialMessage(TutorialID::FormationTapUpgrade),
         "tutorial/1000-FormationTapUpgrade-message"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(EmojiHelper, TagsAreTheTextRenderersInlineSprites) {
    EXPECT_EQ(EmojiHelper::Coin, "<sprite=0>");
    EXPECT_EQ(EmojiHelper::Gem, "<sprite=1>");
}

class TermLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are saved before a test replaces them, so that TearDown can hand the same list
        // back to whatever test runs next.
        savedRoots = tw::Assets::roots();
        tw::Localization::Reset();
    }
    void TearDown() override {
        tw::Localization::Reset();
        tw::Assets::SetRoots(savedRoots);
    }
    std::vector<std::filesystem::path> savedRoots;
};

TEST_F(TermLookupTest, TranslateAsksForTheLowerCasedTerm) {
    // No load call follows: after the reset in SetUp, the first lookup has to find the terms by
    // itself under these roots, so they must be set first.
    tw::Assets::SetRoots({TW_TEST_DATA_DIR});
    tw::LogCapture log;
    EXPECT_EQ(TermHelper::TutorialMessage(TutorialID::MapTapIsland), "Tap the island.");
    EXPECT_EQ(TermHelper::CommanderName(CommanderID::Commander0), "Halvard");
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 0);
    // A missing term gives none and is reported by its lower-cased key.
    EXPECT_EQ(TermHelper::ItemLevelInfo(ItemID::Bomb, 2), std::nullopt);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning, "item/bomb-lv2-description"));
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Every key a screen can build, for every identifier and level.
std::vector<std::string> EveryGameKey() {
    using K = TermHelper::Key;
    std::vector<std::string> keys;
    for (CommanderID id : EnumValues<CommanderID>()) {
        keys.push_back(K::CommanderName(id));
        keys.push_back(K::CommanderShortInfo(id));
        keys.push_back(K::CommanderLongInfo(id));
    }
    for (DefenderID id : EnumValues<DefenderID>()) {
        keys.push_back(K::DefenderName(id));
        keys.push_back(K::DefenderSkillName(id));
        // Both ends are included: with a maximum of 3 a class gives four keys, lv0 to lv3.
        for (int level = 0; level <= Constant::Progress::maxClassLevel; ++level)
            keys.push_back(K::DefenderLevelInfo(id, level));
        for (int level = 0; level <= Constant::Progress::maxSkillLevel; ++level)
            keys.push_back(K::DefenderSkillLevelInfo(id, level));
    }
    for (ItemID id : EnumValues<ItemID>()) {
        keys.push_back(K::ItemName(id));
        for (int level = 0; level <= Constant::Progress::maxItemLevel; ++level)
            keys.push_back(K::ItemLevelInfo(id, level));
    }
    for (TutorialID id : EnumValues<TutorialID>()) keys.push_back(K::TutorialMessage(id));
    // Screens that build texts in code name their keys.
    for (const auto& list :
         {FormationUpgradeZone::TermKeys(), ShopChestUI::TermKeys(), SettingsWindow::TermKeys()})
        keys.insert(keys.end(), list.begin(), list.end());
    // The screens ask for their texts by the term keys their layouts name.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(TW_CONTENT_DIR) / "ui")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // The layouts are searched as plain text, not parsed, so the pair is found when it is
        // written with exactly one space after the colon.
        const std::string marker = "\"term\": \"";
        // The marker is 9 characters long, so a match at 40 puts the start of the key at 49, and
        // the key runs up to the next quote.
        for (size_t at = s.find(marker); at != std::string::npos; at = s.find(marker, at + 1)) {
            const size_t start = at + marker.size();
            keys.push_back(s.substr(start, s.find('"', start) - start));
        }
    }
    return keys;
}

TEST_F(TermLookupTest, EnglishTermsCoverEveryKeyTheGameBuilds) {
    tw::Assets::SetRoots({TW_CONTENT_DIR});
    tw::LogCapture log;
    // This must succeed before the table is used below; the capture is already in place, so errors
    // logged while loading are counted too.
    ASSERT_TRUE(tw::Localization::LoadCurrentLanguage()) << "content/terms/en.terms has faults";
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    const tw::TermTable& terms = tw::Localization::terms();
    std::vector<std::string> keys = EveryGameKey();
    for (const std::string& key : keys)
        EXPECT_TRUE(terms.Contains(Lower(key)))
            << "missing term " << Lower(key) << " (" << key << ")";
    // And nothing in the file that the game could never ask for (a typo'd key).
    for (const std::string& term : terms.keys())
        EXPECT_NE(std::find_if(keys.begin(), keys.end(),
                               [&](const std::string& k) { return Lower(k) == term; }),
                  keys.end())
            << "term " << term << " is never asked for";
    // A term may exist and still be blank, so the keys are looked up once more, in their original
    // case, and the text itself is checked. The ASSERT stops the test before a missing optional is
    // dereferenced.
    for (const std::string& key : keys) {
        std::optional<std::string> text = TermHelper::Translate(key);
        ASSERT_TRUE(text) << key;
        EXPECT_FALSE(text->empty()) << key;
    }
}

}  // namespace
