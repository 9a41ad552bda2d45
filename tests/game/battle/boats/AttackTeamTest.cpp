// The attack team on the real first island: its crew going ashore in lanes, the first
// target only once the last attacker is ashore and the wave's wait has passed, throws
// one at a time at the house's pace, and what it does when the island does not fit.
#include "RaidFixture.h"

#include "engine/base/Log.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"

#include <algorithm>
#include <set>

using Orvel::Util::GeoUtil;

class AttackTeamTest : public RaidFixture {
protected:
    // Every gather area of the island held by the first defence team, except `keep`.
    void HoldAreas(const std::vector<GatherArea*>& areas, GatherArea* keep = nullptr) {
        auto* holder = static_cast<DefenseTeam*>(defense()->Teams().at(0));
        for (GatherArea* area : areas)
            if (area != keep && area->isEmpty()) area->RegisterTeam(holder, nullptr);
    }
    // A house's gate closed in this frame: a throw was ordered at it.
    int CountThrowOrdersOver(House* house, double seconds, std::vector<double>* at = nullptr) {
        int orders = 0;
        bool open = house->availableForThrow();
        const double end = tw::Time::time() + seconds;
        while (tw::Time::time() < end) {
            Step();
            const bool now = house->availableForThrow();
            if (open && !now) {
                ++orders;
                if (at) at->push_back(tw::Time::time());
            }
            open = now;
        }
        return orders;
    }
};

TEST_F(AttackTeamTest, TheCrewStepsOffOverTheProwEachInItsLaneOntoItsOwnPoint) {
    AttackTeam* team = Launch(IslandWave({{"quantity", 4}}));
    ASSERT_EQ(team->troops().size(), 4u);
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    const Boat& boat = *team->boat();
    const glm::vec3 prow = boat.prowPosition();
    const glm::vec3 forward = boat.transform().forward();
    const std::vector<glm::vec3>& points = boat.landingPoints();
    ASSERT_GE(points.size(), 4u);
    const std::vector<glm::vec3> nearest(points.begin(), points.begin() + 4);

    std::vector<glm::vec3> targets;
    for (Attacker* attacker : Crew(team)) {
        auto it = team->departPaths().find(attacker);
        ASSERT_NE(it, team->departPaths().end());
        const std::vector<glm::vec3>& path = it->second;
        ASSERT_EQ(path.size(), 2u);
        // Over the prow, moved sideways only.
        const glm::vec3 lane = path[0] - prow;
        EXPECT_NEAR(glm::dot(lane, forward), 0.f, 1e-3f);
        targets.push_back(path[1]);
        EXPECT_FALSE(team->IsAshore(attacker));
    }
    // The four nearest points, one each.
    for (const glm::vec3& p : nearest)
        EXPECT_EQ(std::count_if(targets.begin(), targets.end(),
                                [&](const glm::vec3& t) { return glm::distance(t, p) < 1e-5f; }),
                  1);
    // Lanes keep the crew's order across the boat: who sits further right steps off
    // further right.
    std::vector<Attacker*> crew = Crew(team);
    const glm::vec3 right = boat.transform().right();
    for (size_t i = 0; i < crew.size(); ++i)
        for (size_t k = 0; k < crew.size(); ++k) {
            const float seat = glm::dot(crew[i]->Position() - crew[k]->Position(), right);
            const float lane = glm::dot(team->departPaths().at(crew[i])[0] -
                                            team->departPaths().at(crew[k])[0],
                                        right);
            if (std::abs(seat) > 0.1f) {
                EXPECT_GT(seat * lane, 0.f);
            }
        }
}

