/*
 * Exercises the progress model behind a save: teams with their energy and levels, the wallet, and
 * the island results of the campaigns. The tests start from a new game whose first save has
 * settled, so a later save request comes from the change under test. Some build a bare
 * ProgressData instead, to begin without teams or to load a partial text. Time is driven by
 * overriding the clock in ticks, and the configuration is linked globally through ProgressLinks,
 * so tests that link one must unlink it again. Refused operations are checked twice, by their
 * error line and by unchanged values.
 */
#include "ProgressFixture.h"

#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "flow/Constant.h"
#include "util/EventDispatcher.h"

using Orvel::LumoSave::LumoSave;

namespace {

class ProgressModel : public ProgressFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the folder and clears the scheduler that
        // Setup relies on. Settling afterwards gets the new game's own save out of the way, so
        // that tests can count saves from zero.
        ProgressFixture::SetUp();
        Progress::Setup();
        SettleSaves();
    }
    // These go through Progress::data() on each call, so they follow a replaced model but need
    // Setup to have run.
    ProgressData& D() { return *Progress::data(); }
    Formation& F() { return D().formation(); }
    Inventory& W() { return D().inventory(); }
};

constexpr int64_t kHour = ProgressTeam::kTicksPerHour;
// 2030-06-01 12:00 local, in ticks.
constexpr int64_t kNoon = 640'421'424'000'000'000LL;

}  // namespace

