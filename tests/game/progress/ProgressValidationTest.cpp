// Damaged saves must load into a game that starts: every team usable by team statistics,
// each repair logged with its field path, and everything valid in the file kept as it was.
#include "ProgressFixture.h"

#include "config/GameConfig.h"
#include "config/ItemsConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "config/TroopsConfig.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

using Orvel::LumoSave::LumoSave;

namespace {

// 2030-06-01 12:00 local, in ticks.
constexpr int64_t kNoon = 640'421'424'000'000'000LL;
// The tick length can be read off the played save: team 2 refills at 640421496000000000, which is
// 72,000,000,000 ticks after kNoon. That is two hours at 36,000,000,000 ticks an hour.
constexpr int64_t kHour = ProgressTeam::kTicksPerHour;

// A played game as the game writes it. Team 3 leads Commander1, whose bonus raises the
// team's maximum energy to 4; team 2 is exhausted and refills two hours after noon.
const std::string kPlayedText =
    R"({"_formation":{"_teams":[)"
    R"({"_id":0,"_commanderID":500,"_classID":2000,"_itemID":-1,"_classLevel":0,"_itemLevel":0,)"
    R"("_skillLevel":0,"_energy":3,"_energyRecoverTick":3155378975999999999},)"
    R"({"_id":1,"_commanderID":510,"_classID":4000,"_itemID":3,"_classLevel":2,"_itemLevel":1,)"
    R"("_skillLevel":3,"_energy":1,"_energyRecoverTick":3155378975999999999},)"
    R"({"_id":2,"_commanderID":4000,"_classID":5000,"_itemID":2,"_classLevel":3,"_itemLevel":2,)"
    R"("_skillLevel":1,"_energy":0,"_energyRecoverTick":640421496000000000},)"
    R"({"_id":3,"_commanderID":2000,"_classID":3000,"_itemID":-1,"_classLevel":1,"_itemLevel":0,)"
    R"("_skillLevel":0,"_energy":4,"_energyRecoverTick":3155378975999999999}],)"
    R"("_recentPlayTeams":[3,2,0,1]},)"
    R"("_inventory":{"_currency":{"m_keys":[1000,2000],"m_values":[1500,40]},)"
    R"("_chests":{"m_keys":[1000,2000,3000],"m_values":[1,0,2]},)"
    R"("_chestsOpened":{"m_keys":[1000,2000,3000],"m_values":[3,1,0]},"_items":[5,3,7]},)"
    R"("_map":{"_campaigns":[{"_islands":[{"_id":"reef","_winCount":2,"_loseCount":1}]},)"
    R"({"_islands":[]}],"_encounterAttackers":[1000,4000],"_lastTutorialShow":500}})";

// Parses the text anew on each call, so a test can damage one tree and build the expected result
// in another without the two sharing anything.
tw::Json Played() {
    return tw::Json::parse(kPlayedText);
}

// The index is the place in the array, not the "_id". The two agree in the played game, but after
// an erase the later teams move down while their ids stay. A reference taken before an erase must
// not be used after it.
tw::Json& Team(tw::Json& save, int index) {
    return save["_formation"]["_teams"][index];
}
tw::Json& Recent(tw::Json& save) {
    return save["_formation"]["_recentPlayTeams"];
}
// Order and duplicates count here, because the tests compare the whole text: an item handed back
// by a dropped team goes to the end, even if the wallet already holds one like it.
tw::Json& WalletItems(tw::Json& save) {
    return save["_inventory"]["_items"];
}
// Removes only the first match and leaves the array alone if there is none. Drop(Recent(save), 2)
// turns [3,2,0,1] into [3,0,1].
void Drop(tw::Json& array, int value) {
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] == value) {
            // Stopping after one removal keeps later equal values, and it also means the loop
            // never goes on with an index that the erase has shifted.
            array.erase(i);
            return;
        }
}
// Team 2 dropped: its id leaves the recent list, its war horn goes back to the wallet.
void DropTeam2(tw::Json& save) {
    // Erases by position, which works only while team 2 still stands at index 2. Team 3 then moves
    // to index 2 and keeps its id, the recent list becomes [3,0,1] and the wallet [5,3,7,2].
    save["_formation"]["_teams"].erase(2);
    Drop(Recent(save), 2);
    WalletItems(save).push_back(2);
}

