// The home stage of the real home scene behind the formation screen: the selected team's
// commander with its banner and one defender of its class, replaced when the team or its
// class changes, released when the home scene is left; and the scrolling water beside it.
#include "../ui/screens/ScreensFixture.h"

#include "ui/framework/CardSlider.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/FormationClassSelector.h"
#include "ui/screens/FormationSelectableBtn.h"
#include "ui/screens/FormationUpgradeZone.h"
#include "ui/screens/FormationWindow.h"

#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "config/TroopsConfig.h"
#include "flow/AssetLoader.h"
#include "flow/LayerHelper.h"
#include "flow/Shortcut.h"
#include "presentation/HomeStage.h"
#include "presentation/WaterWave.h"
#include "progress/Inventory.h"
#include "progress/ProgressTeam.h"
#include "troops/Defender.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"

#include <glm/gtx/norm.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <sstream>

namespace {

// Each test boots to home first and then calls OpenFormation, which fills `window` and `stage`;
// both are null until then. The helpers below read `stage` directly, so a test that destroys the
// stage has to point it at a new one before calling Showing or ModelsOnStage again.
class HomeStageTest : public ScreensFixture {
protected:
    // A reference into the live formation, so class and level changes made through the window show
    // up in later calls, and its address can be compared with the stage's team pointer.
    ProgressTeam& Team(size_t i) const { return Progress::data()->formation().teams()[i]; }
    const TroopsAssetConfig& Refs() const { return *Shortcut::Config()->TroopsAsset(); }
    AssetLoader& Loader() const { return *gm()->Wingman()->assetLoader(); }

    // The failed asserts in here return from this helper, not from the calling test. Team 0 is
    // requested before the window is shown, and the map is hidden as the formation screen takes
    // its place. On return both models of team 0 stand on the stage and no load is running.
    void OpenFormation() {
        window = ui()->GetWindow<FormationWindow>(WindowID::Formation);
        ASSERT_NE(window, nullptr);
        window->RequestShowTeamBeforeOnShow(&Team(0));
        ui()->frame()->HideWindow(WindowID::Map);
        ui()->frame()->ShowWindow(WindowID::Formation);
        stage = window->homeStage();
        ASSERT_NE(stage, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Showing(Team(0)); }, 600));
    }
    // Both models of the team stand on the stage.
    bool Showing(const ProgressTeam& team) const {
        // All the conditions are needed together: a model alone could still be the previous
        // team's, and a matching reference alone does not show that its model is there. The
        // references are worked out from the team's present class and level, so the same call asks
        // for a different defender after an upgrade.
        return stage->commander() && stage->defender() && stage->loadsRunning() == 0 &&
               stage->commanderAR() == Refs().GetCommanderAR(team.commanderID()) &&
               stage->defenderAR() == Refs().GetDefenderAR(team.classID(), team.classLevel());
    }
    // The models under the stage's holder, as the scene has them now.
    size_t ModelsOnStage() const {
        size_t n = 0;
        // A destroyed model can still be listed under the holder for a while, so those already
        // marked for destruction are left out of the count.
        for (tw::Transform* child : stage->troopsHolder()->transform().children())
            n += child->gameObject().isDestroying() ? 0 : 1;
        return n;
    }
    void TapCard(size_t i) {
        CommanderUI* card = window->commanderUIs()[i];
        ASSERT_NE(card, nullptr);
        // Fires the card's handler directly, without going through pointer input.
        card->button()->onClick.Invoke();
    }
    // The limit applies to the squared distance, so 1e-4 allows points up to 0.01 units apart.
    static bool Near(glm::vec3 a, glm::vec3 b) { return glm::distance2(a, b) < 1e-4f; }
    static glm::vec4 ColorOf(const ProgressTeam& team) {
        return team.RuntimeStat()->Commander()->CommanderExtraStat().Color();
    }
    // Every part of the model that wears the team's colours has this one; false when none.
    static bool Wears(const tw::GameObject& model, glm::vec4 want) {
        std::vector<tw::MeshRenderer*> parts;
        model.GetComponentsInChildren(parts, true);
        int painted = 0;
        for (tw::MeshRenderer* part : parts) {
            if (!Defender::IsTeamPart(part->gameObject().name())) continue;
            ++painted;
            // Red, green and blue are compared within a small tolerance; alpha is ignored.
            const tw::Color got = part->material()->color();
            if (std::abs(got.r - want.r) > 1e-4f || std::abs(got.g - want.g) > 1e-4f ||
                std::abs(got.b - want.b) > 1e-4f)
                return false;
        }
        return painted > 0;
    }

    FormationWindow* window = nullptr;
    HomeStage* stage = nullptr;
};