TEST_F(ProgressModel, ANewGameHasTheTwoBasicCommanders) {
    ASSERT_EQ(F().teams().size(), 2u);
    EXPECT_EQ(F().teams()[0].ID(), 0);
    EXPECT_EQ(F().teams()[0].commanderID(), CommanderID::CommanderBasic0);
    EXPECT_EQ(F().teams()[1].commanderID(), CommanderID::CommanderBasic1);
    // Team 1 was created after team 0 and entered at the front, which gives 1, 0.
    EXPECT_EQ(F().recentPlayTeams(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(F().teams()[0].hasItem());
    EXPECT_EQ(D().map().LastTutorialShow(), static_cast<TutorialID>(-1));
}

TEST_F(ProgressModel, TeamIdsCountUpAndEnterRecentPlayAtTheFront) {
    // A separate ProgressData begins without teams, unlike the live new game, so the first id here
    // is 0.
    ProgressData fresh;
    fresh.RuntimeSetup();
    EXPECT_EQ(fresh.formation().CreateNewTeam(CommanderID::Commander3).ID(), 0);
    // The same commander may be used twice at this level; the second team simply gets its own id.
    EXPECT_EQ(fresh.formation().CreateNewTeam(CommanderID::Commander3).ID(), 1);
    EXPECT_EQ(fresh.formation().CreateNewTeam(CommanderID::Commander4).ID(), 2);
    EXPECT_EQ(fresh.formation().recentPlayTeams(), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(fresh.formation().IsOwnedThisCommander(CommanderID::Commander4));
    EXPECT_FALSE(fresh.formation().IsOwnedThisCommander(CommanderID::Commander5));
    EXPECT_EQ(fresh.formation().GetTeam(7), nullptr);
}

TEST_F(ProgressModel, BattleEndMovesThePlayedTeamsToTheBackInDeploymentOrder) {
    ProgressData fresh;
    fresh.RuntimeSetup();
    Formation& f = fresh.formation();
    const int d = f.CreateNewTeam(CommanderID::Commander0).ID();
    const int a = f.CreateNewTeam(CommanderID::Commander1).ID();
    const int b = f.CreateNewTeam(CommanderID::Commander2).ID();
    const int c = f.CreateNewTeam(CommanderID::Commander3).ID();
    // The ids are d = 0, a = 1, b = 2 and c = 3, so the list starts as 3, 2, 1, 0.
    ASSERT_EQ(f.recentPlayTeams(), (std::vector<int>{c, b, a, d}));
    const Formation::PlayedTeam played[] = {{a, true}, {b, false}, {c, true}};
    f.OnBattleEnd(played);
    // Team d stayed out and comes to the front. The played teams follow as c, b, a, so the first
    // one in the array ends up last: 0, 3, 2, 1.
    EXPECT_EQ(f.recentPlayTeams(), (std::vector<int>{d, c, b, a}));
    // A battle that the team survives costs one energy, 3 to 2, while a lost team drops to 0 at
    // once.
    EXPECT_EQ(f.GetTeam(a)->storedEnergy(), 2);
    EXPECT_EQ(f.GetTeam(b)->storedEnergy(), 0);  // wiped out
    EXPECT_EQ(f.GetTeam(c)->storedEnergy(), 2);
    EXPECT_EQ(f.GetTeam(d)->storedEnergy(), 3);  // did not fight
}

TEST_F(ProgressModel, EnergyRefillsAtItsTickAndNotBefore) {
    tw::DateTime::SetNowOverride(kNoon);
    ProgressTeam& team = F().teams()[0];
    const Formation::PlayedTeam one[] = {{team.ID(), true}};
    F().OnBattleEnd(one);
    F().OnBattleEnd(one);
    EXPECT_EQ(team.storedEnergy(), 1);
    // While some energy is left no recovery is running, which is stored as the largest tick.
    EXPECT_EQ(team.energyRecoverTick(), ProgressTeam::kMaxTicks);
    F().OnBattleEnd(one);
    ASSERT_EQ(team.storedEnergy(), 0);
    // The third battle uses the last energy and starts the rest. No configuration is linked in
    // this fixture, and the rest then takes three hours.
    EXPECT_EQ(team.energyRecoverTick(), kNoon + 3 * kHour);
    // The battles asked for saves of their own; they must be done before the pending state can
    // tell whether a refill happened.
    SettleSaves();

    tw::LogCapture log;
    // One tick before the end of the rest, reading the energy must neither refill it nor ask for a
    // save.
    tw::DateTime::SetNowOverride(kNoon + 3 * kHour - 1);
    EXPECT_EQ(team.energy(), 0);
    EXPECT_FALSE(LumoSave::HasPendingSave());
    tw::DateTime::SetNowOverride(kNoon + 3 * kHour);
    // Reading energy() is what applies a refill that has come due: it restores 3, puts the
    // recovery tick back to its largest value and requests a save.
    EXPECT_EQ(team.energy(), 3);
    EXPECT_EQ(team.energyRecoverTick(), ProgressTeam::kMaxTicks);
    EXPECT_TRUE(LumoSave::HasPendingSave());  // the refill is a change, and is saved
    SettleSaves();
    EXPECT_NE(Read("data.sav").find(R"("_energy":3,"_energyRecoverTick":3155378975999999999)"),
              std::string::npos);
    EXPECT_EQ(CountContaining(log, "SaveAsync end ID: "), 1);
}

TEST_F(ProgressModel, BattleEndOfAnExhaustedTeamIsRefused) {
    ProgressTeam& team = F().teams()[1];
    const Formation::PlayedTeam lost[] = {{team.ID(), false}};
    F().OnBattleEnd(lost);
    // The running recovery time is remembered to show that a refused battle does not start the
    // rest over.
    const int64_t tick = team.energyRecoverTick();
    tw::LogCapture log;
    team.OnBattleEnd(true);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "OnBattleEnd fail! _energy: 0"));
    EXPECT_EQ(team.storedEnergy(), 0);
    EXPECT_EQ(team.energyRecoverTick(), tick);
}

TEST_F(ProgressModel, PaidRecoveryRefillsAtOnce) {
    ProgressTeam& team = F().teams()[0];
    const Formation::PlayedTeam lost[] = {{team.ID(), false}};
    F().OnBattleEnd(lost);
    // The clock is not moved here: the refill must come from this call and must also cancel the
    // running recovery.
    team.RecoverEnergy();
    EXPECT_EQ(team.storedEnergy(), 3);
    EXPECT_EQ(team.energyRecoverTick(), ProgressTeam::kMaxTicks);
}

TEST_F(ProgressModel, LevelsStopAtTheirMaximumWithTheirMessages) {
    ProgressTeam& team = F().teams()[0];
    team.SetClass(DefenderID::Pike);
    EXPECT_EQ(team.classID(), DefenderID::Pike);
    EXPECT_EQ(team.classLevel(), 1);
    team.SetEquip(ItemID::WarHorn);
    EXPECT_TRUE(team.hasItem());
    EXPECT_EQ(team.itemLevel(), 1);
    // The skill starts at 0 and needs three steps to reach 3. Class and item already stand at 1
    // from being set, so two steps are enough for them.
    for (int i = 0; i < 3; ++i) team.IncreaseSkillLevel();
    team.IncreaseClassLevel();
    team.IncreaseClassLevel();
    team.IncreaseItemLevel();
    team.IncreaseItemLevel();
    // The capture starts once all three levels are at their maximum, so the request lines counted
    // at the end could come from the refused steps alone.
    tw::LogCapture log;
    team.IncreaseSkillLevel();
    team.IncreaseClassLevel();
    team.IncreaseItemLevel();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "IncreaseSkill fail! _skillLevel: 3"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "IncreaseClassLevel fail! _classLevel: 3"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "IncreaseItemLevel fail! _itemLevel: 3"));
    EXPECT_EQ(team.skillLevel(), 3);
    EXPECT_EQ(team.classLevel(), 3);
    EXPECT_EQ(team.itemLevel(), 3);
    EXPECT_EQ(CountContaining(log, "SaveAsync request"), 0);  // refusals change nothing
}