// One row of the table: what is done to the save or the configuration, and what must come of it.
// Rows are filled by position, so the last two fields have null defaults and may be left out; a
// row that needs configure but expects no reader error passes nullptr in between.
struct DamagedSave {
    // Ends up as the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    // Changes the tree before it is written to disk. Rows where the configuration is at fault pass
    // an empty function, and the file then holds the played game as it is.
    std::function<void(tw::Json&)> damage;
    // The played game as it must load after the repairs.
    std::function<void(tw::Json&)> repaired;
    // Every repair logged for the file, whole lines; any other repair fails the case.
    std::vector<std::string> warnings;
    // An error of the reader, when the damage is one it already refuses field by field.
    const char* readError = nullptr;
    // What this version's configuration lacks, as one written for another version would.
    std::function<void(TroopsConfig&, ItemsConfig&)> configure = nullptr;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages; without it a failure would show the raw bytes of the struct.
void PrintTo(const DamagedSave& c, std::ostream* os) {
    *os << c.name;
}

// Takes a copy, so the caller's list keeps its order. Duplicates stay, which means a repair logged
// twice does not match one expected once.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}
// Every repair logged for the data file.
std::vector<std::string> Repairs(const tw::LogCapture& log) {
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the very start, so a warning that
    // merely mentions data.sav further on is not taken for a repair.
    for (const auto& e : log.Entries())
        if (e.level == tw::LogLevel::Warning && e.message.rfind("data.sav: ", 0) == 0)
            lines.push_back(e.message);
    return Sorted(std::move(lines));
}
// The repairs of team 2 dropped for fault.
std::vector<std::string> Team2Dropped(const std::string& fault) {
    // The fault carries the field name and the reason, such as "_classID: Pike is not a known
    // class". The other two lines follow from the played game: team 2 holds item 2, the war horn,
    // and its id stands at index 1 of [3,2,0,1].
    return {"data.sav: _formation._teams[2]." + fault + "; team dropped",
            "data.sav: _formation._teams[2]._itemID: WarHorn put back into _inventory._items",
            "data.sav: _formation._recentPlayTeams[1]: 2 is not the id of a team; entry dropped"};
}

// Indices in the expected lines are those of the damaged file, not of the list as it shrinks. With
// the attackers [1000,-1,4000,1000], the second 1000 is reported as [3] although [1] has been
// dropped as well.
const DamagedSave kDamagedSaves[] = {
    {"CommanderNone", [](tw::Json& s) { Team(s, 2)["_commanderID"] = -1; }, DropTeam2,
     Team2Dropped("_commanderID: -1 is not a known commander")},
    {"ClassNone", [](tw::Json& s) { Team(s, 2)["_classID"] = -1; }, DropTeam2,
     Team2Dropped("_classID: -1 is not a known class")},
    {"ClassCommander",
     [](tw::Json& s) { Team(s, 1)["_classID"] = 1000; },
     [](tw::Json& s) {
         // The value 1000 has a name, Commander, which the message prints, yet it is not accepted
         // as a team's class. A value can thus be a valid identifier and still cost the team its
         // place.
         s["_formation"]["_teams"].erase(1);
         Drop(Recent(s), 1);
         // The wallet already holds a Bomb, so it ends as [5,3,7,3]: the returned item is added,
         // not merged.
         WalletItems(s).push_back(3);
     },
     {"data.sav: _formation._teams[1]._classID: Commander is not a known class; team dropped",
      "data.sav: _formation._teams[1]._itemID: Bomb put back into _inventory._items",
      "data.sav: _formation._recentPlayTeams[3]: 1 is not the id of a team; entry dropped"}},
    {"CommanderOfTheWrongType",
     // Read as the default commander, which team 0 already leads.
     [](tw::Json& s) { Team(s, 2)["_commanderID"] = "Commander3"; }, DropTeam2,
     Team2Dropped("_commanderID: CommanderBasic0 already leads _formation._teams[0]"),
     "_formation._teams[2]._commanderID"},
    {"CommanderThisVersionLacks", [](tw::Json&) {}, DropTeam2,
     Team2Dropped("_commanderID: Commander3 is not a known commander"), nullptr,
     [](TroopsConfig& troops, ItemsConfig&) { troops.commanders.Remove(CommanderID::Commander3); }},
    {"ClassThisVersionLacks", [](tw::Json&) {}, DropTeam2,
     Team2Dropped("_classID: Pike is not a known class"), nullptr,
     [](TroopsConfig& troops, ItemsConfig&) { troops.defenders.Remove(DefenderID::Pike); }},
    {"ItemThisVersionLacks",
     [](tw::Json&) {},
     [](tw::Json& s) {
         // An unknown item does not cost the team its place. The slot is emptied and its level
         // goes from 1 to 0, and the item is not handed back to the wallet, which loses its own
         // Bomb and becomes [5,7].
         Team(s, 1)["_itemID"] = -1;
         Team(s, 1)["_itemLevel"] = 0;
         Drop(WalletItems(s), 3);
     },
     {"data.sav: _formation._teams[1]._itemID: Bomb is not a known item; item dropped",
      "data.sav: _inventory._items[1]: Bomb is not a known item; entry dropped"},
     nullptr,
     [](TroopsConfig&, ItemsConfig& items) { items.items().Remove(ItemID::Bomb); }},
    {"ItemNoIdentifierHas",
     // The reader refuses the value and leaves the team without an item.
     [](tw::Json& s) { Team(s, 1)["_itemID"] = 42; },
     [](tw::Json& s) { Team(s, 1)["_itemID"] = -1; },
     {},
     "42 is not a value of ItemID"},
    {"WalletItemNone",
     [](tw::Json& s) { WalletItems(s).insert(WalletItems(s).begin(), -1); },
     [](tw::Json&) {},
     {"data.sav: _inventory._items[0]: -1 is not a known item; entry dropped"}},
    {"ClassLevelZeroOfAnUpgradedClass",
     [](tw::Json& s) { Team(s, 3)["_classLevel"] = 0; },
     [](tw::Json&) {},
     {"data.sav: _formation._teams[3]._classLevel: 0 is outside 1..3; set to 1"}},
    {"SkillLevelAboveThree",
     [](tw::Json& s) { Team(s, 1)["_skillLevel"] = 9; },
     [](tw::Json& s) { Team(s, 1)["_skillLevel"] = 0; },
     {},
     "_formation._teams[1]._skillLevel: expected a value from 0 to 3, found 9"},
    {"EnergyAboveTheTeamsMaximum",
     [](tw::Json& s) { Team(s, 1)["_energy"] = 9; },
     [](tw::Json& s) { Team(s, 1)["_energy"] = 3; },
     {"data.sav: _formation._teams[1]._energy: 9 is above the team's maximum 3; set to 3"}},
    {"EnergyAboveACommanderBonus",
     [](tw::Json& s) { Team(s, 3)["_energy"] = 5; },
     [](tw::Json&) {},
     {"data.sav: _formation._teams[3]._energy: 5 is above the team's maximum 4; set to 4"}},
    {"EnergyBelowZero",
     [](tw::Json& s) { Team(s, 0)["_energy"] = -2; },
     [](tw::Json& s) {
         // One repair leads to another here: raising -2 to 0 makes the team exhausted, and an
         // exhausted team needs a refill time, which the file does not give it.
         Team(s, 0)["_energy"] = 0;
         Team(s, 0)["_energyRecoverTick"] = kNoon + 3 * kHour;  // the shipped rest
     },
     {"data.sav: _formation._teams[0]._energy: -2 is below 0; set to 0",
      "data.sav: _formation._teams[0]._energyRecoverTick: an exhausted team had no refill time; "
      "it refills at 2030-06-01 15:00:00"}},
    {"TwoTeamsWithOneId",
     [](tw::Json& s) { Team(s, 2)["_id"] = 1; },
     [](tw::Json& s) {
         // The first holder keeps id 1 and the later team gets a new one. With the ids 0, 1, 1 and
         // 3 in the file it is given 4, one above the highest, not the 2 that no team holds any
         // more. The recent list loses its 2 and gains 4 at the front.
         Team(s, 2)["_id"] = 4;
         Recent(s) = {4, 3, 0, 1};
     },
     {"data.sav: _formation._teams[2]._id: 1 is already the id of _formation._teams[1]; given 4",
      "data.sav: _formation._recentPlayTeams[1]: 2 is not the id of a team; entry dropped",
      "data.sav: _formation._recentPlayTeams: team 4 was missing; added at the front"}},
    {"TwoTeamsWithOneCommander",
     [](tw::Json& s) { Team(s, 3)["_commanderID"] = 4000; },
     [](tw::Json& s) {
         // The team that comes first in the file keeps the commander. Team 3 carries no item, so
         // nothing returns to the wallet and only two lines are expected.
         s["_formation"]["_teams"].erase(3);
         Drop(Recent(s), 3);
     },
     {"data.sav: _formation._teams[3]._commanderID: Commander3 already leads "
      "_formation._teams[2]; team dropped",
      "data.sav: _formation._recentPlayTeams[0]: 3 is not the id of a team; entry dropped"}},
    {"RecentPlayListingATeamTwiceAndMissingOne",
     [](tw::Json& s) {
         // Two faults in one list: 3 stands at index 0 and again at index 2, and team 0 is not
         // listed.
         Recent(s) = {3, 2, 3, 1};
     },
     [](tw::Json& s) {
         // Dropping the second 3 leaves [3,2,1]; then the missing team 0 goes in front, not at the
         // end.
         Recent(s) = {0, 3, 2, 1};
     },
     {"data.sav: _formation._recentPlayTeams[2]: 3 is listed twice; entry dropped",
      "data.sav: _formation._recentPlayTeams: team 0 was missing; added at the front"}},
    {"CurrencyArraysOfUnequalLength",
     // The reader keeps the table empty; both currencies come back at their new-game 0.
     [](tw::Json& s) { s["_inventory"]["_currency"]["m_values"] = tw::Json::array({1500}); },
     [](tw::Json& s) {
         // The keys need no change, because the entries are added back in the order of the played
         // game, Coin before Gem.
         s["_inventory"]["_currency"]["m_values"] = {0, 0};
     },
     {"data.sav: _inventory._currency: no entry for Coin; added with 0",
      "data.sav: _inventory._currency: no entry for Gem; added with 0"},
     "\"m_keys\" has 2 entries but \"m_values\" has 1"},
    {"ChestTableMissingAKey",
     [](tw::Json& s) {
         s["_inventory"]["_chests"] = {{"m_keys", {1000, 3000}}, {"m_values", {1, 2}}};
     },
     [](tw::Json& s) {
         // An added key goes to the end instead of into sorted place, so the order is 1000, 3000,
         // 2000. The comparison of whole texts would fail for any other order.
         s["_inventory"]["_chests"] = {{"m_keys", {1000, 3000, 2000}}, {"m_values", {1, 2, 0}}};
     },
     {"data.sav: _inventory._chests: no entry for Item; added with 0"}},
    {"WalletKeyedByNoneAndBelowZero",
     [](tw::Json& s) {
         // The unknown key -1 must take its value 8 along. If only the key went, the values behind
         // it would slide onto the wrong chests.
         s["_inventory"]["_chestsOpened"] = {{"m_keys", {1000, -1, 2000, 3000}},
                                             {"m_values", {3, 8, -4, 0}}};
     },
     [](tw::Json& s) {
         // With the entry for -1 gone the keys are again 1000, 2000, 3000 as in the played game,
         // so only the values differ: 3 stays, -4 becomes 0 and 0 stays.
         s["_inventory"]["_chestsOpened"]["m_values"] = {3, 0, 0};
     },
     {"data.sav: _inventory._chestsOpened.m_keys: -1 is not a ChestID; entry dropped",
      "data.sav: _inventory._chestsOpened[Item]: -4 is below 0; set to 0"}},
    {"ACampaignMissing",
     [](tw::Json& s) { s["_map"]["_campaigns"].erase(1); },
     [](tw::Json&) {},
     {"data.sav: _map._campaigns[1]: missing; added with no island played"}},
    {"MapCountsTheGameNeverWrites",
     [](tw::Json& s) {
         s["_map"]["_campaigns"][0]["_islands"][0]["_loseCount"] = -1;
         // Dropping -1 and the second 1000 gives [1000,4000], which is what the played game
         // already holds. That is why the expected result below changes only the lose count.
         s["_map"]["_encounterAttackers"] = {1000, -1, 4000, 1000};
     },
     [](tw::Json& s) { s["_map"]["_campaigns"][0]["_islands"][0]["_loseCount"] = 0; },
     {"data.sav: _map._campaigns[0]._islands[0]._loseCount: -1 is below 0; set to 0",
      "data.sav: _map._encounterAttackers[1]: -1 is not an attacker; entry dropped",
      "data.sav: _map._encounterAttackers[3]: Militia is listed twice; entry dropped"}},
};

// The shipped configuration (loaded fresh for every test, so a test may take things out of
// it) and a clock fixed at noon.
class ProgressValidation : public ProgressFixture {
protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        std::vector<tw::SerialError> errors;
        config_ = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, TW_CONTENT_DIR);
        // These must be fatal: a failed assertion in SetUp keeps the test body from running, and
        // the body dereferences both tables when a case changes the configuration.
        ASSERT_NE(config_, nullptr);
        ASSERT_NE(config_->Troops(), nullptr);
        ASSERT_NE(config_->Items(), nullptr);
        // Only a plain pointer is handed over and config_ stays the owner. It has to be in place
        // before Progress::Setup, which checks the save's commanders, classes and items against
        // it.
        ProgressLinks::UseConfig(config_.get());
        // Expected refill times are counted from this moment, such as noon plus 3 hours giving
        // 15:00:00. With a running clock those lines would differ on every run.
        tw::DateTime::SetNowOverride(kNoon);
    }
    void TearDown() override {
        ProgressFixture::TearDown();
        // Withdrawn while config_ is still alive, since the configuration is released with the
        // fixture and the pointer would otherwise outlive it.
        ProgressLinks::UseConfig(nullptr);
    }

    // The hash is made from the very text written, damage included. The two files therefore agree,
    // and what a test sees comes from the content and not from a hash that does not fit.
    void WriteSave(const std::string& text) {
        Write("data.sav", text);
        Write("hashcode.sav", LumoSave::GetHashCodeString(text));
    }
    // What team statistics do next at start-up; a team they cannot build throws.
    void ExpectPlayable() {
        ASSERT_NE(Progress::data(), nullptr);
        ASSERT_NO_THROW(TeamsStat::Setup());
        // An empty list of teams passes this loop, so tests that depend on the number of teams
        // check it themselves.
        for (const ProgressTeam& team : Progress::data()->formation().teams()) {
            ASSERT_NE(team.RuntimeStat(), nullptr) << "team " << team.ID();
            EXPECT_NE(team.RuntimeStat()->Team(), nullptr) << "team " << team.ID();
        }
    }

    // Loaded anew in SetUp, so a commander or item that one case removes is back for the next
    // test.
    std::shared_ptr<GameConfig> config_;
};

