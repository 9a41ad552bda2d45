/*
 * Drives saving and loading of the progress through real files in the fixture's private folder. A
 * test plants files or leaves them out, lets Progress::Setup load or create the game, changes the
 * model, and runs SettleSaves so that the delayed write is finished before the disk is read. The
 * two files belong together: data.sav holds the JSON text and hashcode.sav the hash of exactly
 * that text, so planted data needs a matching hash unless the mismatch is the point. Log lines are
 * part of what is checked, and where they are counted the capture starts after earlier saves have
 * settled.
 */
#include "ProgressFixture.h"

#include "progress/save/SaveHash.h"

#include <regex>

using Orvel::LumoSave::LumoSave;

namespace {

// A new game as the data file must hold it, byte for byte.
const std::string kNewGameText =
    R"({"_formation":{"_teams":[)"
    R"({"_id":0,"_commanderID":500,"_classID":2000,"_itemID":-1,"_classLevel":0,"_itemLevel":0,)"
    R"("_skillLevel":0,"_energy":3,"_energyRecoverTick":3155378975999999999},)"
    R"({"_id":1,"_commanderID":510,"_classID":2000,"_itemID":-1,"_classLevel":0,"_itemLevel":0,)"
    R"("_skillLevel":0,"_energy":3,"_energyRecoverTick":3155378975999999999}],)"
    R"("_recentPlayTeams":[1,0]},)"
    R"("_inventory":{"_currency":{"m_keys":[1000,2000],"m_values":[0,0]},)"
    R"("_chests":{"m_keys":[1000,2000,3000],"m_values":[0,0,0]},)"
    R"("_chestsOpened":{"m_keys":[1000,2000,3000],"m_values":[0,0,0]},"_items":[]},)"
    R"("_map":{"_campaigns":[{"_islands":[]},{"_islands":[]}],"_encounterAttackers":[],)"
    R"("_lastTutorialShow":-1}})";

class LumoSaveTest : public ProgressFixture {};

}  // namespace

TEST_F(LumoSaveTest, FirstStartCreatesBothFilesAndSavesTheNewGameExactly) {
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "LumoSave: Not found save file! Create new one."));
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Log, "LumoSave: Not found hashcode file! Create new one."));
    EXPECT_EQ(Read("data.sav"), "");  // created empty, filled by the first save
    SettleSaves();
    EXPECT_EQ(Read("data.sav"), kNewGameText);
    const std::string hash = Read("hashcode.sav");
    // The hash is stored as a plain decimal integer without leading zeros: -17 and 0 match, while
    // 007 and -0 do not.
    EXPECT_TRUE(std::regex_match(hash, std::regex("-?[1-9][0-9]*|0"))) << hash;
    EXPECT_EQ(hash, LumoSave::GetHashCodeString(kNewGameText));
    // Saving goes through temporary names, and a finished save must leave neither of them behind.
    EXPECT_FALSE(Has("data.sav.tmp"));
    EXPECT_FALSE(Has("hashcode.sav.tmp"));
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
}

TEST_F(LumoSaveTest, ASavedGameLoadsBackToTheSameText) {
    Write("data.sav", kNewGameText);
    Write("hashcode.sav", LumoSave::GetHashCodeString(kNewGameText));
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Not found"));
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Detect data"));
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_EQ(LumoSave::ToText(*Progress::data()), kNewGameText);
    EXPECT_EQ(LumoSave::lastSaveRequestID(), -1);  // loading alone saves nothing
}

TEST_F(LumoSaveTest, AChangedProgressRoundTripsThroughTheFile) {
    Progress::Setup();
    ProgressData& d = *Progress::data();
    d.inventory().OnEarn(CurrencyID::Gem, 12);
    d.inventory().OnEarn(ItemID::Bomb);
    d.formation().GetTeam(1)->SetClass(DefenderID::Archer);
    // The island name ends in a two-byte UTF-8 character, so the round trip also covers text
    // outside ASCII.
    d.map().OnBattleEnd(1, "isle-\xC3\xA9", true);
    d.map().OnTutorialShowDone(TutorialID::BattleTapArea);
    SettleSaves();
    const std::string saved = Read("data.sav");
    ASSERT_EQ(saved, LumoSave::ToText(d));

    // Dropping the model forces the second Setup to rebuild it from the file; otherwise the
    // comparison below could pass on what was still in memory.
    Progress::Clear();
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_EQ(LumoSave::ToText(*Progress::data()), saved);
    EXPECT_EQ(Progress::data()->inventory()[CurrencyID::Gem], 12);
    EXPECT_TRUE(Progress::data()->map().IsIslandPassed(1, "isle-\xC3\xA9"));
}

