// The win, lose and pause screens over real battles: what they show, what their home
// button commits, that restart commits nothing, and the pause effect on game time.
#include "ScreensFixture.h"

#include "ui/screens/BattleWindow.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/LoseWindow.h"
#include "ui/screens/PauseWindow.h"
#include "ui/screens/WinWindow.h"

#include "battle/House.h"
#include "battle/Island.h"
#include "engine/core/GameObject.h"
#include "progress/Inventory.h"
#include "progress/MapProgress.h"

namespace {

// The fixture's progress readers go straight to Progress::data(), so a test can take a value
// before a button press and compare it after. A result window's own numbers are a preview, and
// these readers show what was really committed.
class ResultScreensTest : public ScreensFixture {
protected:
    int Coins() const { return Progress::data()->inventory()[CurrencyID::Coin]; }
    int Gems() const { return Progress::data()->inventory()[CurrencyID::Gem]; }
    // Gives null while no campaign has been recorded, which is how fresh progress can look before
    // the first result is committed. It uses the island of the current battle, so gm() must
    // already have its island metadata.
    const IslandProgress* IslandRecord() const {
        const auto& campaigns = Progress::data()->map().campaigns();
        return campaigns.empty() ? nullptr : campaigns[0].GetIsland(gm()->islandMeta()->IslandId());
    }
    // No record counts as zero wins, so a test can check for zero before the first commit without
    // a separate null case. Losses() treats a missing record the same way.
    int Wins() const { return IslandRecord() ? IslandRecord()->WinCount() : 0; }
    int Losses() const { return IslandRecord() ? IslandRecord()->LoseCount() : 0; }
    // The team cards a result window shows: team and previewed energy, in order.
    static std::vector<std::pair<ProgressTeam*, int>> Cards(Orvel::LumoUI::Window* window) {
        std::vector<CommanderUI*> cards;
        // The cards come in hierarchy order, and the pairs hold team pointers. Comparing the
        // result therefore checks which team each card stands for and its place, not just the
        // numbers.
        window->gameObject().GetComponentsInChildren<CommanderUI>(cards);
        std::vector<std::pair<ProgressTeam*, int>> out;
        for (CommanderUI* card : cards) out.push_back({card->progressTeam(), card->energyShown()});
        return out;
    }
    // Ends the battle as won and expects the window open at once, with no frame run in between.
    // The window is looked up again on each call because a later battle may have its own. A failed
    // ASSERT leaves this helper but not the calling test.
    void WinNow() {
        gm()->RequestEndBattle(true);
        win = ui()->GetWindow<WinWindow>(WindowID::Win);
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(win->IsOpen());
    }
    // The press argument is a plain function pointer, so it accepts lambdas that capture nothing.
    // That is why the window is passed in and cast back to its own type by the caller.
    void GoHome(void (*press)(Orvel::LumoUI::Window*), Orvel::LumoUI::Window* window) {
        press(window);
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    }
    std::vector<int> Energies() const {
        std::vector<int> out;
        for (ProgressTeam* p : FormationTeams(2)) out.push_back(p->energy());
        return out;
    }

    WinWindow* win = nullptr;
};

// A path that is not found reads as inactive. activeSelf is the child's own flag, so a hidden
// parent does not make a child count as hidden here.
bool ActiveChild(Orvel::LumoUI::Window* window, const char* path) {
    tw::Transform* t = window->transform().Find(path);
    return t && t->gameObject().activeSelf();
}

}  // namespace