TEST_F(AttackTeamTest, TheFirstTargetComesOnlyAfterTheLastIsAshoreAndTheWait) {
    AttackTeam* team = Launch(IslandWave({{"waitOtherTeam", 5.0}}));
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    std::vector<Attacker*> crew = Crew(team);
    ASSERT_EQ(crew.size(), 3u);
    for (size_t i = 0; i + 1 < crew.size(); ++i) ReportAshore(team, crew[i]);
    StepSeconds(0.1);
    EXPECT_EQ(team->state(), AttackTeam::State::OnBoat);
    EXPECT_EQ(team->targetHouse(), nullptr);

    ReportAshore(team, crew.back());
    const double landed = tw::Time::time();
    EXPECT_EQ(team->state(), AttackTeam::State::OnLand);
    EXPECT_EQ(team->departTime(), landed);
    ASSERT_EQ(Events("crew_landed").size(), 1u);

    ASSERT_TRUE(StepUntil([&] { return team->targetHouse() != nullptr; }, 600));
    const double picked = tw::Time::time();
    EXPECT_GE(picked, landed + 5.0);
    EXPECT_LE(picked, landed + 5.0 + kThrottle);
    std::vector<nlohmann::json> targets = Events("target_house");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0]["team"], team->traceName());
    EXPECT_EQ(targets[0]["house"], team->targetHouse()->gameObject().name());
    // It forms up next to that house.
    const std::vector<GatherArea*>& next = team->targetHouse()->neighborAreas();
    EXPECT_NE(std::find(next.begin(), next.end(), team->targetArea()), next.end());

    // A living target is kept.
    House* first = team->targetHouse();
    StepSeconds(3.0);
    EXPECT_EQ(team->targetHouse(), first);
    EXPECT_EQ(Events("target_house").size(), 1u);
}

TEST_F(AttackTeamTest, WithNoWaitTheTargetIsChosenInTheFrameTheLastComesAshore) {
    AttackTeam* team = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    // Until the throttle's next turn for this team.
    LandAll(team);
    team->OnUpdate();
    EXPECT_NE(team->targetHouse(), nullptr);
}

TEST_F(AttackTeamTest, TheLastAttackerKilledOnTheWayEndsTheLanding) {
    AttackTeam* team = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    std::vector<Attacker*> crew = Crew(team);
    for (size_t i = 0; i + 1 < crew.size(); ++i) ReportAshore(team, crew[i]);
    ASSERT_EQ(team->state(), AttackTeam::State::OnBoat);
    crew.back()->OnAttacked(glm::vec3(0.f), 1e9f);
    EXPECT_EQ(team->state(), AttackTeam::State::OnLand);
}

TEST_F(AttackTeamTest, ThrowsAreOrderedOneAtATimeAtTheHousesPace) {
    AttackTeam* team = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    LandAll(team);
    ASSERT_TRUE(StepUntil([&] { return team->targetHouse() != nullptr; }, 60));
    House* house = team->targetHouse();
    // Nobody waits at the house yet (the crew is still on its way): no order.
    EXPECT_TRUE(team->attackHouseWaiters().empty());
    EXPECT_EQ(CountThrowOrdersOver(house, 0.3), 0);
    std::vector<Attacker*> crew = Crew(team);
    team->OnTroopStartWaitingAttackHouse(crew[0]);
    team->OnTroopStartWaitingAttackHouse(crew[1]);
    team->OnTroopStartWaitingAttackHouse(crew[1]);  // told twice, waits once
    EXPECT_EQ(team->attackHouseWaiters().size(), 2u);

    std::vector<double> at;
    const int orders = CountThrowOrdersOver(house, 7.0, &at);
    // At once, then every 3 s of game time (the house's throw period), within a throttle
    // period of the gate opening.
    EXPECT_EQ(orders, 3);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 3.0 - 1e-6);
        EXPECT_LE(at[i] - at[i - 1], 3.0 + kThrottle);
    }
    std::vector<nlohmann::json> thrown = Events("throw_ordered");
    ASSERT_EQ(thrown.size(), static_cast<size_t>(orders));
    std::set<std::string> names;
    for (Attacker* attacker : crew) names.insert(attacker->traceName());
    for (const nlohmann::json& t : thrown) {
        EXPECT_EQ(t["team"], team->traceName());
        EXPECT_EQ(names.count(t["troop"].get<std::string>()), 1u);
        EXPECT_EQ(t["house"], house->gameObject().name());
    }
}

