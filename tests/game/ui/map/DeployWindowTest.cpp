// The deploy screen over a real island load: slots filled from the recent teams, the
// team selector, deploy refused without a team, teams handed over in slot order, exit.
#include "../screens/ScreensFixture.h"

#include "ui/screens/CommanderUI.h"
#include "ui/screens/DeployWindow.h"
#include "ui/screens/MapWindow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "progress/ProgressTeam.h"

namespace {

// Drives the deploy screen by invoking its buttons' click events and reads it back as plain
// values. Slots() gives formation indices and Listed() gives team pointers, so a test compares
// whole vectors. Choose, Clear, Slots and Listed dereference Deploy() unchecked, so ToDeploy() has
// to come first.
class DeployWindowTest : public ScreensFixture {
protected:
    // Looked up on each call, so no window pointer is kept across the restarts in the table-driven
    // test.
    DeployWindow* Deploy() const { return ui()->GetWindow<DeployWindow>(WindowID::Deploy); }
    // Points into the formation's own list, so teams are compared by address and subtracting
    // Team(0) turns such a pointer back into an index.
    ProgressTeam* Team(size_t i) const { return &Progress::data()->formation().teams()[i]; }
    // Teams beyond the two of a new game; a new team counts as the least recently played.
    void Own(std::vector<CommanderID> more) {
        for (CommanderID id : more) Progress::data()->formation().CreateNewTeam(id);
    }
    // The formation indices of the recent teams, least recent first.
    std::vector<size_t> Recent() const {
        std::vector<size_t> out;
        for (int id : Progress::data()->formation().recentPlayTeams())
            out.push_back(static_cast<size_t>(Progress::data()->formation().GetTeam(id) - Team(0)));
        return out;
    }
    // Energy is used up through lost battles. The cap of 10 keeps the loop from running forever if
    // a loss stops costing energy, and the assert then reports it. A failed assert leaves only
    // this helper, not the calling test.
    void Drain(ProgressTeam* team) {
        for (int i = 0; i < 10 && team->energy() > 0; ++i) team->OnBattleEnd(false);
        ASSERT_EQ(team->energy(), 0);
    }
    // Teams in the order the selector shows them. Meaningful once a slot has been tapped, since
    // the offer depends on what the slots hold.
    std::vector<ProgressTeam*> Listed() const {
        std::vector<ProgressTeam*> out;
        for (DeploySlotButton* entry : Deploy()->teamSelector()->slotButtons()) out.push_back(entry->team());
        return out;
    }
    // Formation index per slot, -1 for an empty one.
    std::vector<int> Slots() const {
        std::vector<int> got;
        for (DeploySlotButton* slot : Deploy()->slotButtons())
            got.push_back(slot->hasTeam() ? static_cast<int>(slot->team() - Team(0)) : -1);
        return got;
    }
    // Goes the player's way: the tap on the slot makes it the one being edited, then the tap on a
    // team fills it. Returns right after that second tap, because it can close the selector whose
    // entries are being walked.
    void Choose(size_t slot, ProgressTeam* team) {
        Deploy()->slotButtons()[slot]->button()->onClick.Invoke();
        for (DeploySlotButton* entry : Deploy()->teamSelector()->slotButtons())
            if (entry->team() == team) {
                entry->button()->onClick.Invoke();
                return;
            }
        ADD_FAILURE() << "team not offered";
    }
    void Clear(size_t slot) {
        Deploy()->slotButtons()[slot]->button()->onClick.Invoke();
        Deploy()->teamSelector()->clearButton()->onClick.Invoke();
    }
    // Precondition for the other slot helpers. Progress changes that should affect the initial
    // slots, such as Own or Drain, must be made before this call.
    void ToDeploy() {
        HomeToBattle();
        ASSERT_NE(Deploy(), nullptr);
        ASSERT_TRUE(Deploy()->IsOpen());
    }
};

}  // namespace