TEST_F(ResultScreensTest, FirstWinPaysHousesBonusAndRewardASecondOnlyCounts) {
    // A bonus of 5 coins per win for each of the two deployed teams gives the 10 bonus coins
    // expected below. The overlay must be in place before the boot reads the content.
    OverlayTeamStat(1, 5);
    BootToHome();
    HomeToBattle();
    DeployAndFight();
    int houseCoins = 0;
    // Summed before the win is requested, from the houses still standing, because the coin reward
    // depends on them.
    for (House* house : bf()->Island()->AliveHouses()) houseCoins += house->coinReward();
    ASSERT_EQ(bf()->Island()->AliveHouses().size(), 3u);
    ASSERT_EQ(houseCoins, 35);  // 15 + 10 + 10 on this island
    const int coins0 = Coins(), gems0 = Gems();

    WinNow();
    EXPECT_TRUE(win->hasReward());
    EXPECT_EQ(win->coins(), 35);
    EXPECT_EQ(win->bonusCoins(), 10);
    EXPECT_EQ(win->gems(), 5);  // the island's gem reward; the teams win no gems
    EXPECT_TRUE(ActiveChild(win, "Panel/Rewards"));
    EXPECT_TRUE(ActiveChild(win, "Panel/Rewards/Gem"));
    EXPECT_FALSE(ActiveChild(win, "Panel/Rewards/Commander"));
    // Both teams start at the full energy of 3, and the battle costs a surviving team one, so each
    // card shows 2.
    EXPECT_EQ(Cards(win), (std::vector<std::pair<ProgressTeam*, int>>{{FormationTeams(2)[0], 2},
                                                                      {FormationTeams(2)[1], 2}}));
    // Nothing is paid or recorded before the home button.
    EXPECT_EQ(Coins(), coins0);
    EXPECT_EQ(Wins(), 0);

    GoHome([](Orvel::LumoUI::Window* w) { static_cast<WinWindow*>(w)->HomeBtnPressed(); }, win);
    // 35 from the houses plus 10 bonus is 45, paid in one go by the home button.
    EXPECT_EQ(Coins(), coins0 + 45);
    EXPECT_EQ(Gems(), gems0 + 5);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(Energies(), (std::vector<int>{2, 2}));

    // The same island again: no reward shown or paid, but the win and the energy count.
    HomeToBattle();
    DeployAndFight();
    WinNow();
    // The island now has a win on record, so the reward is no longer offered. The window hides the
    // whole rewards panel and its title.
    EXPECT_FALSE(win->hasReward());
    EXPECT_EQ(win->coins() + win->bonusCoins() + win->gems(), 0);
    EXPECT_FALSE(ActiveChild(win, "Panel/Rewards"));
    EXPECT_FALSE(ActiveChild(win, "Panel/RewardsTitle"));
    GoHome([](Orvel::LumoUI::Window* w) { static_cast<WinWindow*>(w)->HomeBtnPressed(); }, win);
    EXPECT_EQ(Coins(), coins0 + 45);
    EXPECT_EQ(Gems(), gems0 + 5);
    EXPECT_EQ(Wins(), 2);
    // The second battle takes another point from each team, 3 to 2 to 1, although nothing was
    // paid.
    EXPECT_EQ(Energies(), (std::vector<int>{1, 1}));
}

TEST_F(ResultScreensTest, RestartFromTheWinScreenCommitsNothingAndTheRewardStaysOnOffer) {
    BootToHome();
    HomeToBattle();
    DeployAndFight();
    const int coins0 = Coins(), gems0 = Gems();
    WinNow();
    ASSERT_TRUE(win->hasReward());
    win->RestartBtnPressed();
    // The state was already Battle when the fight began, so Idle alone could pass before the
    // reload. The open deploy window is the sign that the new round is ready for teams.
    ASSERT_TRUE(RunUntil(
        [&] { return Idle(GameManager::State::Battle) && ui()->IsWindowOpen(WindowID::Deploy); }));
    EXPECT_EQ(Coins(), coins0);
    EXPECT_EQ(Gems(), gems0);
    EXPECT_EQ(Wins(), 0);
    EXPECT_EQ(Losses(), 0);
    // Energy is still at its maximum of 3, so the abandoned win cost the teams nothing either.
    EXPECT_EQ(Energies(), (std::vector<int>{3, 3}));
    EXPECT_FALSE(Progress::data()->map().IsIslandPassed(0, gm()->islandMeta()->IslandId()));

    DeployAndFight();
    WinNow();
    // With no win recorded, the island is still unpassed and the next victory offers the reward
    // again.
    EXPECT_TRUE(win->hasReward());
    EXPECT_GT(win->coins(), 0);
}

