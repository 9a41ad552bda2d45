/*
 * Drives the debug window's cheat panel through its own button handlers and checks what each does
 * to the saved progress, the running battle and the open windows. Tests boot to the home screen or
 * go on into a fight, then call OpenDebug, which fills the two pointers the rest of the test works
 * through. Grants are read back from Progress, while win, lose and kill are read back from the
 * game state, the result windows and the troops. The last test also runs on after the battle is
 * left, to see that its teams stop with it.
 */
#include "DebugFixture.h"

#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "progress/Inventory.h"
#include "ui/screens/CheatDropDown.h"
#include "ui/screens/CheatPanel.h"
#include "ui/screens/DebugWindow.h"

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the names straight from the enum's table, so a value added to the enum changes the
// expected list along with it and only the order and completeness of the drop-down are tested.
template <typename E>
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : tw::EnumInfo<E>::entries) names.emplace_back(e.name);
    return names;
}

class CheatPanelTest : public DebugFixture {
protected:
    // Call this only after the game has booted or a fight has begun, since it goes through ui().
    // The ASSERT macros return from a void function, so the window and panel are handed over in
    // the fields below rather than returned.
    void OpenDebug() {
        ui()->RequestOpenWindow(WindowID::Debug);
        debug = ui()->GetWindow<DebugWindow>(WindowID::Debug);
        ASSERT_NE(debug, nullptr);
        ASSERT_TRUE(debug->IsOpen());
        panel = debug->cheatPanel();
        ASSERT_NE(panel, nullptr);
        debug->CheatBtnPressed();
        ASSERT_TRUE(panel->visible());
    }
    Inventory& inventory() { return Progress::data()->inventory(); }

    DebugWindow* debug = nullptr;
    CheatPanel* panel = nullptr;
};

}  // namespace

TEST_F(CheatPanelTest, PanelStartsHiddenAndTheCheatButtonShowsIt) {
    BootToHome();
    // Both ways of reaching the window must agree even before anything has asked for it to open.
    EXPECT_EQ(ui()->debugWindow(), ui()->GetWindow<DebugWindow>(WindowID::Debug));
    ui()->RequestOpenWindow(WindowID::Debug);
    DebugWindow* window = ui()->GetWindow<DebugWindow>(WindowID::Debug);
    ASSERT_NE(window, nullptr);
    // Opening the window must not bring the panel up with it; that takes the cheat button.
    EXPECT_FALSE(window->cheatPanel()->visible());
    window->CheatBtnPressed();
    EXPECT_TRUE(window->cheatPanel()->visible());
    window->cheatPanel()->CloseBtnPressed();
    EXPECT_FALSE(window->cheatPanel()->visible());
}

TEST_F(CheatPanelTest, ListsHoldEveryValueInDeclarationOrder) {
    BootToHome();
    OpenDebug();
    EXPECT_EQ(panel->chestDropDown()->options(), Names<ChestID>());
    EXPECT_EQ(panel->itemDropDown()->options(), Names<ItemID>());
    EXPECT_EQ(panel->commanderDropDown()->options(), Names<CommanderID>());
    // A second set-up clears the lists first.
    panel->Setup();
    // Had Setup appended to the old options, the size here would be twice the number of items.
    EXPECT_EQ(panel->itemDropDown()->options().size(), Names<ItemID>().size());
    // Positions map back to the values at them; the arrows wrap.
    panel->itemDropDown()->SetValue(3);
    // Position 3 is the fourth entry of the table, counted from zero.
    EXPECT_EQ(panel->selectedItem(), tw::EnumInfo<ItemID>::entries[3].value);
    // The chest list still stands at position 0, so one step back lands on the last entry and the
    // next step forward returns to the first.
    panel->chestDropDown()->PrevBtnPressed();
    EXPECT_EQ(panel->selectedChest(), tw::EnumInfo<ChestID>::entries.back().value);
    panel->chestDropDown()->NextBtnPressed();
    EXPECT_EQ(panel->selectedChest(), tw::EnumInfo<ChestID>::entries.front().value);
}

TEST_F(CheatPanelTest, EachGrantButtonChangesTheProgress) {
    BootToHome();
    OpenDebug();
    // A new game may already hold some currency, so the grants are checked as differences from
    // these amounts and not as totals.
    const int coins = inventory()[CurrencyID::Coin];
    const int gems = inventory()[CurrencyID::Gem];
    panel->CoinBtnPressed(500);
    panel->GemBtnPressed(30);
    EXPECT_EQ(inventory()[CurrencyID::Coin], coins + 500);
    EXPECT_EQ(inventory()[CurrencyID::Gem], gems + 30);

    // The position and the expected name together pin the enum's order: entry 2 has to be
    // ChestID::Commander. The item list below does the same with entry 5 and Mines.
    panel->chestDropDown()->SetValue(2);
    const ChestID chest = panel->selectedChest();
    EXPECT_EQ(chest, ChestID::Commander);
    const int chests = inventory()[chest];
    panel->ChestBtnPressed(2);
    EXPECT_EQ(inventory()[chest], chests + 2);

    panel->itemDropDown()->SetValue(5);
    ASSERT_EQ(panel->selectedItem(), ItemID::Mines);
    // Items are kept as a list in which the same one can occur several times, so owning is counted
    // by occurrences. The lambda walks the inventory anew on each call, which lets the same check
    // run before and after the press.
    const auto owned = [&] {
        return std::count(inventory().items().begin(), inventory().items().end(), ItemID::Mines);
    };
    const auto mines = owned();
    panel->ItemBtnPressed();
    EXPECT_EQ(owned(), mines + 1);

    // A reference, so the team added by the button shows up in it; the old size has to be copied
    // out first.
    auto& teams = Progress::data()->formation().teams();
    const size_t count = teams.size();
    panel->commanderDropDown()->SetValue(4);
    const CommanderID commander = panel->selectedCommander();
    EXPECT_EQ(commander, tw::EnumInfo<CommanderID>::entries[4].value);
    panel->CommanderBtnPressed();
    ASSERT_EQ(teams.size(), count + 1);
    // The new team goes to the end of the formation, leaving the places of the earlier ones as
    // they were.
    EXPECT_EQ(teams.back().commanderID(), commander);
    // Grants leave the panel up so several can follow each other, while win and lose hide it.
    EXPECT_TRUE(panel->visible());
}

