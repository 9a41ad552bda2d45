#include "battle/GatherArea.h"
#include "battle/GatherAreaAnchor.h"
#include "battle/sides/Side.h"
#include "battle/sides/Team.h"
#include "config/TroopStatConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "troops/Troop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TestTroop : public Troop {
public:
    std::string KindName() const override { return commander ? "Chief" : "Soldier"; }
    bool IsCommander() const override { return commander; }
    void Join(::Team* team) { SetupTroop(team, &stat); }

    bool commander = false;
    TroopStatConfig stat;
};

class TestSide : public Side {
public:
    tw::Task<> ClearBattle() override { co_return; }
    void OnAllTeamDie() override { ++allDead; }
    Team* Add(std::unique_ptr<Team> team) { return AddTeam(std::move(team)); }

    int allDead = 0;
};

class TeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        GatherAreaAnchor::Setup();
        side.PrepareBattle(nullptr, nullptr, SideID::Attack);
        NewTeam();
        // The area's corner at (100, 0, 50), facing forward.
        area = tw::World::Get().CreateObject("Area")->AddComponent<GatherArea>();
        area->transform().SetPosition({100.f, 0.f, 50.f});
    }
    void TearDown() override { tw::World::Get().Clear(); }

    // A fresh, empty team on the side (for a table of cases in one test).
    void NewTeam() {
        team = side.Add(std::make_unique<Team>());
        team->Setup(&side);
    }

    TestTroop* AddTroop(glm::vec3 position, bool commander = false) {
        auto* troop = tw::World::Get().CreateObject("Troop")->AddComponent<TestTroop>();
        troop->transform().SetPosition(position);
        troop->commander = commander;
        troop->Join(team);
        return troop;
    }
    // Index in the formation table of the point troop i was given.
    int PointOf(int i) const {
        const std::vector<glm::vec3>& points =
            *GatherAreaAnchor::GetTeamAnchors(*area, static_cast<int>(team->troops().size())).first;
        for (size_t j = 0; j < points.size(); ++j)
            if (glm::distance(points[j], team->troopAnchor(i)) < 1e-5f) return static_cast<int>(j);
        return -1;
    }

    TestSide side;
    Team* team = nullptr;
    GatherArea* area = nullptr;
};

}  // namespace

TEST_F(TeamTest, CentroidIsTheMeanAndZeroWithoutTroops) {
    EXPECT_EQ(team->GetCentroid(), glm::vec3(0.f));
    AddTroop({1.f, 0.f, 2.f});
    AddTroop({3.f, 2.f, -2.f});
    EXPECT_EQ(team->GetCentroid(), glm::vec3(2.f, 1.f, 0.f));
}

TEST_F(TeamTest, TheLastDeathRemovesTheTeamInTheSameCall) {
    TestTroop* a = AddTroop({0.f, 0.f, 0.f});
    TestTroop* b = AddTroop({1.f, 0.f, 0.f});
    EXPECT_EQ(side.troops(), (std::vector<Troop*>{a, b}));
    a->Kill(Troop::DeathCause::Sea);
    EXPECT_EQ(side.Teams(), std::vector<Team*>{team});
    EXPECT_EQ(side.troops(), std::vector<Troop*>{b});
    EXPECT_FALSE(team->isDead());
    b->OnAttacked(glm::vec3(0.f), 1e6f);
    EXPECT_TRUE(team->isDead());
    EXPECT_TRUE(side.Teams().empty());
    EXPECT_TRUE(side.troops().empty());
    EXPECT_EQ(side.allDead, 1);
    // A late report from a dead troop changes nothing.
    team->OnTroopDie(b);
    EXPECT_EQ(side.allDead, 1);
}

TEST_F(TeamTest, InitialAnchorsAreTheTableInOrder) {
    team->InitCalculateAnchor(*area, 9);
    auto [points, k] = GatherAreaAnchor::GetTeamAnchors(*area, 9);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(team->commanderIndex(), 4);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(team->troopAnchor(i), (*points)[static_cast<size_t>(i)]);
}

