// Each tutorial step shown by the screen that owns it and completed by the action it
// teaches, in a real game from a new save: gestures go through the engine's scripted
// input and event system, buttons are pressed as a tap would.
#include "DebugFixture.h"

#include "battle/GatherArea.h"
#include "battle/Island.h"
#include "config/GameConfig.h"
#include "config/TutorialsConfig.h"
#include "progress/MapProgress.h"
#include "ui/screens/BattleWindow.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/DeployWindow.h"
#include "ui/screens/FormationWindow.h"
#include "ui/screens/InputReceiver.h"
#include "ui/screens/MapCampaign.h"
#include "ui/screens/MapWindow.h"
#include "ui/screens/TutorialWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

namespace {

constexpr TutorialID None = static_cast<TutorialID>(kEnumNone);

class TutorialStepsTest : public DebugFixture {
protected:
    void SetUp() override {
        DebugFixture::SetUp();
        tw::EventSystem::Get().Attach();
        input.Attach();
    }
    void TearDown() override {
        input.Detach();
        tw::EventSystem::Get().Detach();
        DebugFixture::TearDown();
    }
    TutorialWindow* tutorial() const { return Shortcut::Tutorial(); }
    MapProgress& map() const { return Progress::data()->map(); }
    MapWindow* mapWindow() const { return ui()->GetWindow<MapWindow>(WindowID::Map); }
    // Runs until that step's message is up (its intro over, touches let through).
    void ShownAndSettled(TutorialID step) {
        ASSERT_TRUE(RunUntil([&] { return tutorial()->shownStep() == step; }, 600))
            << fmt::format("{0} is not shown", step);
        ASSERT_TRUE(RunUntil([&] { return tutorial()->messageVisible(); }, 600));
        RunFrames(20);
    }
    // The hole's centre lies within the focus's rectangle.
    void ExpectHoleOver(tw::Transform* focus) const {
        ASSERT_NE(focus, nullptr);
        const tw::Box2 hole = tutorial()->hole()->canvasRect();
        const tw::Box2 target = focus->gameObject().GetComponent<tw::UIRect>()->canvasRect();
        const glm::vec2 c = (hole.min + hole.max) * 0.5f;
        EXPECT_TRUE(c.x >= target.min.x && c.x <= target.max.x && c.y >= target.min.y &&
                    c.y <= target.max.y)
            << "hole at " << c.x << "," << c.y;
    }
    int64_t Next(int64_t after = 1) const { return tw::Time::frameCount() + after; }
    void Play(int extra = 1) {
        while (!input.finishedAt(tw::Time::frameCount())) RunFrames(1);
        RunFrames(extra);
    }
    bool PauseInteractable() const {
        BattleWindow* battle = ui()->battleWindow();
        return battle && battle->pauseBtn() && battle->pauseBtn()->IsInteractable();
    }
    IslandButton* FirstIsland() const {
        std::vector<IslandButton*> all;
        tw::World::Get().FindObjectsOfType(all);
        for (IslandButton* b : all)
            if (b->IslandId() == "c1-island-01") return b;
        return nullptr;
    }
    GatherArea* FreeArea() const {
        for (GatherArea* a : bf()->island()->GatherAreas())
            if (a->isEmpty()) return a;
        return nullptr;
    }

    tw::ScriptedInput input;
};

}  // namespace

TEST(TutorialSteps, StepsWithoutAFocusAreCompactInTheShippedConfiguration) {
    std::vector<tw::SerialError> errors;
    std::shared_ptr<GameConfig> config = GameConfig::Load(tw::AssetRef("config/game-config.json"), errors);
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->Tutorials(), nullptr);
    for (TutorialID step : {TutorialID::BattleHandSlide, TutorialID::BattleHandPinch,
                            TutorialID::BattleTapDefender, TutorialID::BattleTapArea,
                            TutorialID::BattleDefenseMessage}) {
        SCOPED_TRACE(fmt::format("{0}", step));
        EXPECT_EQ(config->Tutorials()->GetTutorial(step).Mode(), TutorialMode::Compact);
    }
}