TEST_F(LumoSaveTest, AOneCharacterEditIsDetectedAndStartsANewGame) {
    std::string edited = kNewGameText;
    auto at = edited.find("\"_energy\":3");
    ASSERT_NE(at, std::string::npos);
    // The searched text has the digit at index 10, so this turns the first team's stored energy
    // from 3 into 9 and keeps the length the same.
    edited[at + 10] = '9';
    Write("data.sav", edited);
    // The hash still belongs to the unedited text, and this mismatch is what gives the edit away.
    Write("hashcode.sav", LumoSave::GetHashCodeString(kNewGameText));
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log,
                             "Detect data that has been edited from outside. Resetting it."));
    EXPECT_EQ(Progress::data()->formation().teams().size(), 2u);
    // An energy of 3, not 9, shows that the edited data was dropped and not partly loaded.
    EXPECT_EQ(Progress::data()->formation().teams()[0].storedEnergy(), 3);
    SettleSaves();
    EXPECT_EQ(Read("data.sav"), kNewGameText);
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(kNewGameText));
}

// A first start that ends before its first save leaves an empty data file, so this state must not
// be taken for tampering, even though the hash file holds a number that was not made from it.
TEST_F(LumoSaveTest, AnEmptyDataFileIsANewGameWithoutTheResetMessage) {
    Write("data.sav", "");
    Write("hashcode.sav", "12345");
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Detect data"));
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Not found"));
    EXPECT_EQ(Progress::data()->formation().teams().size(), 2u);
}

TEST_F(LumoSaveTest, ThreeChangesWithinTheDelayAreWrittenOnce) {
    Progress::Setup();
    SettleSaves();
    tw::LogCapture log;
    // Request ids count up by one, so the three changes below get n, n + 1 and n + 2, and the last
    // of them is the one that gets written.
    const int n = LumoSave::lastSaveRequestID() + 1;
    Inventory& wallet = Progress::data()->inventory();
    wallet.OnEarn(CurrencyID::Coin, 1);
    // This runs three frames (t = 0, 16, 32), short enough for the next change to arrive while the
    // previous request still waits.
    Frames(48);
    wallet.OnEarn(CurrencyID::Coin, 2);
    Frames(48);
    wallet.OnEarn(CurrencyID::Coin, 4);
    SettleSaves();
    for (int id = n; id < n + 3; ++id)
        EXPECT_EQ(CountContaining(log, fmt::format("SaveAsync request ID: {0}, at ", id)), 1) << id;
    EXPECT_EQ(CountContaining(log, "SaveAsync start ID: "), 1);
    EXPECT_EQ(CountContaining(log, "SaveAsync end ID: "), 1);
    EXPECT_EQ(CountContaining(log, fmt::format("SaveAsync start ID: {0}, at ", n + 2)), 1);
    EXPECT_EQ(CountContaining(log, fmt::format("SaveAsync end ID: {0}, at ", n + 2)), 1);
    // The amounts 1, 2 and 4 add up to 7, and no smaller selection of them does, so the single
    // write must contain all three.
    EXPECT_NE(Read("data.sav").find(R"("_currency":{"m_keys":[1000,2000],"m_values":[7,0]})"),
              std::string::npos);
}

TEST_F(LumoSaveTest, RequestLinesCarryTheClockAsSecondAndMillisecond) {
    Progress::Setup();
    tw::LogCapture log;
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 1);
    ASSERT_FALSE(log.Entries().empty());
    // The request is logged during OnEarn itself, so its line is there without running a frame.
    const std::string& line = log.Entries().front().message;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(line, m, std::regex(R"(SaveAsync request ID: (\d+), at (\d+)\.(\d+)ms)")))
        << line;
    EXPECT_LT(std::stoi(m[2]), 60);
    EXPECT_LT(std::stoi(m[3]), 1000);
}

TEST_F(LumoSaveTest, QuittingWritesAChangeMadeJustBefore) {
    Progress::Setup();
    SettleSaves();
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 5);
    Frames(100);  // the delay has not run out
    ASSERT_TRUE(LumoSave::HasPendingSave());
    tw::LogCapture log;
    // The flush has to finish both files before it returns, because the checks that follow run no
    // frames and do not wait.
    Progress::FlushPendingSave();
    EXPECT_FALSE(LumoSave::HasPendingSave());
    EXPECT_NE(Read("data.sav").find(R"("m_values":[5,0])"), std::string::npos);
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(Read("data.sav")));
    EXPECT_EQ(CountContaining(log, "SaveAsync end ID: "), 1);
    // When the delay runs out later, the request is already written.
    SettleSaves();
    // The count is still one after the delay has passed: the flushed request must not be written a
    // second time by its own timer.
    EXPECT_EQ(CountContaining(log, "SaveAsync start ID: "), 1);
}

TEST_F(LumoSaveTest, AHashMatchedFileThatIsNotJsonIsKeptAsideAndANewGameStarts) {
    // The text is cut off in the middle of a team. Its hash is correct, so it passes the edit
    // check and the failure comes from reading the JSON.
    const std::string broken = R"({"_formation":{"_teams":[{"_id":0,)";
    Write("data.sav", broken);
    Write("hashcode.sav", LumoSave::GetHashCodeString(broken));
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "cannot be read"));
    EXPECT_EQ(Read("data.sav.unreadable"), broken);
    ASSERT_NE(Progress::data(), nullptr);
    EXPECT_EQ(Progress::data()->formation().teams().size(), 2u);
    SettleSaves();
    EXPECT_EQ(Read("data.sav"), kNewGameText);
    // The copy must also survive the new game's first save, since it is then the last place that
    // holds the old content.
    EXPECT_EQ(Read("data.sav.unreadable"), broken);
}