TEST_F(TeamTest, ALineFromWestToEastKeepsItsOrder) {
    // Three troops in a row, sent to the three-point formation (a front row of two and
    // a middle point): west takes the west point, the middle one the middle.
    struct Case {
        float spacing;
        glm::vec3 origin;
    };
    const Case cases[] = {
        {1.8f, {0.f, 0.f, 0.f}}, {3.f, {40.f, 0.f, -7.f}}, {0.5f, {-3.f, 2.f, 9.f}}};
    for (const Case& c : cases) {
        NewTeam();
        for (int i = 0; i < 3; ++i) AddTroop(c.origin + glm::vec3(c.spacing * i, 0.f, 0.f));
        team->ReCalculateAnchor(*area);
        SCOPED_TRACE(c.spacing);
        EXPECT_LT(team->troopAnchor(0).x, team->troopAnchor(1).x);
        EXPECT_LT(team->troopAnchor(1).x, team->troopAnchor(2).x);
    }
}

TEST_F(TeamTest, TheCommanderTakesTheCommandersPoint) {
    // Points of four: 0 (1.6, 4), 1 (3.4, 4), 2 (1, 2.5), 3 (2.5, 2.5) the commander's.
    AddTroop({0.f, 0.f, 0.f}, true);
    AddTroop({-2.f, 0.f, 2.f});
    AddTroop({2.f, 0.f, 2.f});
    AddTroop({-2.f, 0.f, -0.4f});
    team->ReCalculateAnchor(*area);
    EXPECT_EQ(team->commanderIndex(), 3);
    EXPECT_EQ(team->troopAnchor(0), glm::vec3(2.5f, 0.f, 2.5f));
    // Around the centroid (-0.5, 0, 0.9) the closest pair is troop 1 and point 0
    // (0.52), then troop 3 and point 2 (1.69); troop 2 takes point 1 (2.72). Point 3
    // would have suited troop 1 and troop 3 better than some of those, but it is the
    // commander's.
    EXPECT_EQ(PointOf(0), 3);
    EXPECT_EQ(PointOf(1), 0);
    EXPECT_EQ(PointOf(3), 2);
    EXPECT_EQ(PointOf(2), 1);
}

TEST_F(TeamTest, WithoutACommanderTheCommandersPointGoesToTheBestFit) {
    AddTroop({0.f, 0.f, 0.f});
    AddTroop({-2.f, 0.f, 2.f});
    AddTroop({2.f, 0.f, 2.f});
    AddTroop({-2.f, 0.f, -0.4f});
    team->ReCalculateAnchor(*area);
    EXPECT_EQ(PointOf(1), 0);  // 0.52
    EXPECT_EQ(PointOf(0), 3);  // 1.06
    EXPECT_EQ(PointOf(3), 2);  // 1.69
    EXPECT_EQ(PointOf(2), 1);
}

TEST_F(TeamTest, TiesGoToTheEarlierTroopAndTheLowerPoint) {
    // Three troops on one spot: every troop is equally far from every point. The
    // middle point (2.5, 2.5), distance 0, goes to troop 0; of the two front points,
    // equally far, the lower index goes to troop 1.
    for (int i = 0; i < 3; ++i) AddTroop({5.f, 0.f, 5.f});
    team->ReCalculateAnchor(*area);
    EXPECT_EQ(PointOf(0), 2);
    EXPECT_EQ(PointOf(1), 0);
    EXPECT_EQ(PointOf(2), 1);
}

TEST_F(TeamTest, EveryTroopGetsItsOwnPoint) {
    for (int n : {1, 5, 9, 13, 18}) {
        NewTeam();
        for (int i = 0; i < n; ++i)
            AddTroop({static_cast<float>((i * 7) % 5), 0.f, static_cast<float>(i % 3)}, i == 2);
        tw::LogCapture log;
        team->ReCalculateAnchor(*area);
        EXPECT_EQ(log.Count(tw::LogLevel::Error), 0) << n;
        std::vector<int> taken;
        for (int i = 0; i < n; ++i) taken.push_back(PointOf(i));
        std::sort(taken.begin(), taken.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(taken[static_cast<size_t>(i)], i) << n;
    }
}