TEST_F(AttackTeamTest, TheFifthTorchDestroysAHouseOfFiveAndTheCrewPicksAnother) {
    AttackTeam* team = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    LandAll(team);
    ASSERT_TRUE(StepUntil([&] { return team->targetHouse() != nullptr; }, 60));
    House* house = team->targetHouse();
    ASSERT_FLOAT_EQ(house->totalHealth(), 5.f);
    Attacker* thrower = Crew(team)[0];
    for (int torch = 1; torch <= 5; ++torch) {
        std::optional<glm::vec3> point = house->GetRandomBurnablePoint();
        ASSERT_TRUE(point.has_value());
        house->OnAttacked(thrower, *point);
        EXPECT_EQ(house->isAlive(), torch < 5) << torch;
    }
    const auto& alive = island()->AliveHouses();
    EXPECT_EQ(std::find(alive.begin(), alive.end(), house), alive.end());
    ASSERT_FALSE(alive.empty());
    ASSERT_TRUE(StepUntil([&] { return team->targetHouse() != house; }, 60));
    EXPECT_NE(team->targetHouse(), nullptr);
    EXPECT_TRUE(team->targetHouse()->isAlive());
    EXPECT_EQ(Events("target_house").size(), 2u);
}

// Defenders standing next to the house hold every area that faces it.
TEST_F(AttackTeamTest, AHouseWithoutAFreeNeighbourAreaIsAttackedFromTheNearestFreeArea) {
    DeployDefence(1);
    std::vector<GatherArea*> neighbours;
    for (House* house : island()->Houses())
        for (GatherArea* area : house->neighborAreas()) neighbours.push_back(area);
    HoldAreas(neighbours);
    AttackTeam* team = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    LandAll(team);
    tw::LogCapture log;
    ASSERT_TRUE(StepUntil([&] { return team->targetHouse() != nullptr; }, 60));
    House* house = team->targetHouse();
    ASSERT_NE(team->targetArea(), nullptr);
    EXPECT_TRUE(team->targetArea()->isEmpty());
    EXPECT_EQ(team->targetArea(), island()->GetNearestFreeArea(house->position()));
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
}

TEST_F(AttackTeamTest, WithNoFreeAreaAnywhereTheTeamWaitsAndTriesAgain) {
    DeployDefence(1);
    HoldAreas(island()->GatherAreas());
    // A second team in the same frames must not be cut short by the first.
    AttackTeam* blocked = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(blocked); }));
    LandAll(blocked);
    StepSeconds(1.0);
    EXPECT_EQ(blocked->targetHouse(), nullptr);
    EXPECT_TRUE(Events("target_house").empty());

    // An area comes free: the next allowed update takes the target.
    GatherArea* freed = island()->GatherAreas().back();
    freed->DeregisterTeam(freed->registedTeam());
    ASSERT_TRUE(StepUntil([&] { return blocked->targetHouse() != nullptr; }, 60));
    EXPECT_EQ(blocked->targetArea(), freed);
}

TEST_F(AttackTeamTest, FewerLandingPointsThanCrewPairsWhatThereIsAndSendsTheRestToTheNearest) {
    AttackTeam* team = Launch(IslandWave({{"quantity", 4}}));
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    const glm::vec3 prow = team->boat()->prowPosition();
    const std::vector<glm::vec3> two = {prow + glm::vec3(-2.f, 0.f, 3.f),
                                        prow + glm::vec3(2.f, 0.f, 3.f)};
    tw::LogCapture log;
    team->OnBoatDockedSuccess(two, prow);
    std::vector<Attacker*> crew = Crew(team);
    std::set<int> used;
    for (size_t i = 0; i < crew.size(); ++i) {
        const glm::vec3 to = team->departPaths().at(crew[i])[1];
        const int which = glm::distance(to, two[0]) < 1e-5f ? 0 : glm::distance(to, two[1]) < 1e-5f ? 1 : -1;
        ASSERT_NE(which, -1);
        if (i < 2) used.insert(which);
        // Past the paired ones: the point nearest to where it stands.
        if (i >= 2) {
            const glm::vec3 at = crew[i]->Position();
            const int nearest = glm::distance(at, two[0]) <= glm::distance(at, two[1]) ? 0 : 1;
            EXPECT_EQ(which, nearest);
        }
    }
    EXPECT_EQ(used.size(), 2u);  // the first two took one point each
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning, "found 2 landing points for 4 attackers"));

    // No point at all: the nearest ground to the prow, with an error.
    team->OnBoatDockedSuccess({}, prow);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "found no free ground"));
    const glm::vec3 ground = Orvel::Util::NavMeshUtil::GetNearestWalkable(prow, 100.f);
    for (Attacker* attacker : Crew(team))
        EXPECT_LT(glm::distance(team->departPaths().at(attacker)[1], ground), 1e-4f);
}
