/*
 * Drives the game manager through changes between home and battle, and checks which requests take
 * effect, which are refused with a warning and which are ignored in silence. Each test boots to
 * home first, starts a change as a detached task with Forget(), then steps frames until the wanted
 * state is idle. The evidence comes from the calls handed over by Take(), the captured log, and
 * the scenes left in the world. Take() and LogCapture are placed just before the action under
 * test, so that setup noise does not enter the counts.
 */
#include "FlowFixture.h"

#include "battle/Battlefield.h"
#include "engine/core/Scene.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "ui/screens/UIManager.h"

using State = GameManager::State;

namespace {
// Counts matches instead of stopping at the first, so a scene loaded twice shows up as 2.
int ScenesNamed(const std::string& name) {
    int n = 0;
    for (auto& s : tw::World::Get().scenes())
        if (s->name() == name) ++n;
    return n;
}
}  // namespace

TEST_F(FlowFixture, EndRequestCountsOnlyOnceInBattle) {
    BootToHome();
    // Outside a battle the request is ignored without a word.
    {
        tw::LogCapture log;
        gm()->RequestEndBattle(true);
        EXPECT_EQ(gm()->state(), State::Home);
        EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "RequestEndBattle"));
    }
    HomeToBattle();
    DeployAndFight();
    Take();
    // Opened after deployment, so the count of 1 below covers just the two requests: the first
    // logs and moves to End, the second finds the battle already over and logs nothing.
    tw::LogCapture log;
    gm()->RequestEndBattle(true);
    gm()->RequestEndBattle(false);
    EXPECT_EQ(gm()->state(), State::End);
    EXPECT_EQ(log.Count(tw::LogLevel::Log), 1);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "RequestEndBattle isWin True"));
    // The whole list is compared, so a second end call, or the window manager being told before
    // the battlefield, would fail here.
    EXPECT_EQ(Take(), (std::vector<std::string>{"State.End", "Battlefield.OnEndGame",
                                                "UIManager.OnBattleEnd(True)"}));
    EXPECT_TRUE(gm()->UIManager()->IsWindowOpen(WindowID::Win));
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Lose));
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Battle));
}

TEST_F(FlowFixture, LeavingDeployForcesTheEndAndResetsTimeScale) {
    BootToHome();
    HomeToBattle();
    EXPECT_TRUE(gm()->IsBattling());  // deployment is already the Battle state
    TimescaleService* ts = gm()->Wingman()->timeScale();
    ts->TurnAffect(TimescaleService::AffectID::TroopSelect, true);
    ts->TurnAffect(TimescaleService::AffectID::DebugX2, true);
    gm()->LoadHomeFromBattle(true).Forget();
    // No frame has run since the call, so the forced end and the time scale reset must happen
    // before the task first suspends.
    EXPECT_EQ(gm()->state(), State::End);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 1.0f);
    EXPECT_FALSE(ts->GetAffectStatus(TimescaleService::AffectID::TroopSelect));
    // A late end report after the forced end changes nothing.
    tw::LogCapture log;
    gm()->RequestEndBattle(false);
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Lose));
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "RequestEndBattle"));
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
}

TEST_F(FlowFixture, SecondTransitionWhileOneRunsIsRefused) {
    BootToHome();
    HomeToBattle();
    gm()->RequestEndBattle(true);
    Take();
    tw::LogCapture log;
    // A double tap on the result screen's home button.
    gm()->LoadHomeFromBattle(false).Forget();
    EXPECT_TRUE(GameManager::isTransitioning());
    gm()->LoadHomeFromBattle(false).Forget();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning,
                             "LoadHomeFromBattle refused: another scene change is still running"));
    // The other transitions are refused as well while it runs.
    gm()->LoadBattleFromBattle(false).Forget();
    gm()->LoadBattleFromHome(0, gm()->islandMeta()).Forget();
    // One warning each from the second LoadHomeFromBattle, from LoadBattleFromBattle and from
    // LoadBattleFromHome; the accepted first call adds none.
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 3);
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    // Extra frames give a wrongly started second load time to appear before the scenes are
    // counted.
    RunFrames(3);
    EXPECT_EQ(ScenesNamed("Home"), 1);
    EXPECT_EQ(ScenesNamed("Island-c1-island-01"), 0);
    auto calls = Take();
    // These counts run from the Take() before the double tap, so a refused call that still opened
    // the load window or cleared the battle would make them 2.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIManager.OpenLoadWindowAndFill"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Battlefield.ClearBattle"), 1);

    // Once it is over, the next one runs normally.
    HomeToBattle();
    // Drops the three earlier warnings, so the count of 1 below belongs to the second restart
    // alone.
    log.Clear();
    gm()->LoadBattleFromBattle(true).Forget();
    gm()->LoadBattleFromBattle(true).Forget();  // double tap on restart
    EXPECT_EQ(log.Count(tw::LogLevel::Warning), 1);
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Battle); }));
    RunFrames(3);
    EXPECT_EQ(ScenesNamed("Island-c1-island-01"), 1);
    EXPECT_EQ(ScenesNamed("Empty"), 0);
}

TEST_F(FlowFixture, FailedTransitionFreesTheNextOne) {
    BootToHome();
    // An island whose scene does not exist: the change stops at the load.
    tw::GameObject* go = tw::World::Get().CreateObject("Island-NOWHERE");
    auto* meta = go->AddComponent<IslandMetadata>();
    meta->Set(tw::AssetRef("scenes/no-such-island.scene.json"), "NOWHERE");
    {
        tw::LogCapture log;
        gm()->LoadBattleFromHome(1, meta).Forget();
        RunFrames(10);
        EXPECT_FALSE(GameManager::isTransitioning());
        EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "no-such-island"));
    }
    // The failure is not rolled back: state and campaign index keep the values set before the
    // load, and just the transition lock is released.
    EXPECT_EQ(gm()->state(), State::Loading);
    EXPECT_EQ(gm()->iCampaign(), 1);
}

TEST_F(FlowFixture, SecondGameManagerRemovesItself) {
    BootToHome();
    GameManager* first = gm();
    size_t before = tw::World::Get().objectCount();
    // The second manager is created inside the Update phase of a single frame, so the equal object
    // count afterwards shows that its object was also removed within that frame.
    int id = tw::World::Get().AddFrameCallback(tw::FramePhase::Update, [] {
        tw::World::Get().CreateObject("AnotherManager")->AddComponent<GameManager>();
    });
    tw::World::Get().Frame(1.f / 60.f);
    // Left registered, the callback would create another manager on every later frame.
    tw::World::Get().RemoveFrameCallback(id);
    EXPECT_EQ(GameManager::Ins(), first);
    EXPECT_EQ(tw::World::Get().objectCount(), before);
}