TEST_F(LumoSaveTest, AFieldThatCannotBeReadKeepsTheRestAndACopy) {
    std::string odd = kNewGameText;
    // The searched text is 15 characters long, so the replacement changes the first team's level
    // alone. A level of 7 lies above the class maximum of 3.
    odd.replace(odd.find("\"_classLevel\":0"), 15, "\"_classLevel\":7");
    Write("data.sav", odd);
    Write("hashcode.sav", LumoSave::GetHashCodeString(odd));
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "_classLevel"));
    EXPECT_EQ(Read("data.sav.unreadable"), odd);
    EXPECT_EQ(Progress::data()->formation().teams().size(), 2u);
    // The unreadable level falls back to 0 while the load goes on with the other fields.
    EXPECT_EQ(Progress::data()->formation().teams()[0].classLevel(), 0);
}

TEST_F(LumoSaveTest, SavingNeverCreatesAMissingFile) {
    Progress::Setup();
    SettleSaves();
    // The file is removed after the first save has settled, so the next save meets a folder with
    // just one of its two files.
    std::filesystem::remove(dir_ / "hashcode.sav");
    tw::LogCapture log;
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 1);
    SettleSaves();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Save game fail! File not found!"));
    EXPECT_FALSE(Has("hashcode.sav"));
    // The data file must stay as it was too: writing it without its hash would leave a pair that
    // no longer matches.
    EXPECT_EQ(Read("data.sav"), kNewGameText);
}

TEST_F(LumoSaveTest, DeleteNeedsBothFiles) {
    Write("data.sav", kNewGameText);
    tw::LogCapture log;
    // With one file missing the deletion is refused as a whole, and the file that does exist is
    // left in place.
    EXPECT_FALSE(LumoSave::Delete());
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Delete save game fail! File not found!"));
    EXPECT_TRUE(Has("data.sav"));
    Write("hashcode.sav", "1");
    EXPECT_TRUE(LumoSave::Delete());
    EXPECT_FALSE(Has("data.sav"));
    EXPECT_FALSE(Has("hashcode.sav"));
}

TEST_F(LumoSaveTest, AStartAfterACutBetweenTheRenamesKeepsTheNewerSave) {
    // The data file was already replaced; its hash waited under the temporary name.
    const std::string newer = kNewGameText.substr(0, kNewGameText.size() - 4) + "800}}";
    Write("data.sav", newer);
    Write("hashcode.sav", LumoSave::GetHashCodeString(kNewGameText));
    Write("hashcode.sav.tmp", LumoSave::GetHashCodeString(newer));
    tw::LogCapture log;
    Progress::Setup();
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Detect data"));
    EXPECT_EQ(Progress::data()->map().LastTutorialShow(), TutorialID::MapTapCommander);
    // Loading also completes the interrupted save: the waiting hash ends up under its final name,
    // so the next start finds a matching pair.
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(newer));
}

// Runs the game program as a separate process on the fixture's folder. It ends while the first
// save would still be waiting for its delay, so the files must be completed on the way out.
TEST_F(LumoSaveTest, TheGameEndingBeforeTheDelayStillLeavesItsNewGameOnDisk) {
    // Three frames of 1/60 s: far less than the save delay.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TW_TIDEWATCH_EXE +
                            " --headless --seconds 0.05 --data-dir '" + dir_.string() +
                            "' > /dev/null 2>&1";
    // Only the files are this test's subject: how the rest of the game tears down after
    // the save is written is checked elsewhere.
    const int status = std::system(cmd.c_str());
    // A result of -1 means that no child process could be started. Other exit statuses are
    // accepted here.
    ASSERT_NE(status, -1);
    EXPECT_EQ(Read("data.sav"), kNewGameText);
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(kNewGameText));
}

TEST_F(LumoSaveTest, AFailedWriteIsReportedAndTheNextChangeSavesAgain) {
    Progress::Setup();
    SettleSaves();
    // A folder where the temporary data file must go makes every write fail.
    std::filesystem::create_directories(dir_ / "data.sav.tmp");
    tw::LogCapture log;
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 3);
    SettleSaves();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "SaveAsync fail ID: "));
    EXPECT_EQ(CountContaining(log, "SaveAsync end ID: "), 0);
    EXPECT_EQ(Read("data.sav"), kNewGameText);
    // A failed write leaves the model as it is, so the 3 coins are still there for a later save.
    EXPECT_EQ(Progress::data()->inventory()[CurrencyID::Coin], 3);

    std::filesystem::remove(dir_ / "data.sav.tmp");
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 1);
    SettleSaves();
    EXPECT_EQ(CountContaining(log, "SaveAsync end ID: "), 1);
    // The next save writes the whole model, so it holds 3 + 1 = 4 coins, including the change
    // whose own write failed.
    EXPECT_NE(Read("data.sav").find(R"("m_values":[4,0])"), std::string::npos);
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(Read("data.sav")));
}