// Adds the parameter to a fixture that has none, so that plain TEST_F tests can go on using
// ProgressValidation.
class DamagedSaveLoad : public ProgressValidation,
                        public ::testing::WithParamInterface<DamagedSave> {};

}  // namespace

TEST_F(ProgressValidation, AValidSaveLoadsUntouchedAndIsNotSavedAgain) {
    WriteSave(kPlayedText);
    // Has to exist before Progress::Setup, because the repairs are logged during the load.
    tw::LogCapture log;
    Progress::Setup();
    ExpectPlayable();
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    // Compares byte for byte, so kPlayedText must keep the writer's own field order and spacing. A
    // field added to the saved data has to be added there too.
    EXPECT_EQ(LumoSave::ToText(*Progress::data()), kPlayedText);
    EXPECT_FALSE(LumoSave::HasPendingSave());
}

// Runs one row in three stages: the load with its repairs, the save of the repaired game, and a
// second load from that save. Damage and expected result are each applied to a fresh played game.
TEST_P(DamagedSaveLoad, LoadsPlayableWithTheRepairsLoggedAndTheRestKept) {
    const DamagedSave& c = GetParam();
    // The configuration hands out its tables as const. The casts reach the copy owned by this
    // fixture, and the change must come before Progress::Setup for the load to see it.
    if (c.configure)
        c.configure(const_cast<TroopsConfig&>(*config_->Troops()),
                    const_cast<ItemsConfig&>(*config_->Items()));
    tw::Json damaged = Played();
    c.damage(damaged);
    const std::string damagedText = LumoSave::DumpLine(damaged);
    tw::Json repaired = Played();
    c.repaired(repaired);
    const std::string repairedText = LumoSave::DumpLine(repaired);
    WriteSave(damagedText);

    tw::LogCapture log;
    Progress::Setup();
    ExpectPlayable();
    EXPECT_EQ(LumoSave::ToText(*Progress::data()), repairedText);
    // Equality of the sorted lists makes the order of the repairs irrelevant, but a missing,
    // additional or differently worded line fails.
    EXPECT_EQ(Repairs(log), Sorted(c.warnings));
    if (c.readError) {
        EXPECT_TRUE(log.Contains(tw::LogLevel::Error, c.readError));
        EXPECT_EQ(Read("data.sav.unreadable"), damagedText);  // as the reader keeps it today
    } else {
        EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
        EXPECT_FALSE(Has("data.sav.unreadable"));
    }
    // This wording belongs to giving up the whole save, as the unusable saves further down expect.
    // A refused field must not lead there.
    EXPECT_FALSE(log.Contains(tw::LogLevel::Error, "cannot be read"));

    // The repaired tree goes to disk through the usual save, with its hash.
    if (c.warnings.empty()) {
        // Fields refused by the reader do not bring about a save by themselves. Rows such as
        // SkillLevelAboveThree log an error but no repair, so they stop before the second start.
        EXPECT_FALSE(LumoSave::HasPendingSave());
    } else {
        // The repair is still waiting to be saved at this point; the files can be compared only
        // once that save is done.
        SettleSaves();
        EXPECT_EQ(Read("data.sav"), repairedText);
        EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(repairedText));
    }

    // So the next start finds nothing to repair.
    if (c.warnings.empty()) return;
    // Both the loaded game and the captured lines go, so the checks that follow concern only the
    // load of the file just written.
    Progress::Clear();
    log.Clear();
    Progress::Setup();
    ExpectPlayable();
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 0);
    EXPECT_EQ(LumoSave::ToText(*Progress::data()), repairedText);
    EXPECT_FALSE(LumoSave::HasPendingSave());
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSaveLoad, ::testing::ValuesIn(kDamagedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Needs no expected tree, since every row must end the same way: the file is kept aside and a new
// game begins.
struct UnusableSave {
    const char* name;
    std::function<void(tw::Json&)> damage;
    const char* warning;  // one of the lines naming why a team cannot be used
};

void PrintTo(const UnusableSave& c, std::ostream* os) {
    *os << c.name;
}

// The line expected here ends in "team unusable" and not "team dropped", because no team is left
// to carry the game on and the save is given up as a whole.
const UnusableSave kUnusableSaves[] = {
    {"EveryTeamFaulty",
     [](tw::Json& s) {
         for (int i = 0; i < 4; ++i) Team(s, i)["_classID"] = -1;
     },
     "data.sav: _formation._teams[3]._classID: -1 is not a known class; team unusable"},
    {"NoTeams", [](tw::Json& s) { s["_formation"]["_teams"] = tw::Json::array(); }, nullptr},
};

class UnusableSaveLoad : public ProgressValidation,
                         public ::testing::WithParamInterface<UnusableSave> {};

}  // namespace