// The first seven steps, in the order a new player meets them.
TEST_F(TutorialStepsTest, NewGameTeachesIslandDeployAndTheBattleGesturesInOrder) {
    BootToHome();
    // The map: the furthest island, darkened around it.
    ShownAndSettled(TutorialID::MapTapIsland);
    IslandButton* island = FirstIsland();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(mapWindow()->furthestIsland(), island);
    EXPECT_TRUE(tutorial()->modeFull()->activeSelf());
    ExpectHoleOver(&island->transform());
    island->Button()->onClick.Invoke();
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::MapTapIsland);
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Battle); }));

    // The deploy screen: its button. Pressed with no team, it still teaches the step.
    ShownAndSettled(TutorialID::DeployTapDeploy);
    auto* deploy = ui()->GetWindow<DeployWindow>(WindowID::Deploy);
    ExpectHoleOver(&deploy->deployBtn()->transform());
    calls.clear();
    deploy->DeployBtnPressed();
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::DeployTapDeploy);
    EXPECT_FALSE(tutorial()->IsOpen());
    // The slots may have been filled from the teams played last; else deploy one.
    if (ui()->IsWindowOpen(WindowID::Deploy)) DeployAndFight(1);
    ASSERT_TRUE(RunUntil([&] { return Called("Battlefield.StartBattle"); }));

    // The battle: a slide, the pause button held while each step is up.
    ShownAndSettled(TutorialID::BattleHandSlide);
    EXPECT_TRUE(tutorial()->modeCompact()->activeSelf());
    EXPECT_FALSE(PauseInteractable());
    // Nor does the pause key get round it.
    input.Key(Next(), SDLK_ESCAPE);
    Play(2);
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Pause));
    // A slide inside the dead zone teaches nothing.
    input.Drag(Next(), {600.f, 500.f}, {610.f, 500.f}, 6);
    Play(5);
    EXPECT_EQ(tutorial()->shownStep(), TutorialID::BattleHandSlide);
    input.Drag(Next(), {300.f, 500.f}, {700.f, 500.f}, 16);
    Play(5);
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::BattleHandSlide);

    ShownAndSettled(TutorialID::BattleHandPinch);
    EXPECT_FALSE(PauseInteractable());
    input.Wheel(Next(), {0.f, 1.f});
    Play(2);
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::BattleHandPinch);

    ShownAndSettled(TutorialID::BattleTapDefender);
    auto* team = dynamic_cast<DefenseTeam*>(bf()->DefenseSide()->Teams().at(0));
    ASSERT_NE(team, nullptr);
    const glm::vec2 at = ScreenPointOf(team);
    // The compact step lets the tap through to the battle screen's touch surface.
    EXPECT_EQ(tw::EventSystem::Get().RaycastTop(at),
              &ui()->battleWindow()->inputReceiver()->gameObject());
    input.Tap(Next(), at);
    Play(2);
    ASSERT_EQ(bf()->selectTeam(), team);
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::BattleTapDefender);

    ShownAndSettled(TutorialID::BattleTapArea);
    EXPECT_EQ(bf()->selectTeam(), team);  // the intro did not drop the selection
    // A tap that sends nobody anywhere does not count.
    tutorial()->NotifyDone(TutorialID::BattleTapDefender);
    EXPECT_EQ(tutorial()->shownStep(), TutorialID::BattleTapArea);
    GatherArea* area = FreeArea();
    ASSERT_NE(area, nullptr);
    const tw::Bounds b = area->gameObject().GetComponentInChildren<tw::Collider>(true)->bounds();
    const glm::vec3 centre = (b.min + b.max) * 0.5f;
    bf()->OnUserTap(tw::Ray{centre + glm::vec3(0.f, 30.f, 0.f), glm::vec3(0.f, -1.f, 0.f)});
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::BattleTapArea);

    // The defence message goes by itself after five seconds of real time.
    ShownAndSettled(TutorialID::BattleDefenseMessage);
    EXPECT_TRUE(PauseInteractable());  // only the gesture steps hold it
    ASSERT_TRUE(RunUntil([&] { return !tutorial()->IsOpen(); }, 6 * 60));
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::BattleDefenseMessage);
    EXPECT_TRUE(PauseInteractable());
}

TEST_F(TutorialStepsTest, CommanderStepWaitsForTheSecondIslandAndACardTapCompletesIt) {
    BootToHome();
    // The new game's first step goes; the battle steps are behind the player.
    tutorial()->Owner()->HideWindow(WindowID::Tutorial);
    map().OnTutorialShowDone(TutorialID::BattleDefenseMessage);
    ASSERT_GE(mapWindow()->commanderUIs().size(), 2u);
    const std::string second = mapWindow()->campaigns()[0]->SecondIslandID();
    auto reshowMap = [&] {
        mapWindow()->Owner()->HideWindow(WindowID::Map);
        mapWindow()->Owner()->ShowWindow(WindowID::Map);
        RunFrames(90);
    };
    reshowMap();
    EXPECT_FALSE(tutorial()->IsOpen());

    map().OnBattleEnd(0, second, false);  // played, even lost
    reshowMap();
    ShownAndSettled(TutorialID::MapTapCommander);
    CommanderUI* card = mapWindow()->commanderUIs()[1];
    ExpectHoleOver(card->avatarImg());
    card->button()->onClick.Invoke();
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Formation));
    // Recorded, and the formation screen goes on with its own step (which is recorded
    // as soon as it starts).
    EXPECT_NE(tutorial()->shownStep(), TutorialID::MapTapCommander);
    ShownAndSettled(TutorialID::FormationTapArcher);
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::FormationTapArcher);
}

TEST_F(TutorialStepsTest, StepWhoseFocusLeavesTheScreenIsTakenDownUnrecorded) {
    BootToHome();
    map().OnTutorialShowDone(TutorialID::MapTapIsland);
    HomeToBattle();
    ShownAndSettled(TutorialID::DeployTapDeploy);
    // Deployed without the button (as the battle runner does): the deploy screen goes.
    DeployAndFight(1);
    RunFrames(5);
    EXPECT_FALSE(tutorial()->IsOpen());
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::MapTapIsland);
    // Nor does the battle skip ahead to its own steps.
    RunFrames(120);
    EXPECT_FALSE(tutorial()->IsOpen());
    EXPECT_TRUE(PauseInteractable());
}

TEST_F(TutorialStepsTest, FullStepBlocksTheMapOutsideItsHole) {
    BootToHome();
    ShownAndSettled(TutorialID::MapTapIsland);
    auto* shop = mapWindow()->gameObject().transform().Find("Shop");
    ASSERT_NE(shop, nullptr);
    const tw::Box2 r = shop->gameObject().GetComponent<tw::UIRect>()->screenRect();
    const glm::vec2 at = (r.min + r.max) * 0.5f;
    input.Tap(Next(), at);
    Play(3);
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Shop));
    EXPECT_EQ(tutorial()->shownStep(), TutorialID::MapTapIsland);
}