// Depth-first search below `t`, which is not tested itself. A child's whole subtree is searched
// before its next sibling, and null means no name matched.
tw::Transform* FindNamed(tw::Transform& t, const std::string& prefix) {
    for (tw::Transform* child : t.children()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Flag" would also find "Flag01".
        if (child->gameObject().name().rfind(prefix, 0) == 0) return child;
        if (tw::Transform* below = FindNamed(*child, prefix)) return below;
    }
    return nullptr;
}

}  // namespace

TEST_F(HomeStageTest, TheHomeSceneStageIsHiddenUntilTheFormationWindowShowsIt) {
    BootToHome();
    std::vector<HomeStage*> stages;
    // The `true` brings in inactive objects too; the stage is hidden at this point and would be
    // missed without it.
    tw::World::Get().FindObjectsOfType(stages, true);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_FALSE(stages[0]->gameObject().activeSelf());
    ASSERT_NE(stages[0]->troopsHolder(), nullptr);
    ASSERT_NE(stages[0]->commanderMarker(), nullptr);
    ASSERT_NE(stages[0]->defenderMarker(), nullptr);
    ASSERT_NE(stages[0]->flagMarker(), nullptr);
    OpenFormation();
    EXPECT_EQ(stage, stages[0]);
    EXPECT_TRUE(stage->gameObject().activeSelf());
    // No frame runs between closing and the checks, so the stage has to be hidden within this
    // call.
    window->OnCloseBtnPressed();
    EXPECT_FALSE(stage->gameObject().activeSelf());
    // The models stay for the next show: only a change of reference replaces them.
    EXPECT_NE(stage->commander(), nullptr);
    EXPECT_NE(stage->defender(), nullptr);
}