TEST_P(UnusableSaveLoad, IsKeptAsideAndANewGameStarts) {
    const UnusableSave& c = GetParam();
    tw::Json damaged = Played();
    c.damage(damaged);
    const std::string damagedText = LumoSave::DumpLine(damaged);
    WriteSave(damagedText);

    tw::LogCapture log;
    Progress::Setup();
    ExpectPlayable();
    // NoTeams has no line to look for, as there is no team whose fault could be named.
    if (c.warning) {
        EXPECT_TRUE(log.Contains(tw::LogLevel::Warning, c.warning));
    }
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error,
                             "LumoSave: the save file cannot be read (no team in it can be used); "
                             "kept it as "));
    EXPECT_EQ(Read("data.sav.unreadable"), damagedText);
    const Formation& f = Progress::data()->formation();
    // Two teams and 0 coins tell a new game from the played one, which has four teams and 1500
    // coins. The size check is fatal because the next lines index the list.
    ASSERT_EQ(f.teams().size(), 2u);
    EXPECT_EQ(f.teams()[0].commanderID(), CommanderID::CommanderBasic0);
    EXPECT_EQ(f.teams()[1].commanderID(), CommanderID::CommanderBasic1);
    EXPECT_EQ(Progress::data()->inventory()[CurrencyID::Coin], 0);

    SettleSaves();
    const std::string saved = Read("data.sav");
    EXPECT_EQ(saved, LumoSave::ToText(*Progress::data()));
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(saved));
    // Checked a second time because the new game has been saved since, and that save must leave
    // the kept copy as it was.
    EXPECT_EQ(Read("data.sav.unreadable"), damagedText);
}

