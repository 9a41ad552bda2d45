// Effective team statistics over a small configuration (data/teams).
#include "config/GameConfig.h"
#include "config/TeamsStat.h"
#include "config/TroopsConfig.h"
#include "progress/Formation.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

// Loads the small configuration afresh for each test and owns the formation the teams live in.
// TeamsStat is a static registry that goes on using both after Setup, so TearDown clears it while
// these members still exist.
class TeamStatTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors,
                                  TW_TEST_DATA_DIR "/teams");
        ASSERT_TRUE(config);
        // The streamed text is evaluated only when the check fails, so errors[0] is not touched on
        // an empty list.
        ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    }
    void TearDown() override { TeamsStat::Clear(); }

    // The reference points into the formation's own records. Creating another team can move them,
    // so do not hold it across a second NewTeam call.
    ProgressTeam& NewTeam(CommanderID id) {
        ProgressTeam& team = formation.CreateNewTeam(id);
        return team;
    }
    // Sets the registry up on first use and then recalculates on each call, so a test can change
    // the progress and call this again. The statistic of a team stays the same object between
    // calls, which lets tests keep the returned reference.
    TeamStat& Refresh(int teamID) {
        if (!TeamsStat::setupDone()) TeamsStat::Setup(config.get(), &formation);
        TeamsStat::OnProgressDataChanged();
        TeamStat* stat = TeamsStat::GetRuntimeStat(teamID);
        EXPECT_NE(stat, nullptr);
        return *stat;
    }

    std::vector<tw::SerialError> errors;
    std::shared_ptr<GameConfig> config;
    Formation formation;
};

TEST_F(TeamStatTest, ArcherWorkedExample) {
    ProgressTeam& team = NewTeam(CommanderID::Commander3);
    team.SetClass(DefenderID::Archer);  // level 1
    team.IncreaseClassLevel();          // level 2
    team.IncreaseSkillLevel();          // level 1
    TeamStat& stat = Refresh(team.ID());
    // Class steps 0 and 1, skill step 0, then the commander's step.
    const auto& affects = stat.affectUnits();
    // Class level 2 gives two entries, skill level 1 gives one and the commander one. They are
    // listed in that order, so index 2 is the skill's and index 3 the commander's.
    ASSERT_EQ(affects.size(), 4u);
    EXPECT_EQ(affects[0].AffectID(), UpgradeID::Defense);
    EXPECT_EQ(affects[2].AffectID(), UpgradeID::SkillArcherNumberArrow);
    EXPECT_EQ(affects[3].AffectID(), UpgradeID::RecoverTime);
    EXPECT_FLOAT_EQ(stat.Member()->Defense(), 4.6f);  // 3 + 0.6 + 1
    // skillExtra returns a general type; the cast succeeds only if the archer's own kind of skill
    // data was copied.
    auto* volley = dynamic_cast<const DefenderArcherSEC*>(stat.Member()->skillExtra());
    ASSERT_NE(volley, nullptr);
    EXPECT_EQ(volley->NumberArrow(), 7);
    EXPECT_FLOAT_EQ(stat.Commander()->CommanderExtraStat().RecoverTime(), 6);
    EXPECT_EQ(stat.Item(), nullptr);
    // The shared asset is untouched; a second refresh gives the same numbers.
    EXPECT_FLOAT_EQ(config->Troops()->GetTroop(DefenderID::Archer).stat()->Defense(), 3);
    // Each refresh has to start again from the base values. Adding the steps to the already raised
    // copy would give 4.6 + 1.6 = 6.2. The volley pointer is read again below, so the copy must
    // also stay in place while the class is unchanged.
    Refresh(team.ID());
    EXPECT_FLOAT_EQ(stat.Member()->Defense(), 4.6f);
    EXPECT_EQ(volley->NumberArrow(), 7);
}