TEST_F(CheatPanelTest, WinAndLoseOutsideABattleDoNothingButHideThePanel) {
    BootToHome();
    OpenDebug();
    panel->WinBtnPressed();
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(gm()->state(), GameManager::State::Home);
    // The win button has just hidden the panel, so it is shown again; otherwise the check after
    // the lose button would pass without that button doing anything.
    debug->CheatBtnPressed();
    panel->LoseBtnPressed();
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(gm()->state(), GameManager::State::Home);
    // Nothing selected anywhere: the kill button is harmless too.
    panel->KillBtnPressed();
    EXPECT_EQ(gm()->state(), GameManager::State::Home);
}

TEST_F(CheatPanelTest, WinEndsTheBattleBeingFoughtAsAWin) {
    ToFight();
    OpenDebug();
    panel->WinBtnPressed();
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(gm()->state(), GameManager::State::End);
    // The state End is the same for both outcomes, so the window that opened is what tells a win
    // from a loss.
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Win));
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Lose));
}

TEST_F(CheatPanelTest, LoseEndsTheBattleBeingFoughtAsALoss) {
    ToFight();
    OpenDebug();
    panel->LoseBtnPressed();
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(gm()->state(), GameManager::State::End);
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Lose));
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Win));
}

TEST_F(CheatPanelTest, KillTakesOneTroopOfTheSelectedTeam) {
    ToFight();
    OpenDebug();
    DefenseTeam* team = TeamInBattle(FormationTeams(1)[0]);
    ASSERT_NE(team, nullptr);
    tw::Camera* camera = gm()->CameraManager()->MainCamera();
    // The kill button acts on the battlefield's selected team, so one is selected the way a player
    // does it: a ray from the camera through the team's place on the screen.
    bf()->OnUserTap(camera->ScreenPointToRay(ScreenPointOf(team)));
    ASSERT_EQ(bf()->selectTeam(), team);
    auto alive = [&] {
        return std::count_if(team->troops().begin(), team->troops().end(),
                             [](const Troop* t) { return t->IsAlive(); });
    };
    const auto before = alive();
    panel->KillBtnPressed();
    // The count is taken after two frames, leaving the battle time to work through the death.
    RunFrames(2);
    EXPECT_EQ(alive(), before - 1);
    EXPECT_TRUE(panel->visible());
}

TEST_F(CheatPanelTest, FrameCounterShowsFramesPerSecondAndGoesOnWhilePaused) {
    BootToHome();
    ui()->RequestOpenWindow(WindowID::Debug);
    DebugWindow* window = ui()->GetWindow<DebugWindow>(WindowID::Debug);
    ASSERT_NE(window, nullptr);
    // Three frames of 0.02 seconds each give a reading of 50.
    RunFrames(3, 1.f / 50.f);
    EXPECT_EQ(window->fps()->text(), "50");
    timeScale()->TurnAffect(TimescaleService::AffectID::Pause, true);
    // Thirty frames of 0.05 seconds make 1.5 seconds. The reading must fall from 50 to 20 although
    // the game is paused, so the counter cannot depend on scaled game time.
    RunFrames(30, 1.f / 20.f);
    EXPECT_EQ(window->fps()->text(), "20");
}

TEST_F(CheatPanelTest, WinWhileRaidersAreAshoreGoesHomeWithoutTouchingTheUnloadedIsland) {
    ToFight();
    OpenDebug();
    // Raiders ashore with a house in sight: their team holds on to it.
    auto ashore = [&] {
        // Looks for at least one team that is both on land and holding a target house. Teams of
        // another type fail the cast and are passed over.
        for (Team* team : bf()->AttackSide()->Teams())
            if (auto* raid = dynamic_cast<AttackTeam*>(team);
                raid && raid->state() == AttackTeam::State::OnLand && raid->targetHouse())
                return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(ashore, 60 * 90));
    panel->WinBtnPressed();
    ASSERT_TRUE(ui()->IsWindowOpen(WindowID::Win));
    // Home as the win window's button goes: from inside a frame.
    bool asked = false;
    // The callback would run on every Update until removed, so the flag keeps the load from being
    // started twice. It captures a local by reference and is therefore removed before the test
    // ends.
    const int cb = tw::World::Get().AddFrameCallback(tw::FramePhase::Update, [&] {
        if (!asked) gm()->LoadHomeFromBattle(false).Forget();
        asked = true;
    });
    RunFrames(1);
    tw::World::Get().RemoveFrameCallback(cb);
    // The island scene goes with its houses; the old battle's teams are not driven on.
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    // Reaching home is not enough: these further frames would drive any team left over from the
    // battle, and its target house went with the island.
    RunFrames(120);
    EXPECT_EQ(gm()->state(), GameManager::State::Home);
}