TEST_F(ProgressModel, WalletRefusalsChangeNothing) {
    W().OnEarn(CurrencyID::Gem, 9);
    W().OnEarn(ItemID::Mines);
    tw::LogCapture log;
    // The amount is one more than the 9 gems owned; a refusal must leave all 9 and not spend down
    // to 0.
    W().OnSpent(CurrencyID::Gem, 10);
    W().OnSpent(CurrencyID::Coin, 0);
    W().OnEarn(CurrencyID::Coin, -5);
    W().OnEarn(ChestID::Item, 0);
    W().OnEquip(-1);
    // The wallet holds a single item at index 0, so -1 and 1 are the nearest indexes outside the
    // list on either side.
    W().OnEquip(1);
    W().OnChestOpenned(ChestID::Commander);  // none owned
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Wallet on spent Gem fail!"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Wallet on earn Coin fail!"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Wallet on earn Item fail!"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Wallet on equip -1 fail!"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Wallet on equip 1 fail!"));
    EXPECT_EQ(W()[CurrencyID::Gem], 9);
    EXPECT_EQ(W()[CurrencyID::Coin], 0);
    EXPECT_EQ(W()[ChestID::Commander], 0);
    EXPECT_EQ(W().items().size(), 1u);
    EXPECT_EQ(CountContaining(log, "SaveAsync request"), 0);
}

TEST_F(ProgressModel, WalletOperationsPostTheirEvents) {
    std::vector<EventID> seen;
    using Orvel::Util::EventDispatcher;
    auto onCurrency = Orvel::Util::MakeEventCallback(
        [&](const std::any&) { seen.push_back(EventID::CurrencyChange); });
    auto onChest = Orvel::Util::MakeEventCallback(
        [&](const std::any&) { seen.push_back(EventID::ChestChange); });
    auto onItem = Orvel::Util::MakeEventCallback(
        [&](const std::any&) { seen.push_back(EventID::ItemChange); });
    EventDispatcher::RegisterListener(EventID::CurrencyChange, onCurrency);
    EventDispatcher::RegisterListener(EventID::ChestChange, onChest);
    EventDispatcher::RegisterListener(EventID::ItemChange, onItem);
    // No frame runs between these calls and the check, so the events have to be delivered during
    // the calls themselves, in the order of the calls.
    W().OnEarn(CurrencyID::Coin, 30);
    W().OnSpent(CurrencyID::Coin, 10);
    W().OnEarn(ChestID::Gem, 2);
    W().OnChestOpenned(ChestID::Gem);
    W().OnEarn(ItemID::Bomb);
    // Equipping goes by position in the item list and takes the item out of the wallet, so the
    // list is empty afterwards.
    W().OnEquip(0);
    F().teams()[0].IncreaseSkillLevel();  // no event of its own
    // The callbacks hold a reference to the local seen, so the listeners must be gone before this
    // test returns.
    EventDispatcher::ClearAllListener();
    EXPECT_EQ(seen, (std::vector<EventID>{EventID::CurrencyChange, EventID::CurrencyChange,
                                          EventID::ChestChange, EventID::ChestChange,
                                          EventID::ItemChange, EventID::ItemChange}));
    EXPECT_EQ(W()[CurrencyID::Coin], 20);
    EXPECT_EQ(W()[ChestID::Gem], 1);
    EXPECT_EQ(W().ChestsOpened(ChestID::Gem), 1);
    EXPECT_TRUE(W().items().empty());
}

