/*
 * Drives the game through the fixture from splash to home, onto an island, through a fight, a win,
 * a restart and home again, comparing the logged calls with the expected sequence after each step.
 * Loads are started and left to run, so a test pumps frames until the flow is idle in the wanted
 * state before it looks at the result. Each Take() is expected to hold just the calls since the
 * one before. Two shorter tests cover the camera's placement and leaving a fight with raiders out.
 */
#include "FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "engine/audio/AudioSource.h"
#include "flow/AudioService.h"
#include "flow/CameraManager.h"
#include "flow/PersistentObjects.h"
#include "flow/SplashWindow.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "ui/screens/UIManager.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

using State = GameManager::State;
using Calls = std::vector<std::string>;

namespace {
// The persistent scene is left out by pointer. Comparing the rest with a single name then proves
// both that the new scene is loaded and that the old one is gone.
std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (auto& s : tw::World::Get().scenes())
        if (s.get() != tw::World::Get().persistentScene()) names.push_back(s->name());
    return names;
}
}  // namespace

TEST_F(FlowFixture, WholeWalkRunsEveryTransitionInOrder) {
    Boot();
    EXPECT_EQ(GameStateName(), "None");  // nothing but the splash yet
    SplashWindow* splash = tw::World::Get().FindObjectOfType<SplashWindow>();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->fillBar(), nullptr);
    RunFrames(60);  // half the splash fill, eased
    EXPECT_GT(splash->fillBar()->fillAmount(), 0.5f);
    EXPECT_LT(splash->fillBar()->fillAmount(), 1.f);
    EXPECT_FALSE(InState(State::Home));
    // An assertion, because everything after it depends on having reached home; going on from a
    // stuck load would only add misleading failures.
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    // Covers everything logged since the boot: the services are set up before the first Loading
    // state, and the home UI is prepared before the Home state begins.
    EXPECT_EQ(Take(), (Calls{"State.None", "Wingman.Setup", "UIManager.Setup", "Battlefield.Setup",
                             "State.Loading", "UIManager.PrepareHome", "State.Home",
                             "UIManager.OnEnterHome"}));
    // The splash stays up for its whole fill and is gone once home is shown.
    EXPECT_GE(tw::Time::time(), 2.0);
    RunFrames(3);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Home"}));
    EXPECT_EQ(tw::World::Get().activeScene()->name(), "Home");
    UIManager* ui = gm()->UIManager();
    // The home window hands over to the campaign map at once.
    EXPECT_FALSE(ui->IsWindowOpen(WindowID::Home));
    EXPECT_TRUE(ui->IsWindowOpen(WindowID::Map));
    EXPECT_TRUE(ui->IsWindowOpen(WindowID::Noti));
    EXPECT_EQ(gm()->Wingman()->AudioService()->musicSource()->clip().path, "audio/music/menu.ogg");

    // home -> island, ending in deployment.
    double loadStart = tw::Time::time();
    HomeToBattle();
    // Kept by name because the second trip from the map must log exactly the same steps as the
    // first.
    const Calls toIsland{"State.Loading",
                         "UIManager.OpenLoadWindowAndFill",
                         "UIManager.ClearHome",
                         "UIManager.PrepareBattle",
                         "Battlefield.PrepareBattle",
                         "CameraManager.PrepareBattle",
                         "UIManager.HideLoadWindow",
                         "State.Battle",
                         "UIManager.OnDeploy",
                         "Battlefield.WaitDeploy"};
    EXPECT_EQ(Take(), toIsland);
    EXPECT_GE(tw::Time::time() - loadStart, 1.0);  // the loading screen filled first
    EXPECT_TRUE(gm()->IsBattling());
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Island-c1-island-01"}));
    ASSERT_NE(gm()->Battlefield()->island(), nullptr);
    EXPECT_EQ(gm()->Battlefield()->island()->ID(), "c1-island-01");
    EXPECT_EQ(gm()->islandMeta()->IslandId(), "c1-island-01");
    EXPECT_TRUE(ui->IsWindowOpen(WindowID::Deploy));
    EXPECT_FALSE(ui->walletVisible());
    EXPECT_EQ(gm()->Wingman()->AudioService()->musicSource()->clip().path,
              "audio/music/battle.ogg");

    // Deploy and fight, then win.
    DeployAndFight();
    EXPECT_EQ(Take(), (Calls{"UIManager.RequestHideWindow", "Battlefield.Deploy",
                             "UIManager.OnStartBattle", "Battlefield.StartBattle"}));
    // No frame runs between this call and the check, so the end of the battle has to be carried
    // out within the call itself.
    gm()->RequestEndBattle(true);
    EXPECT_EQ(Take(), (Calls{"State.End", "Battlefield.OnEndGame", "UIManager.OnBattleEnd(True)"}));
    EXPECT_TRUE(ui->IsWindowOpen(WindowID::Win));

    // The win screen's home button: island -> home.
    gm()->LoadHomeFromBattle(false).Forget();
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    EXPECT_EQ(Take(), (Calls{"UIManager.OpenLoadWindowAndFill", "Battlefield.ClearBattle",
                             "State.Loading", "UIManager.PrepareHome", "UIManager.HideLoadWindow",
                             "State.Home", "UIManager.OnEnterHome"}));
    RunFrames(2);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Home"}));

    // The same island again from the map.
    HomeToBattle();
    EXPECT_EQ(Take(), toIsland);

    // Restart from the pause screen: island -> the same island.
    gm()->Wingman()->timeScale()->TurnAffect(TimescaleService::AffectID::Pause, true);
    // A restart reuses the battle UI: UIManager.ReloadBattle stands where the trip from home has
    // ClearHome and PrepareBattle.
    gm()->LoadBattleFromBattle(true).Forget();
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Battle); }));
    EXPECT_EQ(Take(), (Calls{"UIManager.OpenLoadWindowAndFill", "State.End",
                             "Battlefield.OnEndGame", "Battlefield.ClearBattle", "State.Loading",
                             "UIManager.ReloadBattle", "Battlefield.PrepareBattle",
                             "CameraManager.PrepareBattle", "UIManager.HideLoadWindow",
                             "State.Battle", "UIManager.OnDeploy", "Battlefield.WaitDeploy"}));
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 1.0f);
    EXPECT_EQ(gm()->iCampaign(), 0);
    EXPECT_EQ(gm()->islandMeta()->IslandId(), "c1-island-01");
    RunFrames(2);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Island-c1-island-01"}));

    // The deploy screen's exit: home again.
    gm()->LoadHomeFromBattle(true).Forget();
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    EXPECT_EQ(Take(),
              (Calls{"UIManager.OpenLoadWindowAndFill", "State.End", "Battlefield.OnEndGame",
                     "Battlefield.ClearBattle", "State.Loading", "UIManager.PrepareHome",
                     "UIManager.HideLoadWindow", "State.Home", "UIManager.OnEnterHome"}));
    RunFrames(2);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Home"}));

    // One persistent root all along: the home scene's later copies removed themselves.
    std::vector<GameManager*> managers;
    // Home has been loaded three times by now, so any copy that failed to remove itself would
    // raise these counts above 1.
    tw::World::Get().FindObjectsOfType(managers);
    EXPECT_EQ(managers.size(), 1u);
    std::vector<PersistentObjects*> roots;
    tw::World::Get().FindObjectsOfType(roots);
    EXPECT_EQ(roots.size(), 1u);
    EXPECT_EQ(GameStateName(), "Home");
}

