/*
 * Deploys player teams on the start areas of small made-up islands and follows them through
 * spawning, moving between areas, retreating and dying. Spawn timing is read from the battle
 * trace, while ownership is checked from both ends, as a team knows its gather area and the area
 * knows its registered team. Most cases run without a navigation mesh, where teams take over areas
 * but stay in the Gather state; one builds a mesh to see them arrive. Islands are prepared and
 * handed to PrepareSides before anyone is deployed, and the battle is lost when the last defence
 * team dies.
 */
#include "SidesFixture.h"

#include "battle/House.h"
#include "config/TeamStat.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "troops/DefenderCommander.h"

#include <map>

using State = GameManager::State;

namespace {

// Game time of the first troop_spawned of each team, in deployment order.
std::vector<std::pair<std::string, double>> FirstSpawns(
    const std::vector<nlohmann::json>& spawned) {
    // A vector searched from the front keeps the order in which teams first appear; a map would
    // sort them by name and hide a wrong deployment order.
    std::vector<std::pair<std::string, double>> out;
    for (const nlohmann::json& e : spawned) {
        const std::string team = e["team"];
        bool seen = false;
        for (auto& p : out) seen = seen || p.first == team;
        // Later spawns of a team already listed are skipped, so the time kept is that of its first
        // troop.
        if (!seen) out.emplace_back(team, e["t"].get<double>());
    }
    return out;
}

}  // namespace

TEST_F(SidesFixture, ThreeTeamsStartTheirSetUpsAQuarterSecondApart) {
    // Three start areas and no waves: the attack side plays no part here.
    Island* island = MakeIsland(3, {});
    PrepareSides(island);
    std::vector<ProgressTeam*> teams = PlayerTeams(3);
    Deploy(teams);

    EXPECT_EQ(defense->deployedCount(), 3);
    ASSERT_EQ(defense->Teams().size(), 3u);
    std::vector<std::pair<std::string, double>> starts = FirstSpawns(Events("troop_spawned"));
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].first, "CommanderBasic0");
    EXPECT_EQ(starts[1].first, "CommanderBasic1");
    EXPECT_EQ(starts[2].first, "CommanderBasic2");
    // Trace times carry three decimals.
    EXPECT_GE(starts[1].second - starts[0].second, 0.25 - 0.002);
    EXPECT_LE(starts[1].second - starts[0].second, 0.25 + kSlack + 0.002);
    EXPECT_GE(starts[2].second - starts[0].second, 0.5 - 0.002);
    // Two waits of a quarter second lie before the third team, so the slack counts twice.
    EXPECT_LE(starts[2].second - starts[0].second, 0.5 + 2 * kSlack + 0.002);

    for (size_t i = 0; i < 3; ++i) {
        auto* team = static_cast<DefenseTeam*>(defense->Teams()[i]);
        SCOPED_TRACE(team->traceName());
        EXPECT_EQ(team->slot(), static_cast<int>(i));
        EXPECT_EQ(team->progressData(), teams[i]);
        EXPECT_EQ(team->runtimeStat(), teams[i]->RuntimeStat());
        // Areas are handed out by position: the team in slot i gets start area i.
        EXPECT_EQ(team->gatherArea(), island->StartAreas()[i]);
        EXPECT_EQ(island->StartAreas()[i]->registedTeam(), team);
        EXPECT_EQ(team->state(), DefenseTeam::State::Gather);  // nobody walks without a mesh
        ASSERT_EQ(static_cast<int>(team->troops().size()), team->TroopCount());
        ASSERT_NE(team->commander(), nullptr);
        EXPECT_EQ(team->commander()->commanderID(), teams[i]->commanderID());
        EXPECT_EQ(team->commanderColor(),
                  tw::Color(team->runtimeStat()->Commander()->CommanderExtraStat().Color()));
        // Everyone stands on their own point, and the order to gather kept those points.
        const GatherArea& area = *team->gatherArea();
        // Troop t belongs to anchor t, an offset from the area's position. Were the points dealt
        // out again by the order to gather, troops would be matched with the wrong anchors.
        for (size_t t = 0; t < team->troops().size(); ++t) {
            Troop* troop = team->troops()[t];
            EXPECT_EQ(troop->Side(), defense.get());
            EXPECT_NEAR(glm::distance(troop->Position(),
                                      area.position() + team->troopAnchor(static_cast<int>(t))),
                        0.f, 1e-4f)
                << troop->traceName();
            EXPECT_EQ(troop->transform().parent(),
                      &gm()->Battlefield()->UnitsHolder()->transform());
        }
    }
    // Three teams of nine, the commanders included.
    EXPECT_EQ(defense->troops().size(), 27u);
}