TEST_F(TeamStatTest, MilitiaTeamGetsOnlyItsCommanderStep) {
    ProgressTeam& team = NewTeam(CommanderID::CommanderBasic0);
    TeamStat& stat = Refresh(team.ID());
    // All three entries come from the commander: one raises the energy by 1.5 and two lower the
    // skill cost scale by 0.3 each. None touches Defense, which stays at its base of 3.
    ASSERT_EQ(stat.affectUnits().size(), 3u);
    EXPECT_EQ(stat.Team()->EnergyMax(), 4);                         // 3 + 1.5 truncated
    EXPECT_NEAR(stat.Team()->SkillUpgradeCostScale(), 0.4f, 1e-6);  // 1 - 0.3 - 0.3
    EXPECT_FLOAT_EQ(stat.Member()->Defense(), 3);
}

TEST_F(TeamStatTest, ClassChangeReplacesTheMemberCopy) {
    ProgressTeam& team = NewTeam(CommanderID::Commander3);
    team.SetClass(DefenderID::Infantry);
    team.IncreaseClassLevel();
    TeamStat& stat = Refresh(team.ID());
    // Kept only to compare addresses later. Once the class has changed, the copy behind it is
    // dropped and must not be read.
    const TroopStatConfig* infantry = stat.Member();
    EXPECT_FLOAT_EQ(infantry->Defense(), 9);  // 5 + 2 + 2
    team.SetClass(DefenderID::Archer);        // level back to 1
    Refresh(team.ID());
    EXPECT_NE(stat.Member(), infantry);
    EXPECT_FLOAT_EQ(stat.Member()->Defense(), 3.6f);  // a clean archer base: 3 + 0.6
    // The refreshes after the change do not reach back into the dropped copy.
    Refresh(team.ID());
    EXPECT_FLOAT_EQ(stat.Member()->Defense(), 3.6f);
}

TEST_F(TeamStatTest, ArcherRangeOnPikesAndSkillsWithoutSkillFileAreSkippedSilently) {
    ProgressTeam& team = NewTeam(CommanderID::Commander3);
    team.SetClass(DefenderID::Pike);
    team.IncreaseSkillLevel();
    // The capture has to be in place before Refresh, since that is where the effects are applied
    // and where a message would come from.
    tw::LogCapture log;
    TeamStat& stat = Refresh(team.ID());
    // Pike class step 0: ArcherRange +5 and SkillYDistance +2; pike skill step 0: SkillYDistance.
    EXPECT_FLOAT_EQ(stat.Member()->range().attack(), 10);
    EXPECT_EQ(stat.Member()->skillExtra(), nullptr);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 0);
}

// The counterpart of the pike test: range effects that a pike ignores do reach an archer. Two
// increases from level 1 make level 3, so class steps 0, 1 and 2 count.
TEST_F(TeamStatTest, ArcherRangeReachesArchers) {
    ProgressTeam& team = NewTeam(CommanderID::Commander3);
    team.SetClass(DefenderID::Archer);
    team.IncreaseClassLevel();
    team.IncreaseClassLevel();
    TeamStat& stat = Refresh(team.ID());
    EXPECT_FLOAT_EQ(stat.Member()->range().attack(), 15);
    EXPECT_FLOAT_EQ(stat.Member()->range().sight(), 25);
}

TEST_F(TeamStatTest, ItemCopyFollowsTheEquippedItem) {
    ProgressTeam& team = NewTeam(CommanderID::Commander3);
    team.SetEquip(ItemID::Warhammer);  // level 1
    team.IncreaseItemLevel();          // level 2
    TeamStat& stat = Refresh(team.ID());
    ASSERT_NE(stat.Item(), nullptr);
    EXPECT_FLOAT_EQ(stat.Item()->Cooldown(), 15);               // 20 - 25 %
    EXPECT_FLOAT_EQ(stat.Item()->AttackConfig().damage(), 45);  // 30 + 50 %
    // The configured cooldown is still 20, so the cut to 15 was made on the team's own copy.
    EXPECT_FLOAT_EQ(config->Items()->Item(ItemID::Warhammer)->Cooldown(), 20);
    // An item without configuration: no copy, and its effects are skipped.
    team.SetEquip(ItemID::Bomb);
    // The warhammer's copy has to go as well, or the team would keep the numbers of an item it no
    // longer carries.
    Refresh(team.ID());
    EXPECT_EQ(stat.Item(), nullptr);
}