TEST_F(HomeStageTest, TheCommanderStandsAtItsMarkerWithItsBannerAndTheDefenderAtItsOwn) {
    BootToHome();
    OpenFormation();
    tw::GameObject* commander = stage->commander();
    tw::GameObject* defender = stage->defender();
    for (tw::GameObject* model : {commander, defender}) {
        EXPECT_EQ(model->transform().parent(), &stage->troopsHolder()->transform());
        EXPECT_EQ(model->layer(), LayerHelper::homeStageLayer);
        // The agent and the body are optional, so each is checked only where the model has one. An
        // active agent or a simulated body could move the model off its marker.
        if (auto* agent = model->GetComponent<tw::NavMeshAgent>()) {
            EXPECT_FALSE(agent->enabled());
        }
        if (auto* body = model->GetComponent<tw::Rigidbody>()) {
            EXPECT_TRUE(body->isKinematic());
        }
    }
    EXPECT_TRUE(
        Near(commander->transform().position(), stage->commanderMarker()->transform().position()));
    EXPECT_TRUE(
        Near(defender->transform().position(), stage->defenderMarker()->transform().position()));

    // The flag hangs below the commander in the hierarchy, yet it has to stand at its own marker,
    // not wherever the commander's pose would put it.
    tw::Transform* flag = FindNamed(commander->transform(), "Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(Near(flag->position(), stage->flagMarker()->transform().position()));
    EXPECT_EQ(flag->gameObject().layer(), LayerHelper::homeStageLayer);
    // The team's parts, the commander's banner among them, in the commander's colour.
    EXPECT_TRUE(Wears(*commander, ColorOf(Team(0))));
    EXPECT_TRUE(Wears(*defender, ColorOf(Team(0))));
    EXPECT_NE(FindNamed(*flag, "TeamBanner"), nullptr);
}

TEST_F(HomeStageTest, AnotherTeamReplacesTheCommanderAndKeepsTheSameDefender) {
    BootToHome();
    OpenFormation();
    // The test rests on these two facts: different commanders force a swap, and a shared class
    // lets the defender stay.
    ASSERT_NE(Team(0).commanderID(), Team(1).commanderID());
    ASSERT_EQ(Team(1).classID(), Team(0).classID());
    tw::GameObject* firstCommander = stage->commander();
    tw::GameObject* defender = stage->defender();
    const tw::AssetRef firstRef = stage->commanderAR();

    TapCard(1);
    ASSERT_TRUE(RunUntil([&] { return Showing(Team(1)); }, 600));
    EXPECT_EQ(stage->team(), &Team(1));
    EXPECT_NE(stage->commander(), firstCommander);
    EXPECT_EQ(stage->defender(), defender);  // same class and level: no reload
    // With equal colours the checks below would pass even if the defender had not been repainted.
    ASSERT_NE(ColorOf(Team(0)), ColorOf(Team(1)));
    EXPECT_TRUE(Wears(*stage->commander(), ColorOf(Team(1))));
    EXPECT_TRUE(Wears(*defender, ColorOf(Team(1))));  // now in the second team's colours
    RunFrames(1);
    EXPECT_EQ(ModelsOnStage(), 2u);  // the first commander is gone from the scene
    // Team 0 brought a commander and a defender, and team 1 adds just its commander: 2 + 1 = 3.
    EXPECT_EQ(stage->loadedARs().size(), 3u);
    // Kept loaded until the home scene is left, so coming back costs no load.
    EXPECT_NE(Loader().GetInstantAsset(firstRef), nullptr);

    // Re-selecting a team with the same commander and class keeps both models.
    tw::GameObject* second = stage->commander();
    // A separate object with the same id and commander. The team pointer changes but the model
    // references do not, so a stage that reloaded on a new pointer would fail here.
    ProgressTeam twin(Team(1).ID(), Team(1).commanderID());
    stage->SetTeam(&twin);
    RunFrames(5);
    EXPECT_EQ(stage->commander(), second);
    EXPECT_EQ(stage->defender(), defender);
}

TEST_F(HomeStageTest, RaisingTheClassSwapsOnlyTheDefender) {
    BootToHome();
    // Earned before the window opens, to pay for the two upgrades made below.
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 500);
    OpenFormation();
    tw::GameObject* commander = stage->commander();
    FormationUpgradeZone* zone = window->upgradeZone();
    // The class is picked first and then confirmed with the upgrade button; the team's class is
    // checked after both steps.
    zone->classSelector()->classButtons()[1]->Click();  // Archer
    zone->upgradeBtn()->onClick.Invoke();
    ASSERT_EQ(Team(0).classID(), DefenderID::Archer);
    ASSERT_TRUE(RunUntil([&] { return Showing(Team(0)); }, 600));
    tw::GameObject* archer = stage->defender();
    EXPECT_EQ(stage->commander(), commander);

    zone->classNextLevelBtn()->Click();
    zone->upgradeBtn()->onClick.Invoke();
    // The class stays Archer, so it is the level alone that changes the defender's reference and
    // forces the second swap.
    ASSERT_EQ(Team(0).classLevel(), 2);
    ASSERT_TRUE(RunUntil([&] { return Showing(Team(0)); }, 600));
    EXPECT_NE(stage->defender(), archer);
    EXPECT_EQ(stage->defenderAR(), Refs().GetDefenderAR(DefenderID::Archer, 2));
    EXPECT_EQ(stage->commander(), commander);
    RunFrames(1);
    EXPECT_EQ(ModelsOnStage(), 2u);
}

TEST_F(HomeStageTest, OverlappingRequestsLeaveOnlyTheLastTeamOnTheStage) {
    BootToHome();
    OpenFormation();
    // Both requests start before either model has loaded.
    stage->SetTeam(&Team(0));
    stage->SetTeam(&Team(1));
    stage->SetTeam(&Team(0));
    stage->SetTeam(&Team(1));
    ASSERT_TRUE(RunUntil([&] { return Showing(Team(1)); }, 600));
    // Extra frames give a late load from an earlier request the chance to finish; it must neither
    // replace the chosen team nor add a third model.
    RunFrames(30);
    EXPECT_TRUE(Showing(Team(1)));
    EXPECT_EQ(ModelsOnStage(), 2u);
}

