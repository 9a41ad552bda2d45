// The campaign map over the real home screens: island states from the campaign progress,
// campaign unlocking, routes and arrows, the focus island, taps on islands, the cards.
#include "../screens/ScreensFixture.h"

#include "ui/screens/CommanderUI.h"
#include "ui/screens/MapCampaign.h"
#include "ui/screens/MapWindow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRect.h"
#include "progress/MapProgress.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using S = IslandUIState;

class MapWindowTest : public ScreensFixture {
protected:
    MapWindow* Map() const { return ui()->GetWindow<MapWindow>(WindowID::Map); }
    // Island states of one campaign, in list order.
    std::vector<S> States(int c) const {
        std::vector<S> out;
        for (IslandButton* b : Map()->campaigns()[static_cast<size_t>(c)]->islands()) out.push_back(b->state());
        return out;
    }
    IslandButton* Island(int c, size_t i) const {
        return Map()->campaigns()[static_cast<size_t>(c)]->islands()[i];
    }
    void Win(int c, const std::string& id) { Progress::data()->map().OnBattleEnd(c, id, true); }
    // The home screens built again from the progress, as on a return from a battle
    // (without the island's load in between).
    void ReenterHome() {
        ui()->frame()->ReActiveGroup(GroupID::Home);
        Map()->PrepareHome();
        ui()->OnEnterHome();
        RunFrames(1);
    }
};

}  // namespace

TEST_F(MapWindowTest, NewGameShowsTheMapWithOnlyTheFirstIslandReached) {
    BootToHome();
    ASSERT_NE(Map(), nullptr);
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Map));
    EXPECT_FALSE(ui()->IsWindowOpen(WindowID::Home));
    EXPECT_EQ(States(0), (std::vector<S>{S::Reached, S::NotReached, S::NotReached, S::NotReached,
                                         S::NotReached, S::NotReached}));
    // The second campaign is locked: even its start cannot be played.
    EXPECT_EQ(States(1), std::vector<S>(6, S::NotReached));
    EXPECT_EQ(Map()->LastUnlockCampaign(), 0);
    EXPECT_EQ(Map()->selectedCampaign(), 0);
    EXPECT_EQ(Map()->furthestIsland(), Island(0, 0));
    EXPECT_TRUE(Map()->campaigns()[0]->gameObject().activeSelf());
    EXPECT_FALSE(Map()->campaigns()[1]->gameObject().activeSelf());
    // Names, raiders and rewards: a reachable island shows its raiders, one out of reach not.
    EXPECT_EQ(Island(0, 0)->nameText()->text(), "Gull Rock");
    EXPECT_EQ(Island(0, 0)->attackerIconCount(), 1);
    EXPECT_EQ(Island(0, 1)->attackerIconCount(), 0);
    EXPECT_FLOAT_EQ(Island(0, 1)->nameText()->alpha(), 0.5f);
    EXPECT_TRUE(Island(0, 1)->islandImage()->grayscale());
    EXPECT_TRUE(Island(0, 0)->reward()->activeSelf());
}

TEST_F(MapWindowTest, IslandStatesFollowTheCampaignProgress) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> wins;
        std::vector<S> c0, c1;
        int lastUnlock;
        std::pair<int, size_t> focus;
    };
    const std::vector<S> locked(6, S::NotReached);
    const std::vector<Case> cases = {
        {"first island won", {{0, "c1-island-01"}},
         {S::Passed, S::Reached, S::NotReached, S::NotReached, S::NotReached, S::NotReached}, locked, 0, {0, 1}},
        // 02 forks to 03 and 04; 04 lies further east, so it is the focus.
        {"fork", {{0, "c1-island-01"}, {0, "c1-island-02"}},
         {S::Passed, S::Passed, S::Reached, S::Reached, S::NotReached, S::NotReached}, locked, 0, {0, 3}},
        // Routes work both ways: a won 03 reaches 02 behind it and 05 ahead.
        {"won island reaches both ends", {{0, "c1-island-03"}},
         {S::Reached, S::Reached, S::Passed, S::NotReached, S::Reached, S::NotReached}, locked, 0, {0, 4}},
        {"wins in the other campaign do not count here", {{1, "c1-island-01"}},
         {S::Reached, S::NotReached, S::NotReached, S::NotReached, S::NotReached, S::NotReached}, locked, 0,
         {0, 0}},
        // The last island of the first campaign unlocks the second.
        {"campaign boundary", {{0, "c1-island-06"}},
         {S::Reached, S::NotReached, S::NotReached, S::NotReached, S::Reached, S::Passed},
         {S::Reached, S::NotReached, S::NotReached, S::NotReached, S::NotReached, S::NotReached}, 1, {1, 0}},
    };
    BootToHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Progress::data()->map() = MapProgress{};
        Progress::data()->map().RuntimeSetup();
        for (const auto& [campaign, id] : c.wins) Win(campaign, id);
        ReenterHome();
        ASSERT_TRUE(ui()->IsWindowOpen(WindowID::Map));
        EXPECT_EQ(States(0), c.c0);
        EXPECT_EQ(States(1), c.c1);
        EXPECT_EQ(Map()->LastUnlockCampaign(), c.lastUnlock);
        EXPECT_EQ(Map()->selectedCampaign(), c.lastUnlock);
        EXPECT_EQ(Map()->furthestIsland(), Island(c.focus.first, c.focus.second));
    }
}