TEST_F(TeamStatTest, RegistryKnowsEveryTeamAndNothingBeforeSetup) {
    TeamsStat::OnProgressDataChanged();  // before Setup: nothing
    EXPECT_EQ(TeamsStat::GetRuntimeStat(0), nullptr);
    NewTeam(CommanderID::Commander3);
    NewTeam(CommanderID::CommanderBasic0);
    // Setup builds statistics for the teams that exist at this moment, here IDs 0 and 1. ID 2
    // gives null until a refresh finds a third team.
    TeamsStat::Setup(config.get(), &formation);
    TeamStat* first = TeamsStat::GetRuntimeStat(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(TeamsStat::GetRuntimeStat(1), nullptr);
    EXPECT_EQ(TeamsStat::GetRuntimeStat(2), nullptr);
    NewTeam(CommanderID::Commander3);  // the formation's records move; statistics stay
    TeamsStat::OnProgressDataChanged();
    EXPECT_EQ(TeamsStat::GetRuntimeStat(0), first);
    // The statistic kept its address while the progress record may have moved, so the refresh must
    // point it at the record's present place.
    EXPECT_EQ(first->progress(), &formation.teams()[0]);
    EXPECT_NE(TeamsStat::GetRuntimeStat(2), nullptr);
    // Each team's copies have their own key.
    EXPECT_FALSE(first->key() == TeamsStat::GetRuntimeStat(1)->key() &&
                 first->key() == TeamsStat::GetRuntimeStat(2)->key());
}

// Builds a team for each commander from the shipped content, with classes and items dealt out in
// rotation, and checks that nothing logs an error and that the results stay within bounds.
TEST(TeamStatShipped, EveryShippedCommanderAndClassBuilds) {
    std::vector<tw::SerialError> errors;
    auto config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, TW_CONTENT_DIR);
    ASSERT_TRUE(config);
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    Formation formation;
    // All teams are created before any reference to one is taken, because creating a team can move
    // the records.
    for (CommanderID id : EnumValues<CommanderID>()) formation.CreateNewTeam(id);
    const DefenderID classes[] = {DefenderID::Militia, DefenderID::Infantry, DefenderID::Archer,
                                  DefenderID::Pike};
    int i = 0;
    for (ProgressTeam& team : formation.teams()) {
        // Classes repeat every 4 teams and items every 9, so the pairs vary: the team at i = 5
        // gets Infantry and the item at position 5. Militia teams are left without class or skill
        // levels.
        DefenderID cls = classes[i % 4];
        if (cls != DefenderID::Militia) {
            team.SetClass(cls);
            team.IncreaseClassLevel();
            team.IncreaseClassLevel();
            for (int s = 0; s < 3; ++s) team.IncreaseSkillLevel();
        }
        team.SetEquip(EnumAt<ItemID>(i % 9));
        team.IncreaseItemLevel();
        // SetEquip starts the item at level 1, so two increases bring it to level 3.
        team.IncreaseItemLevel();
        ++i;
    }
    tw::LogCapture log;
    TeamsStat::Setup(config.get(), &formation);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0) << log.Entries()[0].message;
    for (const ProgressTeam& team : formation.teams()) {
        TeamStat* stat = TeamsStat::GetRuntimeStat(team.ID());
        ASSERT_NE(stat, nullptr);
        EXPECT_LE(stat->Team()->TroopCount(), 18);
        EXPECT_GE(stat->Team()->EnergyMax(), 1);
        // Stacked reductions must not push the resistance below zero or the attack delay down to
        // zero.
        EXPECT_GE(stat->Member()->AttackEffectResistant(), 0);
        EXPECT_GT(stat->Member()->BaseAttackDelay(), 0);
        EXPECT_NE(stat->Item(), nullptr);
    }
    // There is no fixture to tear down here, so the registry is emptied by hand while the
    // configuration and formation it was given still exist.
    TeamsStat::Clear();
}

}  // namespace