TEST_F(SidesFixture, ATeamOfNineSpawnsItsCommanderFifthAndIsDoneAfterPointSixSeconds) {
    PrepareSides(MakeIsland(1, {}));
    std::vector<ProgressTeam*> teams = PlayerTeams(1);
    // The spawn order and the timing below hold for this size only, so a change in the team's
    // statistics should stop the test here.
    ASSERT_EQ(teams[0]->RuntimeStat()->Team()->TroopCount(), 9);
    Deploy(teams);

    std::vector<nlohmann::json> spawned = Events("troop_spawned");
    ASSERT_EQ(spawned.size(), 9u);
    // The index counts from 0, so the commander at 4 is the fifth to spawn, with four troops
    // before and four after.
    for (size_t i = 0; i < spawned.size(); ++i)
        EXPECT_EQ(spawned[i]["kind"], i == 4 ? "CommanderBasic0" : "Militia") << i;
    auto* team = static_cast<DefenseTeam*>(defense->Teams()[0]);
    EXPECT_EQ(team->troops()[4], team->commander());
    EXPECT_EQ(team->commanderIndex(), 4);

    std::vector<nlohmann::json> deployed = Events("team_deployed");
    ASSERT_EQ(deployed.size(), 1u);
    EXPECT_EQ(deployed[0]["team"], "CommanderBasic0");
    EXPECT_EQ(deployed[0]["commander"], team->commander()->traceName());
    EXPECT_EQ(deployed[0]["size"], 9);
    EXPECT_EQ(deployed[0]["area"], "Start0");
    const double took = deployed[0]["t"].get<double>() - spawned[0]["t"].get<double>();
    EXPECT_GE(took, 0.6 - 0.002);
    // Nine spawns have eight gaps between them, and each gap may overrun by the slack.
    EXPECT_LE(took, 0.6 + 8 * kSlack + 0.002);
}

TEST_F(SidesFixture, TooFewStartAreasDeployNobody) {
    PrepareSides(MakeIsland(1, {}));
    tw::LogCapture log;
    // Two teams for one area: the whole deployment is refused, and even the first team, which
    // would have had a place, is not spawned.
    Deploy(PlayerTeams(2));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error,
                             "DefenseSide Deploy fail. startAreas.Count < commanderIDs.Count"));
    EXPECT_EQ(defense->deployedCount(), 0);
    EXPECT_TRUE(defense->Teams().empty());
    EXPECT_TRUE(defense->troops().empty());
    EXPECT_TRUE(Events("troop_spawned").empty());
    // The templates are loaded all the same, and released with the side.
    EXPECT_EQ(defense->troopARs().size(), 3u);
}

TEST_F(SidesFixture, LosingTheLastDefenceTeamLosesTheBattle) {
    Island* island = MakeIsland(2, {});
    PrepareSides(island);
    Deploy(PlayerTeams(2));
    ASSERT_EQ(defense->Teams().size(), 2u);
    // The pointers are taken now because Teams() shrinks when a team dies and its indexes shift.
    Team* first = defense->Teams()[0];
    Team* second = defense->Teams()[1];

    tw::LogCapture log;
    KillAll(*first);
    EXPECT_TRUE(first->isDead());
    EXPECT_EQ(defense->Teams(), std::vector<Team*>{second});
    // The argument is the team's slot and not its place in Teams(): after the first death the
    // survivor sits at index 0 but still answers to slot 1.
    EXPECT_FALSE(defense->IsThisTeamSurvive(0));
    EXPECT_TRUE(defense->IsThisTeamSurvive(1));
    // One team still stands, so the loss must not be declared yet.
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "LOSE"));
    EXPECT_EQ(gm()->state(), State::Battle);

    KillAll(*second);
    EXPECT_TRUE(defense->Teams().empty());
    EXPECT_TRUE(defense->troops().empty());
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "LOSE"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "RequestEndBattle isWin False"));
    EXPECT_EQ(gm()->state(), State::End);
    EXPECT_TRUE(WindowOpen(WindowID::Lose));
    EXPECT_EQ(Events("team_died").size(), 2u);
}

TEST_F(SidesFixture, LosingAfterTheAttackersLostOnlyLogs) {
    PrepareSides(MakeIsland(1, {}));
    Deploy(PlayerTeams(1));
    attack->StartBattle();  // no waves: won at once
    ASSERT_TRUE(WindowOpen(WindowID::Win));
    // Opened after the win, which logs a RequestEndBattle of its own; an earlier capture would
    // hold that entry and break the check below.
    tw::LogCapture log;
    KillAll(*defense->Teams()[0]);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "LOSE"));
    // The side still notices that it has lost, but the battle is already decided, so no second
    // ending is requested and the Win window stays.
    EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "RequestEndBattle"));
    EXPECT_TRUE(WindowOpen(WindowID::Win));
    EXPECT_FALSE(WindowOpen(WindowID::Lose));
}

