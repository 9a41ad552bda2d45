/*
 * Checks term file parsing and the language lookup built on it. The first tests hand text straight
 * to the parser and read back terms and errors; the fixture tests go through Localization, which
 * finds its files under the asset roots. Roots and loaded language are static state, so the
 * fixture swaps the roots for each test and resets Localization before and after it.
 */
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/locale/Localization.h"
#include "engine/locale/TermTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

TEST(TermTable, ReadsTermsCommentsEscapesAndAByteOrderMark) {
    std::vector<SerialError> errors;
    // The byte order mark sits right before the first key and would become part of it if it were
    // not skipped, so finding menu/play proves that it was. In the two-line term the input holds a
    // backslash and an n, which the parser turns into a real line break, while the spaces and
    // carriage return at the end are dropped.
    TermTable t = TermTable::Parse(
        "\xEF\xBB\xBFmenu/play = Play\n"
        "# a comment = not a term\n"
        "\n"
        "   tips/two-lines   =  One\\nTwo  \r\n"
        "tips/path = C:\\\\games = fun\n",
        "terms/en.terms", errors);
    // errors[0] is evaluated only when the expectation fails, so an empty list is not indexed.
    EXPECT_TRUE(errors.empty()) << errors[0].ToString();
    EXPECT_EQ(t.size(), 3u);
    ASSERT_TRUE(t.Find("menu/play"));
    EXPECT_EQ(*t.Find("menu/play"), "Play");
    EXPECT_EQ(*t.Find("tips/two-lines"), "One\nTwo");
    // Only the first "=" separates key and text.
    EXPECT_EQ(*t.Find("tips/path"), "C:\\games = fun");
    EXPECT_EQ(t.Find("#"), nullptr);
}

TEST(TermTable, ReportsEachMalformedLineWithFileAndLineAndKeepsTheRest) {
    struct Case {
        const char* line;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {"no separator here", "expected \"key = text\", found \"no separator here\""},
        {"= orphan text", "expected a key before \"=\""},
        {"Menu/Play = Play", "key \"Menu/Play\": expected lower-case letters"},
        {"menu/two words = x", "found ' '"},
        {"menu/empty =", "key \"menu/empty\": expected a text after \"=\""},
        {"menu/escape = bad \\t escape", "unknown escape \\t"},
        {"menu/trailing = ends with \\", "a backslash at the end"},
        {"menu/good = Twice", "key \"menu/good\" is already defined on line 1"},
    };
    std::string text = "menu/good = Good\n";
    for (const Case& c : cases) text += std::string(c.line) + "\n";
    std::vector<SerialError> errors;
    TermTable t = TermTable::Parse(text, "terms/xx.terms", errors);
    ASSERT_EQ(errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(errors[i].file, "terms/xx.terms");
        EXPECT_EQ(errors[i].path, "line " + std::to_string(i + 2));
        EXPECT_NE(errors[i].message.find(cases[i].expected), std::string::npos)
            << errors[i].message;
    }
    EXPECT_EQ(errors[0].ToString(),
              "terms/xx.terms: line 2: expected \"key = text\", found \"no separator here\"");
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"menu/good"}));
    EXPECT_EQ(*t.Find("menu/good"), "Good");  // the duplicate did not replace the first
}

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoots = Assets::roots();
        Assets::SetRoots({TW_TEST_DATA_DIR});
        // Comes after the change of roots, so that no table read from other roots stays loaded.
        Localization::Reset();
    }
    void TearDown() override {
        Localization::Reset();
        Assets::SetRoots(savedRoots);
    }
    std::vector<std::filesystem::path> savedRoots;
};

TEST_F(LocalizationTest, FirstTranslationLoadsTheCurrentLanguage) {
    EXPECT_EQ(Localization::currentLanguage(), "en");
    EXPECT_EQ(Localization::GetTranslation("menu/play"), "Play");
    EXPECT_EQ(Localization::GetTranslation("menu/two-lines"), "First line\nSecond line");
    Localization::SetLanguage("fr");
    EXPECT_EQ(Localization::GetTranslation("menu/play"), "Jouer");
    // A language change replaces the table: the two English terms found above are gone and one
    // French term is left.
    EXPECT_EQ(Localization::terms().size(), 1u);
}

TEST_F(LocalizationTest, MissingTermGivesNoneAndIsReportedOncePerLanguage) {
    LogCapture log;
    EXPECT_EQ(Localization::GetTranslation("menu/quit"), std::nullopt);
    EXPECT_EQ(Localization::GetTranslation("menu/quit"), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missing term menu/quit in language en"));
    EXPECT_EQ(Localization::missingTerms().count("menu/quit"), 1u);
    // Keys are exact: the game lower-cases its keys before asking.
    EXPECT_EQ(Localization::GetTranslation("Menu/Play"), std::nullopt);
    Localization::SetLanguage("fr");
    // There is no fall-back to English, which does have this term.
    EXPECT_EQ(Localization::GetTranslation("menu/two-lines"), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missing term menu/two-lines in language fr"));
}

TEST_F(LocalizationTest, MissingOrBrokenFilesAreLoggedWithFileAndLine) {
    {
        LogCapture log;
        Localization::SetLanguage("de");
        EXPECT_FALSE(Localization::LoadCurrentLanguage());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "terms/de.terms: file not found"));
        EXPECT_EQ(Localization::GetTranslation("menu/play"), std::nullopt);
    }
    {
        LogCapture log;
        Localization::SetLanguage("broken");
        // Without an explicit load, this lookup is what reads the file and logs the error checked
        // next.
        EXPECT_EQ(Localization::GetTranslation("menu/play"), "Play");  // good lines still serve
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "terms/broken.terms: line 2: expected \"key = text\""));
    }
}

TEST_F(LocalizationTest, RightToLeftTextIsTurnedForDisplayKeepingNumbers) {
    Localization::SetLanguage("he");
    // Reversing the stored "abc 123 de" alone would give "ed 321 cba"; digits must keep their
    // reading order, which makes it "ed 123 cba". Passing false returns the stored text.
    EXPECT_EQ(Localization::GetTranslation("menu/play"), "ed 123 cba");
    EXPECT_EQ(Localization::GetTranslation("menu/two-lines"), "45 ba\n6c");
    EXPECT_EQ(Localization::GetTranslation("menu/play", false), "abc 123 de");
    // Multi-byte code points move whole (shalom).
    EXPECT_EQ(Localization::FixForRTL("\u05E9\u05DC\u05D5\u05DD 42"),
              "42 \u05DD\u05D5\u05DC\u05E9");
    EXPECT_TRUE(Localization::IsRightToLeft("ar-EG"));
    EXPECT_FALSE(Localization::IsRightToLeft("en"));
}

}  // namespace
}  // namespace tw