INSTANTIATE_TEST_SUITE_P(Saves, UnusableSaveLoad, ::testing::ValuesIn(kUnusableSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressValidation, OneUsableTeamIsEnoughToKeepTheGame) {
    tw::Json damaged = Played();
    // Leaves only index 2 intact, the team with id 2 led by Commander3. Of the three others only
    // team 1 carries an item, hence the single Bomb at the end of the wallet below.
    for (int i : {0, 1, 3}) Team(damaged, i)["_commanderID"] = -1;
    WriteSave(LumoSave::DumpLine(damaged));
    tw::LogCapture log;
    Progress::Setup();
    ExpectPlayable();
    const Formation& f = Progress::data()->formation();
    ASSERT_EQ(f.teams().size(), 1u);
    EXPECT_EQ(f.teams()[0].commanderID(), CommanderID::Commander3);
    EXPECT_EQ(f.recentPlayTeams(), (std::vector<int>{2}));
    // Every item of the dropped teams stays the player's.
    EXPECT_EQ(Progress::data()->inventory().items(),
              (std::vector<ItemID>{ItemID::Mines, ItemID::Bomb, ItemID::Jabena, ItemID::Bomb}));
    EXPECT_EQ(Progress::data()->inventory()[CurrencyID::Coin], 1500);
    EXPECT_EQ(CountContaining(log, "; team dropped"), 3);
    EXPECT_FALSE(log.Contains(tw::LogLevel::Error, "cannot be read"));
}

TEST_F(ProgressValidation, WithoutAConfigurationOnlyTheIdentifiersAreChecked) {
    // A configuration that lacks whole tables cannot tell a known commander from an
    // unknown one, so nothing is dropped for it; a commander no identifier has still is.
    ProgressLinks::UseConfig(nullptr);
    tw::Json damaged = Played();
    Team(damaged, 0)["_commanderID"] = -1;
    // With the shipped configuration this team's energy would be held to 4; here there is nothing
    // to derive a maximum from.
    Team(damaged, 3)["_energy"] = 9;
    WriteSave(LumoSave::DumpLine(damaged));
    tw::LogCapture log;
    Progress::Setup();
    const Formation& f = Progress::data()->formation();
    ASSERT_EQ(f.teams().size(), 3u);
    EXPECT_EQ(f.teams()[0].commanderID(), CommanderID::CommanderBasic1);
    // Index 2 is the team with id 3: the first team has been dropped and the others have moved
    // down by one.
    EXPECT_EQ(f.teams()[2].storedEnergy(), 9);  // no maximum to hold it to
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning,
                             "data.sav: _formation._teams[0]._commanderID: -1 is not a known "
                             "commander; team dropped"));
}

