// Every team size a team can have, on areas facing each of the four ways: the team comes
// up in the formation of its size and facing, the commander on the commander's point.
#include "SidesFixture.h"

#include "battle/GatherAreaAnchor.h"
#include "config/GameConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "troops/Defender.h"
#include "troops/DefenderCommander.h"
#include "troops/fsm/DefenderBrain.h"

#include <fmt/format.h>

#include <set>
#include <tuple>

namespace {

// The arrow must have length one: the test compares it with a troop's forward by dot product,
// which is a cosine only for unit vectors.
struct Facing {
    const char* name;
    glm::vec3 arrow;
};

// The order ties a facing to its area and its team: index f picks kFacings[f], areas[f] and
// defense->Teams()[f] alike.
constexpr Facing kFacings[] = {{"forward", {0.f, 0.f, 1.f}},
                               {"left", {-1.f, 0.f, 0.f}},
                               {"right", {1.f, 0.f, 0.f}},
                               {"back", {0.f, 0.f, -1.f}}};

}  // namespace

class DefenseTeamFormationTest : public SidesFixture {
protected:
    // Does what the fixture's MakeArea does, with the arrow set as well. The square's centre lies
    // at (2.5, 2.5) from the area's origin, so the origin is a corner and points inside run from 0
    // to 5 on x and z.
    GatherArea* MakeFacingArea(const std::string& name, glm::vec3 position, glm::vec3 arrow) {
        nlohmann::ordered_json desc = {
            {"name", name},
            {"position", {position.x, position.y, position.z}},
            {"components",
             {{{"type", "GatherArea"},
               {"_renderer", "square"},
               {"_arrow", {arrow.x, arrow.y, arrow.z}}}}},
            {"children",
             {{{"id", "square"},
               {"name", "Square"},
               {"position", {2.5, 0.0, 2.5}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "plane"}}}}}}}};
        std::vector<tw::SerialError> errors;
        // Activation is held back until the whole object, child included, is built, then resumed
        // for it.
        tw::World::Get().SuspendActivation();
        tw::GameObject* go =
            tw::ObjectBuilder::Build(desc, "test", nullptr, tw::World::Get().activeScene(), errors);
        tw::World::Get().ResumeActivation(go);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        return go->GetComponent<GatherArea>();
    }
};

TEST_F(DefenseTeamFormationTest, EverySizeFromOneToEighteenStandsInTheTableOfItsFacing) {
    const std::shared_ptr<TeamStatConfig> teamConfig = gm()->Config()->TeamConfigShared();
    ASSERT_NE(teamConfig, nullptr);
    // The count lives in the game's shared configuration, so it is kept here and put back after
    // the last round.
    const int savedCount = teamConfig->TroopCount();
    // Four teams, one for each facing.
    std::vector<ProgressTeam*> teams = PlayerTeams(3);
    Formation& formation = Progress::data()->formation();
    formation.CreateNewTeam(CommanderID::Commander0);
    // The pointers are taken afresh once the fourth team exists, so none dates from before teams()
    // grew.
    teams = {&formation.teams()[0], &formation.teams()[1], &formation.teams()[2],
             &formation.teams()[3]};
    // Declared outside the loop so that the sides of each round last until the test ends.
    std::vector<std::unique_ptr<Side>> spent;
    for (int n = 1; n <= Constant::maxTeamTroop; ++n) {
        teamConfig->SetTroopCount(n);
        TeamsStat::OnProgressDataChanged();
        // A fresh island each round, far from the last, so no old troop stands near.
        std::vector<GatherArea*> areas;
        for (const Facing& facing : kFacings) {
            // areas.size() is the index of the facing being placed: for n = 3 and "right" (index
            // 2) the origin is (300, 0, 20). Steps of 10 on z leave a gap between squares 5 wide.
            const glm::vec3 origin{100.f * static_cast<float>(n), 0.f,
                                   10.f * static_cast<float>(areas.size())};
            areas.push_back(
                MakeFacingArea(fmt::format("Area{}-{}", n, facing.name), origin, facing.arrow));
        }
        tw::GameObject* go = tw::World::Get().CreateObject("FormationIsland");
        auto* island = go->AddComponent<Island>();
        island->SetContent(areas, areas, {}, nullptr, go->AddComponent<WavesConfig>());
        island->PrepareBattle(nullptr);
        PrepareSides(island);
        Deploy(teams);
        ASSERT_EQ(defense->Teams().size(), 4u);
        for (size_t f = 0; f < 4; ++f) {
            const Facing& facing = kFacings[f];
            SCOPED_TRACE(fmt::format("{} troops facing {}", n, facing.name));
            auto* team = static_cast<DefenseTeam*>(defense->Teams()[f]);
            const GatherArea* area = areas[f];
            ASSERT_EQ(team->gatherArea(), area);
            // The expected points come from the same table the game uses, so this checks that the
            // team follows the table; the checks on range and duplicates below test the table
            // itself.
            const auto [points, commanderIndex] = GatherAreaAnchor::GetTeamAnchors(facing.arrow, n);
            ASSERT_EQ(static_cast<int>(team->troops().size()), n);
            ASSERT_EQ(static_cast<int>(points->size()), n);
            EXPECT_EQ(team->commanderIndex(), commanderIndex);
            EXPECT_EQ(team->troops()[static_cast<size_t>(commanderIndex)],
                      static_cast<Troop*>(team->commander()));
            std::set<std::tuple<float, float, float>> taken;
            for (int i = 0; i < n; ++i) {
                Troop* troop = team->troops()[static_cast<size_t>(i)];
                const glm::vec3 point = (*points)[static_cast<size_t>(i)];
                SCOPED_TRACE(troop->traceName());
                // Table points are relative to the area's corner, so the area's position is added
                // to compare with a world position.
                EXPECT_NEAR(glm::distance(troop->Position(), area->position() + point), 0.f, 1e-4f);
                // The brain keeps its anchor relative to the area, so here the bare point is
                // compared.
                EXPECT_NEAR(
                    glm::distance(
                        static_cast<Defender*>(troop)->defenderBrain()->gatherAreaAnchor(), point),
                    0.f, 1e-4f);
                // A cosine above 0.999 allows a turn of about 2.5 degrees.
                EXPECT_GT(glm::dot(troop->Forward(), facing.arrow), 0.999f);
                // Inside the 5 x 5 square, every troop on a point of its own.
                EXPECT_TRUE(point.x > 0.f && point.x < 5.f && point.z > 0.f && point.z < 5.f);
                // insert reports false when the same three floats are already in the set, which
                // would mean two troops share a point.
                EXPECT_TRUE(taken.insert({point.x, point.y, point.z}).second);
            }
        }
        // The game keeps a battle's sides until its troops go with the scene.
        spent.push_back(std::move(defense));
        // Both pointers are null after the moves, so the next PrepareSides assigns new sides
        // without destroying these.
        spent.push_back(std::move(attack));
    }
    teamConfig->SetTroopCount(savedCount);
    TeamsStat::OnProgressDataChanged();
}