TEST_F(SidesFixture, ADeadDefenceTeamReleasesItsAreaAndItsHouse) {
    Island* island = MakeIsland(2, {});
    PrepareSides(island);
    Deploy(PlayerTeams(2));
    auto* team = static_cast<DefenseTeam*>(defense->Teams()[0]);
    GatherArea* area = island->StartAreas()[0];
    ASSERT_EQ(area->registedTeam(), team);

    KillAll(*team);
    // The link is cut on both ends, and the area becomes Free so that another team can take it.
    // The dead team has left Teams() but can still be queried here.
    EXPECT_EQ(team->gatherArea(), nullptr);
    EXPECT_EQ(area->registedTeam(), nullptr);
    EXPECT_EQ(area->state(), GatherArea::State::Free);
    EXPECT_EQ(team->commander(), nullptr);

    // A team on its way into a house frees it too.
    auto* other = static_cast<DefenseTeam*>(defense->Teams()[0]);
    auto* house = tw::World::Get().CreateObject("House")->AddComponent<House>();
    // The house is claimed first and the team sent second; the claim is what makes the house
    // unavailable for recovery until the team lets go of it.
    house->OnDefenseTeamSetAsTarget(other);
    other->RetreatToHouse(house);
    EXPECT_EQ(other->state(), DefenseTeam::State::Retreat);
    // Leaving for the house already gives up the gather area, well before the team gets there.
    EXPECT_EQ(island->StartAreas()[1]->registedTeam(), nullptr);
    ASSERT_FALSE(house->availableForRecover());
    KillAll(*other);
    EXPECT_TRUE(house->availableForRecover());
    EXPECT_EQ(other->house(), nullptr);
}

TEST_F(SidesFixture, TakingAnotherTeamsAreaPushesItAside) {
    // Two areas side by side and a third beyond: sending team 0 onto team 1's area
    // (a neighbour of team 0's own) makes the two swap.
    std::vector<GatherArea*> areas = {MakeArea("A", {0, 0, 0}), MakeArea("B", {5, 0, 0})};
    tw::GameObject* go = tw::World::Get().CreateObject("TestIsland");
    auto* island = go->AddComponent<Island>();
    // The first list holds all areas of the island and the second the start areas; here they are
    // the same two.
    island->SetContent(areas, areas, {}, nullptr, go->AddComponent<WavesConfig>());
    island->PrepareBattle(nullptr);
    // The outcome rests on this: the pushed team gets the pusher's old area because the two are
    // neighbours. The areas are 5 apart, and the links exist once the island has been prepared.
    ASSERT_EQ(areas[0]->neighbours(), std::vector<GatherArea*>{areas[1]});
    PrepareSides(island);
    Deploy(PlayerTeams(2));
    auto* a = static_cast<DefenseTeam*>(defense->Teams()[0]);
    auto* b = static_cast<DefenseTeam*>(defense->Teams()[1]);

    a->GatherTo(areas[1]);
    EXPECT_EQ(a->gatherArea(), areas[1]);
    // One order moves both teams: the one pushed out is redirected within the same call, so the
    // two areas do not end up with one team registered twice.
    EXPECT_EQ(b->gatherArea(), areas[0]);
    EXPECT_EQ(areas[1]->registedTeam(), a);
    EXPECT_EQ(areas[0]->registedTeam(), b);
    EXPECT_EQ(b->state(), DefenseTeam::State::Gather);

    // Sent again to the area it holds, a team registers there anew.
    a->GatherTo(areas[1]);
    EXPECT_EQ(areas[1]->registedTeam(), a);
    EXPECT_EQ(areas[1]->state(), GatherArea::State::Targeted);
    EXPECT_EQ(b->gatherArea(), areas[0]);
}

TEST_F(SidesFixture, APushedTeamWithNoWayFallsBackToTheNearestFreeArea) {
    // Areas far apart: the pusher comes from no neighbour and there is no mesh to plan
    // a way on, so the pushed team takes the free area nearest to the one it lost.
    std::vector<GatherArea*> areas = {MakeArea("A", {0, 0, 0}), MakeArea("B", {20, 0, 0}),
                                      MakeArea("Near", {0, 0, 12}), MakeArea("Far", {0, 0, 40})};
    tw::GameObject* go = tw::World::Get().CreateObject("TestIsland");
    auto* island = go->AddComponent<Island>();
    // Near and Far belong to the island but are not start areas, so deployment leaves them free.
    island->SetContent(areas, {areas[0], areas[1]}, {}, nullptr, go->AddComponent<WavesConfig>());
    island->PrepareBattle(nullptr);
    PrepareSides(island);
    Deploy(PlayerTeams(2));
    auto* a = static_cast<DefenseTeam*>(defense->Teams()[0]);
    auto* b = static_cast<DefenseTeam*>(defense->Teams()[1]);

    // From A at the origin, Near is 12 away, B 20 and Far 40. The pushed team therefore goes to
    // Near, and B, which the pusher has left, stays empty.
    b->GatherTo(areas[0]);
    EXPECT_EQ(b->gatherArea(), areas[0]);
    EXPECT_EQ(a->gatherArea(), areas[2]);
    EXPECT_EQ(areas[2]->registedTeam(), a);
    EXPECT_TRUE(areas[1]->isEmpty());
}