// Runs the real program on the damaged folder, so the repair is seen through a whole start and not
// only through calls made in this process.
TEST_F(ProgressValidation, TheGameStartedOnASaveNamingNoCommanderReachesHome) {
    tw::Json damaged = Played();
    Team(damaged, 2)["_commanderID"] = -1;
    WriteSave(LumoSave::DumpLine(damaged));
    tw::Json repaired = Played();
    DropTeam2(repaired);

    // The leading assignment matters only to builds with AddressSanitizer, where it turns off the
    // leak report at exit. Errors of the game are discarded, so the search below sees standard
    // output alone.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TW_TIDEWATCH_EXE +
                            " --headless --seconds 5 --data-dir '" + dir_.string() +
                            "' 2> /dev/null";
    FILE* game = ::popen(cmd.c_str(), "r");
    ASSERT_NE(game, nullptr);
    std::string out;
    char buf[4096];
    // Reads until the game closes its output, so the loop lasts as long as the run. Each block is
    // added with its length because the buffer has no terminating zero.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, game)) > 0;) out.append(buf, n);
    ::pclose(game);
    // The state the run ended in; a start-up that threw stays on the splash.
    EXPECT_NE(out.find("state=Home"), std::string::npos) << out;
    // Nothing in this process has loaded or saved the game, so the repaired pair must have been
    // written by the program itself before it ended.
    EXPECT_EQ(Read("data.sav"), LumoSave::DumpLine(repaired));
    EXPECT_EQ(Read("hashcode.sav"), LumoSave::GetHashCodeString(Read("data.sav")));
}