TEST_F(HomeStageTest, LeavingForABattleReleasesEveryModelLoadedOnTheStage) {
    BootToHome();
    OpenFormation();
    TapCard(1);
    ASSERT_TRUE(RunUntil([&] { return Showing(Team(1)); }, 600));
    // A copy of its own, because the stage is gone by the time the references are checked.
    const std::set<tw::AssetRef> loaded = stage->loadedARs();
    ASSERT_EQ(loaded.size(), 3u);  // two commanders, one militia
    // Closing just hides the stage and keeps its models, so the release checked below has to come
    // from leaving home.
    window->OnCloseBtnPressed();

    HomeToBattle();
    // The battle has not deployed anyone yet, so no troop template is loaded for it.
    for (const tw::AssetRef& ref : loaded)
        EXPECT_EQ(Loader().GetInstantAsset(ref), nullptr) << ref.path;
    std::vector<HomeStage*> stages;
    tw::World::Get().FindObjectsOfType(stages, true);
    EXPECT_TRUE(stages.empty());
}

TEST_F(HomeStageTest, ClearingWhileAModelLoadsReleasesItAndPlacesNothing) {
    BootToHome();
    OpenFormation();
    stage->SetTeam(&Team(1));  // the second commander starts loading
    // Makes sure the clear really starts in the middle of a load; otherwise the test would show
    // nothing about that case.
    ASSERT_GT(stage->loadsRunning(), 0);
    tw::Task<> clear = stage->ClearHome();
    ASSERT_TRUE(RunUntil([&] { return clear.IsCompleted(); }, 600));
    RunFrames(1);
    EXPECT_EQ(stage->commander(), nullptr);
    EXPECT_EQ(stage->defender(), nullptr);
    EXPECT_EQ(ModelsOnStage(), 0u);
    EXPECT_TRUE(stage->loadedARs().empty());
    // The references cover team 0's commander, which was already standing, team 1's, which was
    // still loading, and the defender the two teams share.
    for (const tw::AssetRef& ref : {Refs().GetCommanderAR(Team(0).commanderID()),
                                    Refs().GetCommanderAR(Team(1).commanderID()),
                                    Refs().GetDefenderAR(DefenderID::Militia, 0)})
        EXPECT_EQ(Loader().GetInstantAsset(ref), nullptr) << ref.path;
}

TEST_F(HomeStageTest, AStageThatGoesWhileAModelLoadsLeavesNothingBehind) {
    BootToHome();
    OpenFormation();
    stage->SetTeam(&Team(1));
    ASSERT_GT(stage->loadsRunning(), 0);
    // From here on `stage` must not be used, which is why the check below searches the whole
    // world, inactive objects included, rather than the holder.
    tw::GameObject::Destroy(&stage->gameObject());
    RunFrames(10);
    // The load that was running places no commander anywhere once the stage is gone.
    std::vector<DefenderCommander*> commanders;
    tw::World::Get().FindObjectsOfType(commanders, true);
    EXPECT_TRUE(commanders.empty());
}

TEST_F(HomeStageTest, TheFormationWindowTakesUpTheStageOfAHomeSceneLoadedAgain) {
    BootToHome();
    OpenFormation();
    window->OnCloseBtnPressed();
    // The scene's stage goes, as with a home scene replaced while the window stays built.
    tw::GameObject::Destroy(&stage->gameObject());
    // Lets the destruction finish, so the old stage is out of the scene before the new one is
    // made.
    RunFrames(1);
    tw::GameObject* fresh = tw::World::Get().CreateObject("HomeStage");
    HomeStage* next = fresh->AddComponent<HomeStage>();
    // Unlike OpenFormation, no team is requested here, and the window is still expected to show
    // team 0.
    ui()->frame()->HideWindow(WindowID::Map);
    ui()->frame()->ShowWindow(WindowID::Formation);
    EXPECT_EQ(window->homeStage(), next);
    EXPECT_TRUE(fresh->activeSelf());
    // Showing reads the fixture's pointer, which still names the destroyed stage.
    stage = next;
    ASSERT_TRUE(RunUntil([&] { return Showing(Team(0)); }, 600));
}