TEST_F(MapWindowTest, RoutesAreOpaqueOnlyBetweenWonIslandsAndArrowsPointAtTheNextOne) {
    BootToHome();
    Win(0, "c1-island-01");
    Win(0, "c1-island-02");
    ReenterHome();
    MapCampaign* campaign = Map()->campaigns()[0];
    MapCampaignLineDrawer* drawer = campaign->lineDrawer();
    ASSERT_EQ(drawer->lines().size(), campaign->connectIslands().size());
    for (size_t k = 0; k < campaign->connectIslands().size(); ++k) {
        const ConnectIsland& edge = campaign->connectIslands()[k];
        const bool bothWon = edge.first->state() == S::Passed && edge.second->state() == S::Passed;
        EXPECT_FLOAT_EQ(drawer->lines()[k]->alpha(), bothWon ? 1.f : 0.33f) << k;
        // The line spans the two islands and points from the first to the second.
        const glm::vec2 d = edge.second->CanvasCenter() - edge.first->CanvasCenter();
        EXPECT_NEAR(drawer->lines()[k]->rectTransform()->canvasRect().size().x, glm::length(d), 0.5f) << k;
        EXPECT_NEAR(drawer->lines()[k]->angleDegrees(), glm::degrees(std::atan2(d.y, d.x)), 0.01f) << k;
        // What is drawn is the turned strip from one island to the other.
        tw::UIDrawList list;
        drawer->lines()[k]->BuildMesh(list, 1.f);
        ASSERT_EQ(list.batches.size(), 1u);
        const auto& vertices = list.batches[0].mesh.vertices;
        ASSERT_EQ(vertices.size(), 4u);
        const glm::vec2 a = edge.first->CanvasCenter(), dir = glm::normalize(d);
        const float half = drawer->lines()[k]->rectTransform()->canvasRect().size().y * 0.5f;
        float lo = 1e9f, hi = -1e9f;
        for (const tw::UIVertex& v : vertices) {
            const glm::vec2 r = v.position - a;
            EXPECT_NEAR(std::abs(r.x * dir.y - r.y * dir.x), half, 0.5f) << k;
            lo = std::min(lo, glm::dot(r, dir));
            hi = std::max(hi, glm::dot(r, dir));
        }
        EXPECT_NEAR(lo, 0.f, 0.5f) << k;
        EXPECT_NEAR(hi, glm::length(d), 0.5f) << k;
    }
    // 02 won with 03 and 04 reached: two arrows, each from 02 a quarter of the way.
    ASSERT_EQ(drawer->arrowLines().size(), 2u);
    for (const ArrowLine& arrow : drawer->arrowLines()) EXPECT_EQ(arrow.start, Island(0, 1));
    EXPECT_EQ(drawer->arrowLines()[0].end, Island(0, 2));
    EXPECT_EQ(drawer->arrowLines()[1].end, Island(0, 3));
    const glm::vec2 s = Island(0, 1)->CanvasCenter(), e = Island(0, 2)->CanvasCenter();
    const glm::vec2 at = drawer->arrows()[0]->rectTransform()->canvasRect().center();
    EXPECT_NEAR(at.x, s.x + (e.x - s.x) * 0.25f, 0.5f);
    EXPECT_NEAR(at.y, s.y + (e.y - s.y) * 0.25f, 0.5f);
}

TEST_F(MapWindowTest, TappingAnIslandOutOfReachDoesNothingAReachedOneOpensDeploy) {
    BootToHome();
    calls.clear();
    Island(0, 1)->Button()->onClick.Invoke();
    RunFrames(5);
    EXPECT_FALSE(GameManager::isTransitioning());
    EXPECT_FALSE(Called("UIManager.OpenLoadWindowAndFill"));
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Map));

    Island(0, 0)->Button()->onClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Battle); }));
    EXPECT_EQ(gm()->islandMeta()->IslandId(), "c1-island-01");
    EXPECT_EQ(gm()->iCampaign(), 0);
    EXPECT_TRUE(ui()->IsWindowOpen(WindowID::Deploy));
}