TEST_F(ProgressModel, IslandResultsAreCountedPerCampaign) {
    MapProgress& map = D().map();
    EXPECT_FALSE(map.IsIslandPlayed(0, "isle-1"));
    // A lost battle makes the island played but not passed; the win that follows makes it passed.
    map.OnBattleEnd(0, "isle-1", false);
    EXPECT_TRUE(map.IsIslandPlayed(0, "isle-1"));
    EXPECT_FALSE(map.IsIslandPassed(0, "isle-1"));
    map.OnBattleEnd(0, "isle-1", true);
    EXPECT_TRUE(map.IsIslandPassed(0, "isle-1"));
    EXPECT_FALSE(map.IsIslandPlayed(1, "isle-1"));
    ASSERT_EQ(map.campaigns()[0].islands().size(), 1u);
    // Both results belong to one island entry, so the total is 1 loss + 1 win = 2 and no second
    // entry appears.
    EXPECT_EQ(map.campaigns()[0].islands()[0].TotalPlay(), 2);

    tw::LogCapture log;
    // There are two campaigns, so index 2 is the first one past the end. The call must report an
    // error and must not add a campaign, which the size check at the end confirms.
    map.OnBattleEnd(2, "isle-1", true);
    EXPECT_FALSE(map.IsIslandPassed(5, "isle-1"));
    EXPECT_FALSE(map.IsIslandPlayed(-1, "isle-1"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "OnWinOnIsland fail!"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "IsIslandPassed fail!"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "IsIslandPlayed fail!"));
    EXPECT_EQ(map.campaigns().size(), 2u);
}

TEST_F(ProgressModel, AMissingTutorialFieldLoadsAsNone) {
    // The text lacks the inventory and the last tutorial, and lists one campaign where the game
    // has two.
    tw::Json root = tw::Json::parse(R"({"_map":{"_campaigns":[{"_islands":[]}]}})");
    ProgressData loaded;
    auto ar = tw::Archive::Reader(root, "test");
    ar.Value(loaded);
    // Absent fields are not errors for the reader, so such a save still loads.
    ASSERT_TRUE(ar.ok());
    // This runs after reading. By then the second campaign is there, the missing counts read as 0
    // and the missing tutorial reads as -1, not 0.
    loaded.RuntimeSetup();
    EXPECT_EQ(loaded.map().LastTutorialShow(), static_cast<TutorialID>(-1));
    EXPECT_EQ(loaded.map().campaigns().size(), 2u);
    EXPECT_EQ(loaded.inventory()[CurrencyID::Gem], 0);
    EXPECT_EQ(loaded.inventory()[ChestID::Commander], 0);
}

namespace {

// A small configuration of this folder: a 5.5-hour rest and three map entries, one of
// them listed twice.
class ProgressWithConfig : public ProgressModel {
protected:
    // The configuration is loaded first, but linked after the parent set-up, because the base
    // fixture unlinks any configuration there and would undo an earlier link.
    void SetUp() override {
        std::vector<tw::SerialError> errors;
        config_ =
            GameConfig::Load(tw::AssetRef("config/game-config.json"), errors, TW_TEST_DATA_DIR);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_NE(config_, nullptr);
        ProgressModel::SetUp();
        ProgressLinks::UseConfig(config_.get());
    }
    // The model is cleared while the configuration is still linked. The link is then removed
    // before config_ is released together with the fixture.
    void TearDown() override {
        ProgressModel::TearDown();
        ProgressLinks::UseConfig(nullptr);
    }
    // Keeps the configuration alive for the whole test, since ProgressLinks is given a raw
    // pointer.
    std::shared_ptr<GameConfig> config_;
};

}  // namespace