TEST_F(SidesFixture, OnANavigationMeshTheTeamWalksToItsAreaAndHoldsIt) {
    // Flat ground under two areas 10 apart.
    tw::GameObject* ground = tw::World::Get().CreateObject("Ground");
    ground->transform().SetPosition({10.f, -0.5f, 2.5f});
    auto* box = ground->AddComponent<tw::BoxCollider>();
    // Centred at a height of -0.5 and 1 thick, the box has its top at height 0. It reaches from
    // -10 to 30 in x and from -7.5 to 12.5 in z, which leaves room around both areas.
    box->SetSize({40.f, 1.f, 20.f});
    box->SetWalkable(true);
    std::unique_ptr<tw::NavMeshData> mesh =
        tw::NavMeshData::Build(tw::NavMeshGeometry::FromScene(), {});
    ASSERT_TRUE(mesh);
    // The mesh is built from the colliders in the scene, so the ground has to exist first, and it
    // is made current before deployment so that the order to gather can use it.
    tw::NavMesh::SetCurrent(std::move(mesh));

    Island* island = MakeIsland(2, {});
    PrepareSides(island);
    Deploy(PlayerTeams(1));
    auto* team = static_cast<DefenseTeam*>(defense->Teams()[0]);
    GatherArea* start = island->StartAreas()[0];
    // Already standing on their points, the troops arrive at once.
    ASSERT_TRUE(RunUntil([&] { return team->state() == DefenseTeam::State::Idle; }, 600));
    // An area is Targeted while its team is on the way and Holded once the team has arrived.
    EXPECT_EQ(start->state(), GatherArea::State::Holded);
    EXPECT_TRUE(team->IsInline());

    GatherArea* next = island->StartAreas()[1];
    team->GatherTo(next);
    EXPECT_EQ(team->state(), DefenseTeam::State::Gather);
    EXPECT_EQ(start->state(), GatherArea::State::Free);
    EXPECT_EQ(next->state(), GatherArea::State::Targeted);
    EXPECT_FALSE(team->IsInline());
    // The only team is on the move and so not in line, which leaves the search with nobody to
    // return, however near the team is.
    EXPECT_EQ(defense->GetNearestInlineTeam(next->center(), DefenderID::Militia), nullptr);
    ASSERT_TRUE(RunUntil([&] { return team->state() == DefenseTeam::State::Idle; }, 1200));
    EXPECT_EQ(next->state(), GatherArea::State::Holded);
    // Waited for separately, because the team may turn Idle before the last troops are back in
    // line.
    EXPECT_TRUE(RunUntil([&] { return team->IsInline(); }, 600));
    for (size_t i = 0; i < team->troops().size(); ++i) {
        const glm::vec3 point = next->position() + team->troopAnchor(static_cast<int>(i));
        const glm::vec3 at = team->troops()[i]->Position();
        // Only x and z are compared, and a troop may stop up to 0.6 short of its point.
        EXPECT_NEAR(glm::distance(glm::vec2(at.x, at.z), glm::vec2(point.x, point.z)), 0.f, 0.6f)
            << team->troops()[i]->traceName();
    }
    EXPECT_EQ(defense->GetNearestInlineTeam(next->center(), DefenderID::Militia), team);
    // The search also filters by kind: the same team in the same place is not found when archers
    // are asked for.
    EXPECT_EQ(defense->GetNearestInlineTeam(next->center(), DefenderID::Archer), nullptr);
}

TEST_F(SidesFixture, TheBattlefieldLetsGoOfASelectedTeamThatDies) {
    PrepareSides(MakeIsland(2, {}));
    Deploy(PlayerTeams(2));
    auto* team = static_cast<DefenseTeam*>(defense->Teams()[0]);
    Battlefield* battlefield = gm()->Battlefield();
    // A tap straight down onto the commander selects its team.
    const glm::vec3 at = team->commander()->Position();
    battlefield->OnUserTap(tw::Ray{at + glm::vec3(0.f, 20.f, 0.f), glm::vec3(0.f, -1.f, 0.f)});
    ASSERT_EQ(battlefield->selectTeam(), team);

    KillAll(*team);
    EXPECT_EQ(battlefield->selectTeam(), nullptr);
    EXPECT_EQ(battlefield->tapMode(), Battlefield::TapMove::Nothing);
    // A TroopSelect slowdown left switched on would keep the scale at 0.1.
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 1.f);
}