TEST_F(DeployWindowTest, ShowsTheIslandAndTheNewGameTeamsInTheFirstSlots) {
    BootToHome();
    ToDeploy();
    EXPECT_EQ(Deploy()->islandInfo()->islandName(), "Gull Rock");
    EXPECT_EQ(Deploy()->islandInfo()->attackerCount(), 1);
    ASSERT_EQ(Deploy()->slotButtons().size(), 4u);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, -1, -1}));
    // Militia teams without skill or item: the flag only; an empty slot shows none.
    EXPECT_EQ(Deploy()->slotButtons()[0]->badgesShown(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(Deploy()->slotButtons()[2]->badgesShown(), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_FALSE(Deploy()->teamSelector()->isOpen());
    EXPECT_TRUE(Deploy()->deployBtn()->activeSelf());
}

// Slots are filled from the back of the recent list. With three teams the list starts as {2, 1,
// 0}; playing team 2 moves it to the end, {1, 0, 2}, so the slots read 2, 0, 1 and the fourth
// stays empty. A drained team is skipped without leaving a gap: {3, 2, 1, 0} without team 1 gives
// 0, 2, 3.
TEST_F(DeployWindowTest, SlotsStartWithTheMostRecentTeamsThatHaveEnergy) {
    struct Case {
        const char* what;
        std::vector<CommanderID> more;
        std::vector<size_t> played;  // formation indices of one battle, in deployment order
        std::vector<size_t> drained;
        std::vector<size_t> recent;  // what the formation then holds, least recent first
        std::vector<int> slots;
    };
    using C = CommanderID;
    const std::vector<Case> cases = {
        {"most recent first", {C::Commander1}, {}, {}, {2, 1, 0}, {0, 1, 2, -1}},
        {"a team just played comes first", {C::Commander1}, {2}, {}, {1, 0, 2}, {2, 0, 1, -1}},
        {"only the four most recent", {C::Commander1, C::Commander3, C::Commander4}, {}, {},
         {4, 3, 2, 1, 0}, {0, 1, 2, 3}},
        {"a team without energy takes no slot", {C::Commander1, C::Commander3}, {}, {1},
         {3, 2, 1, 0}, {0, 2, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new game. The framework has already run SetUp once, so the teardown
        // comes first; the last case is torn down by the framework.
        TearDown();
        SetUp();
        BootToHome();
        Own(c.more);
        std::vector<Formation::PlayedTeam> played;
        for (size_t i : c.played) played.push_back({Team(i)->ID(), true});
        if (!played.empty()) Progress::data()->formation().OnBattleEnd(played);
        // Drains through the team itself rather than the formation, so the recent order stays as
        // it was.
        for (size_t i : c.drained) Drain(Team(i));
        // Checks the input before the screen is opened, so a wrong order in the formation is not
        // mistaken for a wrong slot fill.
        ASSERT_EQ(Recent(), c.recent);
        ToDeploy();
        EXPECT_EQ(Slots(), c.slots);
    }
}

// Six teams for four slots: 0 to 3 are placed and 4 and 5 are left to offer.
TEST_F(DeployWindowTest, TheSelectorListsOnlyTeamsInNoSlotAndFillsTheTappedSlot) {
    BootToHome();
    Own({CommanderID::Commander1, CommanderID::Commander3, CommanderID::Commander4, CommanderID::Commander5});
    ToDeploy();
    ASSERT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3}));

    // Editing a filled slot: its own team is not offered again.
    Deploy()->slotButtons()[0]->button()->onClick.Invoke();
    EXPECT_TRUE(Deploy()->teamSelector()->isOpen());
    EXPECT_FALSE(Deploy()->deployBtn()->activeSelf());
    EXPECT_FALSE(Deploy()->exitBtn()->activeSelf());
    EXPECT_FALSE(Deploy()->islandInfo()->gameObject().activeSelf());
    EXPECT_TRUE(Deploy()->teamSelectorCloseBtn()->activeSelf());
    EXPECT_EQ(Listed(), (std::vector<ProgressTeam*>{Team(4), Team(5)}));
    EXPECT_EQ(Deploy()->teamSelector()->dotLineLeaves().size(), 3u);
    // Closing without a choice must leave no slot marked as being edited.
    Deploy()->TeamSelectorCloseBtnPressed();
    EXPECT_FALSE(Deploy()->teamSelector()->isOpen());
    EXPECT_TRUE(Deploy()->deployBtn()->activeSelf());
    EXPECT_EQ(Deploy()->currentSlotBtn(), nullptr);

    Choose(0, Team(5));
    EXPECT_FALSE(Deploy()->teamSelector()->isOpen());
    EXPECT_EQ(Slots(), (std::vector<int>{5, 1, 2, 3}));
    EXPECT_EQ(Deploy()->currentSlotBtn(), nullptr);
    // The team taken out is offered again, the one put in is not: one slot per team.
    Deploy()->slotButtons()[1]->button()->onClick.Invoke();
    // The offer follows formation order, not the order in which teams were taken out.
    EXPECT_EQ(Listed(), (std::vector<ProgressTeam*>{Team(0), Team(4)}));
    Deploy()->TeamSelectorCloseBtnPressed();
    // Clearing leaves a hole; the team in slot 3 does not move up.
    Clear(2);
    EXPECT_FALSE(Deploy()->teamSelector()->isOpen());
    EXPECT_EQ(Slots(), (std::vector<int>{5, 1, -1, 3}));
    Deploy()->slotButtons()[3]->button()->onClick.Invoke();
    EXPECT_EQ(Listed(), (std::vector<ProgressTeam*>{Team(0), Team(2), Team(4)}));
}

TEST_F(DeployWindowTest, ATeamWithoutEnergyCannotBeChosen) {
    BootToHome();
    Drain(Team(1));
    ToDeploy();
    ASSERT_EQ(Slots(), (std::vector<int>{0, -1, -1, -1}));
    Deploy()->slotButtons()[1]->button()->onClick.Invoke();
    // The drained team is still listed, so the refusal has to come from the tap: the selector
    // stays open and the slot stays empty.
    ASSERT_EQ(Listed(), (std::vector<ProgressTeam*>{Team(1)}));
    Deploy()->teamSelector()->slotButtons()[0]->button()->onClick.Invoke();
    EXPECT_TRUE(Deploy()->teamSelector()->isOpen());
    EXPECT_EQ(Slots(), (std::vector<int>{0, -1, -1, -1}));
}

TEST_F(DeployWindowTest, DeployIsRefusedWithoutATeamAndHandsTheSlotsOverInOrder) {
    BootToHome();
    ToDeploy();
    Clear(0);
    Clear(1);
    ASSERT_EQ(Slots(), (std::vector<int>{-1, -1, -1, -1}));
    {
        tw::LogCapture log;
        // Drops the calls recorded while getting here, so the check below sees only what the
        // deploy press causes.
        calls.clear();
        Deploy()->DeployBtnPressed();
        // The battle starts some frames after a deploy, so its absence means something only after
        // a wait.
        RunFrames(30);
        EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "Require at least 1 team!"));
        EXPECT_TRUE(Deploy()->IsOpen());
        EXPECT_FALSE(Called("Battlefield.StartBattle"));
    }
    // Slot 3 first, then slot 1: the battle gets them in slot order.
    Choose(3, Team(0));
    Choose(1, Team(1));
    Deploy()->DeployBtnPressed();
    EXPECT_FALSE(Deploy()->IsOpen());
    ASSERT_TRUE(RunUntil([&] { return Called("Battlefield.StartBattle"); }));
    // Slot 1 holds team 1 and slot 3 holds team 0, so the order is {1, 0} although team 0 was
    // chosen first. Empty slots add no entry.
    EXPECT_EQ(bf()->DefenseSide()->progressTeams(), (std::vector<ProgressTeam*>{Team(1), Team(0)}));
}
// Calls the game manager directly, twice with no frame in between, so the second request arrives
// before the first has started the battle.
TEST_F(DeployWindowTest, ASecondDeployWhileTheFirstRunsIsIgnored) {
    BootToHome();
    ToDeploy();
    tw::LogCapture log;
    calls.clear();
    gm()->UserDeployDone(FormationTeams(2));
    gm()->UserDeployDone(FormationTeams(2));
    ASSERT_TRUE(RunUntil([&] { return Called("Battlefield.StartBattle"); }));
    // Extra frames let a wrongly accepted second deploy show up as more than two teams.
    RunFrames(30);
    EXPECT_EQ(bf()->DefenseSide()->deployedCount(), 2);
    EXPECT_EQ(bf()->DefenseSide()->Teams().size(), 2u);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning, "deployed already"));
}

TEST_F(DeployWindowTest, ExitGoesBackToTheMapOnce) {
    BootToHome();
    ToDeploy();
    // Entering home at boot is recorded too, so the counts below must start from zero.
    calls.clear();
    Deploy()->ExitBtnPressed();
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    // A repeated return home would come late; these frames give it time to be counted.
    RunFrames(5);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIManager.PrepareHome"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIManager.OpenLoadWindowAndFill"), 1);
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Map));
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Home));
    // Nothing was played: the first island is still the only one to play.
    EXPECT_EQ(ui()->GetWindow<MapWindow>(WindowID::Map)->campaigns()[0]->islands()[0]->state(),
              IslandUIState::Reached);
}