TEST_F(ResultScreensTest, FallenTeamPreviewsNoEnergyASurvivorOneLess) {
    BootToHome();
    HomeToBattle();
    DeployAndFight();
    auto teams = FormationTeams(2);
    DefenseTeam* fallen = TeamInBattle(teams[1]);
    ASSERT_NE(fallen, nullptr);
    // Struck down again each frame: a troop may not take damage at every moment.
    ASSERT_TRUE(RunUntil([&] {
        KillTeam(fallen);
        return !bf()->DefenseSide()->IsThisTeamSurvive(teams[1]->ID());
    }));
    // The other team must still stand, or the two cards below would have nothing to tell apart.
    ASSERT_TRUE(bf()->DefenseSide()->IsThisTeamSurvive(teams[0]->ID()));

    gm()->RequestEndBattle(false);
    auto* lose = ui()->GetWindow<LoseWindow>(WindowID::Lose);
    ASSERT_TRUE(lose && lose->IsOpen());
    // The survivor goes from 3 to 2, while the fallen team loses everything and shows 0.
    EXPECT_EQ(Cards(lose),
              (std::vector<std::pair<ProgressTeam*, int>>{{teams[0], 2}, {teams[1], 0}}));
    EXPECT_EQ(Energies(), (std::vector<int>{3, 3}));  // a preview only

    lose->HomeBtnPressed();
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    // The same team pointers are read again after the return home, so the preview of 2 and 0 is
    // compared with what was stored.
    EXPECT_EQ(teams[0]->energy(), 2);
    EXPECT_EQ(teams[1]->storedEnergy(), 0);
    EXPECT_EQ(Losses(), 1);
    EXPECT_EQ(Wins(), 0);
}

TEST_F(ResultScreensTest, PauseStopsGameTimeUntilResumedAndRestartLeavesNoEffect) {
    BootToHome();
    HomeToBattle();
    DeployAndFight();
    BattleWindow* battle = ui()->battleWindow();
    auto* pause = ui()->GetWindow<PauseWindow>(WindowID::Pause);
    ASSERT_NE(pause, nullptr);
    using Affect = TimescaleService::AffectID;

    battle->PauseBtnPressed();
    EXPECT_TRUE(pause->IsOpen());
    EXPECT_TRUE(timeScale()->GetAffectStatus(Affect::Pause));
    // Paused frames must add exactly nothing to game time, so the later comparison is for
    // equality, without a tolerance.
    const double t0 = tw::Time::time();
    RunFrames(30);
    EXPECT_EQ(tw::Time::time(), t0);

    pause->ResumeBtnPressed();
    EXPECT_FALSE(pause->IsOpen());
    EXPECT_FALSE(timeScale()->GetAffectStatus(Affect::Pause));
    RunFrames(2);
    EXPECT_GT(tw::Time::time(), t0);

    // Paused with a team selected, then restarted: nothing slows the next battle.
    timeScale()->TurnAffect(Affect::TroopSelect, true);
    battle->PauseBtnPressed();
    ASSERT_TRUE(timeScale()->GetAffectStatus(Affect::Pause));
    pause->RestartBtnPressed();
    ASSERT_TRUE(RunUntil(
        [&] { return Idle(GameManager::State::Battle) && ui()->IsWindowOpen(WindowID::Deploy); }));
    for (Affect a : {Affect::TroopSelect, Affect::Pause, Affect::DebugX2})
        EXPECT_FALSE(timeScale()->GetAffectStatus(a)) << static_cast<int>(a);
    // Separate from the status flags: the scale applied to the engine's clock must be back to 1
    // too.
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 1.f);
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Pause));
}