TEST_F(MapWindowTest, CardsFollowTheFormationOrder) {
    tw::AppOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    BootGame(options);
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    Progress::data()->formation().CreateNewTeam(CommanderID::Commander3);
    Progress::data()->formation().CreateNewTeam(CommanderID::Commander1);
    ReenterHome();
    const auto& teams = Progress::data()->formation().teams();
    ASSERT_EQ(Map()->commanderUIs().size(), teams.size());
    for (size_t i = 0; i < teams.size(); ++i)
        EXPECT_EQ(Map()->commanderUIs()[i]->progressTeam(), &teams[i]) << i;
}

TEST_F(MapWindowTest, PressingTheSelectedTabAgainDoesNotScroll) {
    BootToHome();
    tw::UIRect* content = Map()->campaignScroll()->content();
    const glm::vec2 focused = content->anchoredPosition();
    content->SetAnchoredPosition(focused + glm::vec2(-300.f, 0.f));
    Map()->campaignTabs()->OnTabButtonPressed(0);
    EXPECT_EQ(content->anchoredPosition(), focused + glm::vec2(-300.f, 0.f));
    // A locked campaign's tab still shows its chart; the first tab then scrolls back.
    Map()->campaignTabs()->OnTabButtonPressed(1);
    EXPECT_EQ(Map()->selectedCampaign(), 1);
    Map()->campaignTabs()->OnTabButtonPressed(0);
    EXPECT_EQ(Map()->selectedCampaign(), 0);
    EXPECT_EQ(content->anchoredPosition(), focused);
}

// Wins reach the save files on disk, and a game started again from those files shows them
// on the map. With TW_MAP_SAVE_OUT set, each save is also copied to $TW_MAP_SAVE_OUT/<name>
// (a progress made by the game's own operations, to look at in a window run; the
// tutorial is marked done in all of them so the map is seen without its overlay).
TEST_F(MapWindowTest, WinsAreSavedAndAGameStartedFromThatSaveShowsThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> wins;
        std::vector<S> c0, c1;
    };
    const std::vector<Case> cases = {
        {"new-game", {}, {S::Reached, S::NotReached, S::NotReached, S::NotReached, S::NotReached,
                          S::NotReached},
         std::vector<S>(6, S::NotReached)},
        {"three-wins", {{0, "c1-island-01"}, {0, "c1-island-02"}, {0, "c1-island-03"}},
         {S::Passed, S::Passed, S::Passed, S::Reached, S::Reached, S::NotReached},
         std::vector<S>(6, S::NotReached)},
        {"second-campaign-three-wins",
         {{0, "c1-island-01"}, {0, "c1-island-02"}, {0, "c1-island-04"}, {0, "c1-island-05"},
          {0, "c1-island-06"}, {1, "c2-island-01"}, {1, "c2-island-02"}, {1, "c2-island-04"}},
         {S::Passed, S::Passed, S::Reached, S::Passed, S::Passed, S::Passed},
         {S::Passed, S::Passed, S::Reached, S::Passed, S::Reached, S::NotReached}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        BootToHome();
        for (const auto& [campaign, id] : c.wins) Win(campaign, id);
        Progress::data()->map().OnTutorialShowDone(TutorialID::FormationTapUpgrade);
        Progress::FlushPendingSave();
        const std::filesystem::path saved = dataDir.string() + "-" + c.name;
        std::filesystem::remove_all(saved);
        std::filesystem::copy(dataDir, saved, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(std::filesystem::exists(saved / "data.sav"));
        ASSERT_TRUE(std::filesystem::exists(saved / "hashcode.sav"));

        // A new start: nothing but the files is kept.
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        Progress::Clear();
        tw::Time::Reset();
        tw::Assets::ReleaseAll();
        tw::Input::Reset();
        tw::EventSystem::Get().Reset();
        tw::AppOptions options;
        options.headless = true;
        options.dataDir = saved.string();
        BootGame(options);
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
        EXPECT_EQ(States(0), c.c0);
        EXPECT_EQ(States(1), c.c1);
        EXPECT_EQ(Map()->LastUnlockCampaign(), c.c1[0] == S::NotReached ? 0 : 1);
        EXPECT_EQ(Progress::data()->map().LastTutorialShow(), TutorialID::FormationTapUpgrade);
        Progress::FlushPendingSave();
        if (const char* out = std::getenv("TW_MAP_SAVE_OUT")) {
            const std::filesystem::path keep = std::filesystem::path(out) / c.name;
            std::filesystem::remove_all(keep);
            std::filesystem::create_directories(keep.parent_path());
            std::filesystem::copy(saved, keep, std::filesystem::copy_options::recursive);
        }
        std::filesystem::remove_all(saved);
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        Progress::Clear();
    }
}