TEST_F(FlowFixture, CameraIsPlacedFromTheIslandSettings) {
    BootToHome();
    HomeToBattle();
    CameraManager* cam = gm()->CameraManager();
    // 38 degrees is the camera's downward pitch, and its sine scales the island's radius to the
    // zoom range. With a radius of 10 that gives about 6.16 at the least, 12.31 at the most, and a
    // starting zoom of 9.23 halfway between.
    const float s = std::sin(glm::radians(38.f));
    const CameraAdjust& adjust = gm()->Battlefield()->Island()->cameraAdjust();
    const float r = adjust.islandRadius();
    const glm::vec3 c = adjust.center();
    EXPECT_NEAR(cam->orthoSizeMin(), r * s, 1e-4f);
    EXPECT_NEAR(cam->orthoSizeMax(), 2.f * r * s, 1e-4f);
    EXPECT_NEAR(cam->zoom(), 1.5f * r * s, 1e-4f);
    EXPECT_NEAR(cam->center().x, c.x, 1e-5f);
    // At a horizontal distance of 50, a height of 50 times tan 38, about 39.06, gives a line of
    // sight that drops by 38 degrees.
    EXPECT_NEAR(cam->center().y, 50.f * std::tan(glm::radians(38.f)), 1e-3f);
    EXPECT_NEAR(cam->center().z, c.z, 1e-5f);
    EXPECT_FLOAT_EQ(cam->radius(), 50.f);
    EXPECT_FLOAT_EQ(cam->horizontalAlpha(), -45.f);
    // At the base radius the camera looks at the island centre on the ground.
    glm::vec3 p = cam->cameraPosition();
    glm::vec3 f = glm::normalize(cam->cameraForward());
    // Follows the view ray to the plane y = 0. The camera is above the ground and looks down, so
    // f.y is negative and t positive: 39.06 / 0.616 is about 63.5, which covers 50 units
    // horizontally.
    float t = -p.y / f.y;
    glm::vec3 ground = p + f * t;
    EXPECT_NEAR(ground.x, c.x, 1e-3f);
    EXPECT_NEAR(ground.z, c.z, 1e-3f);
    ASSERT_NE(cam->MainCamera(), nullptr);
    glm::vec3 camPos = cam->MainCamera()->transform().position();
    // The manager's computed position must also have reached the scene's camera object, not just
    // the manager's own fields.
    EXPECT_NEAR(glm::length(camPos - p), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(cam->MainCamera()->orthographicSize(), cam->zoom());
    EXPECT_TRUE(cam->MainCamera()->orthographic());
}

// Leaving a fight for home from outside a frame (a test, a tool): each destroy then takes
// effect at once, and the pools' reset must not walk a list that the destroys change.
// Then the next battle loads as usual.
TEST_F(FlowFixture, LeavingAFightWithRaidersOutForHomeReleasesThePoolsAndTheNextBattleLoads) {
    BootToHome();
    HomeToBattle();
    DeployAndFight();
    // Waits until raiders exist, since without them the pools would have nothing out to release.
    // The larger limit of 3600 frames leaves time for the first team to appear.
    ASSERT_TRUE(RunUntil([&] { return !gm()->Battlefield()->AttackSide()->Teams().empty(); }, 60 * 60));
    // Called between frames, with true because the fight is still going on.
    gm()->LoadHomeFromBattle(true).Forget();
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    HomeToBattle();
    // The new battle must start with no raiders left over from the one that was abandoned.
    EXPECT_TRUE(gm()->Battlefield()->AttackSide()->Teams().empty());
}