TEST_F(HomeStageTest, ACommanderWithoutAFlagIsShownAndTheFaultLogged) {
    const std::string ref = "templates/troops/commander-basic0.template.json";
    // The commander's own template with its model taken away: nothing named "Flag" below it.
    std::ifstream in(std::filesystem::path(savedRoots.front()) / ref);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json tmpl = nlohmann::json::parse(text.str());
    auto& components = tmpl["object"]["components"];
    // Erasing returns the iterator after the removed entry, so the loop advances by itself only
    // when it keeps one.
    for (auto it = components.begin(); it != components.end();)
        it = (*it)["type"] == "ModelRenderer" ? components.erase(it) : it + 1;
    // Put in place before the boot, so that the game loads the altered template.
    OverlayContent(ref, tmpl.dump());
    tw::LogCapture log;
    BootToHome();
    // Confirms that team 0 really uses the altered template; with another commander the missing
    // flag would go untested.
    ASSERT_EQ(Shortcut::Config()->TroopsAsset()->GetCommanderAR(Team(0).commanderID()).path, ref);
    OpenFormation();
    EXPECT_NE(stage->commander(), nullptr);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Flag not found!"));
}

TEST(WaterWaveOffset, RunsFromZeroTowardsMinusTheLoopAndWraps) {
    struct Case {
        float seconds, want;
    };
    // At -0.04 per second with a loop of 1: -0.5 after 12.5 s, back near 0 at 25 s.
    for (Case c : {Case{0.f, 0.f}, Case{12.5f, -0.5f}, Case{24.f, -0.96f}, Case{26.f, -0.04f}}) {
        float offset = 0.f;
        // A hundred steps per second, rounded because the product may not be exact: 12.5 s gives
        // 1250 steps of -0.0004 each, or -0.5. At 26 s, 2600 steps add up to -1.04, which wraps to
        // -0.04.
        const int frames = int(std::lround(c.seconds * 100.f));
        for (int i = 0; i < frames; ++i) offset = WaterWave::NextOffset(offset, 0.01f, -0.04f, 1.f);
        // The tolerance equals five steps, enough for the rounding error that builds up over
        // thousands of additions.
        EXPECT_NEAR(offset, c.want, 2e-3f) << c.seconds << " s";
        EXPECT_LE(offset, 0.f);
        EXPECT_GT(offset, -1.f);
    }
}

TEST_F(HomeStageTest, TheWaterBesideTheStageScrollsItsOwnCopyOfTheWaterMaterial) {
    BootToHome();
    OpenFormation();
    std::vector<WaterWave*> waves;
    tw::World::Get().FindObjectsOfType(waves, true);
    ASSERT_EQ(waves.size(), 1u);
    WaterWave* water = waves[0];
    ASSERT_NE(water->material(), nullptr);
    auto* renderer = water->gameObject().GetComponent<tw::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The renderer has to draw the very instance that the wave scrolls, or the movement would not
    // be seen.
    EXPECT_EQ(renderer->sharedMaterial().get(), water->material());
    const auto shared = tw::Material::Load(Shortcut::Config()->Materials()->WaterWave());
    EXPECT_NE(shared.get(), water->material());
    EXPECT_EQ(water->material()->mainTextureRef(), shared->mainTextureRef());
    // The wave has been running since the scene loaded, so the distance is measured from here and
    // not from zero.
    const float before = water->offset();
    RunFrames(60);
    // Sixty frames are one second of game time, hence -0.04. This holds as long as the offset does
    // not wrap in between, so the start has to lie above about -0.96.
    EXPECT_NEAR(water->offset() - before, -0.04f, 2e-3f);
    EXPECT_FLOAT_EQ(water->material()->mainTextureOffset().y, water->offset());
    EXPECT_EQ(shared->mainTextureOffset().y, 0.f);  // the shared material stays as authored
}