TEST_F(ProgressWithConfig, AnExhaustedTeamRestsTheConfiguredHours) {
    tw::DateTime::SetNowOverride(kNoon);
    const Formation::PlayedTeam lost[] = {{0, false}};
    F().OnBattleEnd(lost);
    // The 5.5 hours are put together from 5 whole hours and half an hour, so the expected tick
    // stays an exact integer.
    EXPECT_EQ(F().GetTeam(0)->energyRecoverTick(), kNoon + 5 * kHour + kHour / 2);
}

TEST_F(ProgressWithConfig, AttackersOfAnIslandAreMetOnceInTheirListedOrder) {
    MapProgress& map = D().map();
    map.OnBattleEnd(0, "cove", false);
    // "reef" is listed twice: the later entry counts.
    map.OnBattleEnd(1, "reef", true);
    map.OnBattleEnd(0, "cove", true);
    // The second battle at the cove adds nobody again: the list holds four different attackers, in
    // the order in which they were first met.
    EXPECT_EQ(map.encounterAttackers(),
              (std::vector<AttackerID>{AttackerID::Militia, AttackerID::Huscarl, AttackerID::Archer,
                                       AttackerID::BruteArcher}));
    EXPECT_TRUE(map.IsEncounteredThisAttacker(AttackerID::Huscarl));
    EXPECT_FALSE(map.IsEncounteredThisAttacker(AttackerID::Infantry));
    EXPECT_EQ(map.campaigns()[0].islands()[0].WinCount(), 1);
    EXPECT_EQ(map.campaigns()[0].islands()[0].LoseCount(), 1);
    EXPECT_TRUE(map.IsIslandPassed(1, "reef"));
}

TEST_F(ProgressWithConfig, AnIslandMissingFromTheMapStillCountsItsResult) {
    tw::LogCapture log;
    D().map().OnBattleEnd(0, "nowhere", true);
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "island nowhere is not in the map configuration"));
    // The result is stored although the island is unknown to the configuration. Just the attackers
    // stay empty, since there is no entry to take them from.
    EXPECT_TRUE(D().map().IsIslandPassed(0, "nowhere"));
    EXPECT_TRUE(D().map().encounterAttackers().empty());
}

TEST_F(ProgressModel, ARefillGivesTheTeamsEffectiveMaximum) {
    std::vector<tw::SerialError> errors;
    auto config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, TW_CONTENT_DIR);
    ASSERT_NE(config, nullptr);
    ProgressLinks::UseConfig(config.get());
    // The stats need both the configuration and the formation, and are set up before the team is
    // created, so that the new team has its RuntimeStat.
    TeamsStat::Setup(config.get(), &F());
    // The shipped Commander1 carries an energy bonus.
    ProgressTeam& team = F().CreateNewTeam(CommanderID::Commander1);
    const int teamID = team.ID();
    ASSERT_NE(team.RuntimeStat(), nullptr);
    const int effectiveMax = team.RuntimeStat()->Team()->EnergyMax();
    // If the bonus were gone, the effective maximum would equal the default one and the checks
    // below could no longer tell the two apart.
    ASSERT_NE(effectiveMax, Constant::Progress::maxEnergy) << "content lost Commander1's bonus";
    tw::DateTime::SetNowOverride(kNoon);
    const Formation::PlayedTeam lost[] = {{teamID, false}};
    F().OnBattleEnd(lost);
    // A hundred hours later the rest is long over, so this read applies the timed refill. The paid
    // refill below must reach the same maximum by its own path.
    tw::DateTime::SetNowOverride(kNoon + 100 * kHour);
    EXPECT_EQ(F().GetTeam(teamID)->energy(), effectiveMax);
    F().OnBattleEnd(lost);
    F().GetTeam(teamID)->RecoverEnergy();
    EXPECT_EQ(F().GetTeam(teamID)->storedEnergy(), effectiveMax);
    // Both were given the raw pointer to config, which is released when this test ends, before
    // TearDown runs, so they must let go of it here.
    TeamsStat::Clear();
    ProgressLinks::UseConfig(nullptr);
}
