/*
 * Checks the rules an island applies in battle: which area or house counts as free, what reward
 * remains, what is shown to the player, and how a scene and its identifier are set up. Most tests
 * build areas or houses with the fixture, join them with MakeIsland and call PrepareBattle before
 * asking the island anything. State is then changed through the parts themselves, by registering a
 * team on an area or hitting a house, and the island's next answer has to reflect it. The
 * remaining tests cover the fog, the metadata identifiers and the editor component.
 */
#include "IslandFixture.h"

#include "battle/Fog.h"
#include "battle/IslandEditor.h"
#include "battle/IslandMetadata.h"
#include "config/WavesConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/SpriteRenderer.h"
#include "presentation/WeatherConfig.h"

#include <glm/gtc/quaternion.hpp>

namespace {

class IslandTest : public IslandFixture {};

}  // namespace

// West and east both lie 10 from the origin and far lies 30 away, so the first query is a tie that
// only list order can settle. Registering a team takes an area out of the search, and the answer
// moves on to the next nearest until nothing is left and it becomes null.
TEST_F(IslandTest, TheNearestFreeAreaSkipsTakenAreasAndKeepsTheFirstOnATie) {
    GatherArea* west = MakeArea("West", {-12.5f, 0.f, -2.5f});  // centre (-10, 0, 0)
    GatherArea* east = MakeArea("East", {7.5f, 0.f, -2.5f});    // centre (10, 0, 0)
    GatherArea* far = MakeArea("Far", {27.5f, 0.f, -2.5f});
    Island* island = MakeIsland({west, east, far}, {});
    island->PrepareBattle(nullptr);

    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}), west);
    // The optional list replaces the island's own areas as candidates. The same two areas in the
    // opposite order give the opposite winner, which shows that order and not position decides a
    // tie.
    std::vector<GatherArea*> reversed{east, west};
    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}, &reversed), east);
    // From x = 9 east is 1 away and west 19, so distance outranks list order once there is no tie.
    EXPECT_EQ(island->GetNearestFreeArea({9.f, 0.f, 0.f}), east);

    DefenseTeam a, b, c;
    west->RegisterTeam(&a, nullptr);
    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}), east);
    east->RegisterTeam(&b, nullptr);
    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}), far);
    far->RegisterTeam(&c, nullptr);
    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}), nullptr);
}

TEST_F(IslandTest, AnEmptyCustomListHasNoFreeArea) {
    GatherArea* area = MakeArea("Only", {0.f, 0.f, 0.f});
    Island* island = MakeIsland({area}, {});
    island->PrepareBattle(nullptr);
    std::vector<GatherArea*> none;
    // A list that is passed but empty means there is nothing to choose from. It must not fall back
    // to the island's own areas, which are searched only when the argument is left out, as in the
    // next check.
    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}, &none), nullptr);
    EXPECT_EQ(island->GetNearestFreeArea({0.f, 0.f, 0.f}), area);
}

TEST_F(IslandTest, FreeHousesAreTheAliveUntakenOnesInOrder) {
    House* a = MakeHouse("A", {0.f, 0.f, 0.f});
    House* b = MakeHouse("B", {10.f, 0.f, 0.f});
    House* c = MakeHouse("C", {20.f, 0.f, 0.f});
    Island* island = MakeIsland({}, {a, b, c});
    island->PrepareBattle(nullptr);
    EXPECT_EQ(island->GetAllFreeHouses(), (std::vector<House*>{a, b, c}));
    DefenseTeam team;
    b->OnDefenseTeamSetAsTarget(&team);
    // Five hits destroy a house built with the fixture's default health. That leaves a dead, b
    // alive but claimed, and c as the one free house.
    for (int i = 0; i < 5; ++i) a->OnAttacked(nullptr, a->center());
    EXPECT_EQ(island->GetAllFreeHouses(), (std::vector<House*>{c}));
    // b at x = 10 is closest but claimed, and a is destroyed, so the farther c at x = 20 is the
    // answer.
    EXPECT_EQ(island->GetNearestFreeHouse({9.f, 0.f, 0.f}), c);
    // The claim is kept per house: the same team already targets b, yet c becomes taken as well,
    // and the search ends in null.
    c->OnDefenseTeamSetAsTarget(&team);
    EXPECT_EQ(island->GetNearestFreeHouse({9.f, 0.f, 0.f}), nullptr);
}

TEST_F(IslandTest, ARandomAliveHouseIsNoneOnceEveryHouseIsDestroyed) {
    // The last two arguments are the coin reward and the health. With a health of 1 a single hit
    // destroys the house.
    House* a = MakeHouse("A", {0.f, 0.f, 0.f}, 10, 1.f);
    House* b = MakeHouse("B", {10.f, 0.f, 0.f}, 10, 1.f);
    Island* island = MakeIsland({}, {a, b});
    island->PrepareBattle(nullptr);
    std::set<House*> picked;
    // Fifty draws make it practically certain that both houses turn up: with even odds, one of
    // them would be missed about once in 2^49 runs. The set comparison also fails if a null is
    // ever drawn.
    for (int i = 0; i < 50; ++i) picked.insert(island->GetRandomAliveHouse());
    EXPECT_EQ(picked, (std::set<House*>{a, b}));
    a->OnAttacked(nullptr, a->center());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(island->GetRandomAliveHouse(), b);
    b->OnAttacked(nullptr, b->center());
    tw::LogCapture log;
    EXPECT_EQ(island->GetRandomAliveHouse(), nullptr);
    EXPECT_TRUE(island->AllHouseDestroyed());
}

TEST_F(IslandTest, TheRemainingRewardCountsOnlyTheStandingHouses) {
    House* small = MakeHouse("Small", {0.f, 0.f, 0.f}, 10);
    House* big = MakeHouse("Big", {10.f, 0.f, 0.f}, 25);
    auto* waves = tw::World::Get().CreateObject("Waves")->AddComponent<WavesConfig>();
    Island* island = MakeIsland({}, {small, big});
    // Sets the content again, this time with the waves config that the remaining reward is taken
    // from. It has to be in place before PrepareBattle.
    island->SetContent({}, {}, {small, big}, nullptr, waves);
    island->PrepareBattle(nullptr);
    // Both houses stand, so the coins are 10 + 25 = 35. Once five hits destroy the big one, only
    // the small one's 10 remain.
    Island::RemainReward full = island->CalculateRemainReward();
    EXPECT_EQ(full.coins, 35);
    EXPECT_EQ(full.houses, 2);
    for (int i = 0; i < 5; ++i) big->OnAttacked(nullptr, big->center());
    Island::RemainReward after = island->CalculateRemainReward();
    EXPECT_EQ(after.coins, 10);
    EXPECT_EQ(after.houses, 1);
    // Compares addresses: the result points at the config's own reward and holds no copy, so it
    // must not be used after the config is gone.
    EXPECT_EQ(after.reward, &waves->Reward());
}

TEST_F(IslandTest, ShowingAnAreaListShowsThoseAndHidesTheRest) {
    GatherArea* a = MakeArea("A", {0.f, 0.f, 0.f});
    GatherArea* b = MakeArea("B", {20.f, 0.f, 0.f});
    Island* island = MakeIsland({a, b}, {});
    island->PrepareBattle(nullptr);
    island->RequestShowGatherArea(std::vector<GatherArea*>{b});
    // Showing and hiding take time, so the checks wait 0.6 s. By then the hidden area's object is
    // inactive and the shown one has settled at an alpha of 0.25.
    RunSeconds(0.6f);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_NEAR(b->shownColor().a, 0.25f, 1e-3f);
}

TEST_F(IslandTest, OnlyTheListedHousesTakeTheTappableLook) {
    House* a = MakeHouse("A", {0.f, 0.f, 0.f});
    House* b = MakeHouse("B", {10.f, 0.f, 0.f});
    Island* island = MakeIsland({}, {a, b});
    island->PrepareBattle(nullptr);
    island->RequestShowHouseTappableEffect({b});
    EXPECT_FALSE(a->tapableLook());
    EXPECT_TRUE(b->tapableLook());
    // Each request replaces the one before it, so an empty list takes the look off b.
    island->RequestShowHouseTappableEffect({});
    EXPECT_FALSE(b->tapableLook());
}

TEST_F(IslandTest, AnIslandSceneLoadsWithItsAuthoredFieldsAndPreparesForBattle) {
    // The asset roots are global. They are put back right after the load and before the first
    // ASSERT, because a failing ASSERT leaves the test at once and later tests would inherit the
    // test data directory.
    auto savedRoots = tw::Assets::roots();
    tw::Assets::SetRoots({TW_TEST_DATA_DIR});
    std::vector<tw::SerialError> errors;
    tw::Scene* loaded =
        tw::SceneLoader::LoadScene(tw::AssetRef("scenes/island.scene.json"), &errors);
    tw::Assets::SetRoots(savedRoots);
    ASSERT_NE(loaded, nullptr);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    // Gives the loaded objects a frame to start. The check further down that no IslandEditor is
    // left depends on it.
    RunFrames(1);

    Island* island = tw::World::Get().FindObjectOfType<Island>();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->displayName(), "Gull Rock");
    EXPECT_EQ(island->cameraAdjust().center(), glm::vec3(1.f, 20.f, 2.f));
    EXPECT_EQ(island->cameraAdjust().islandRadius(), 15.f);
    EXPECT_EQ(island->WeatherConfig().FogID(), FogID::Fog0);
    EXPECT_FLOAT_EQ(island->WeatherConfig().FogColor().g, 0.5f);
    // The sizes and pointers are checked with ASSERT because the lines below index these lists and
    // dereference their entries.
    ASSERT_EQ(island->GatherAreas().size(), 2u);
    ASSERT_EQ(island->StartAreas().size(), 1u);
    ASSERT_NE(island->GatherAreas()[0], nullptr);
    ASSERT_NE(island->GatherAreas()[1], nullptr);
    EXPECT_EQ(island->GatherAreas()[0]->gameObject().name(), "AreaA");
    // The start area is the very same object as the first gather area, not a second one at the
    // same place.
    EXPECT_EQ(island->StartAreas()[0], island->GatherAreas()[0]);
    ASSERT_EQ(island->Houses().size(), 1u);
    ASSERT_NE(island->Houses()[0], nullptr);
    ASSERT_NE(island->Sea(), nullptr);
    EXPECT_FLOAT_EQ(island->SeaLevel(), -0.5f);
    ASSERT_NE(island->WavesConfig(), nullptr);
    // No editor aid survives into the running scene.
    EXPECT_EQ(tw::World::Get().FindObjectOfType<IslandEditor>(true), nullptr);

    IslandMetadata* meta =
        tw::World::Get().CreateObject("Island-GULL")->AddComponent<IslandMetadata>();
    meta->Set(tw::AssetRef("scenes/island.scene.json"), "GULL");
    // Here the island gets real metadata in place of null, and its ID comes from there.
    island->PrepareBattle(meta);
    EXPECT_EQ(island->ID(), "GULL");
    House* house = island->Houses()[0];
    EXPECT_EQ(house->coinReward(), 25);
    EXPECT_EQ(house->totalHealth(), 4.f);
    EXPECT_EQ(house->remainHealth(), 4.f);
    EXPECT_EQ(island->GatherAreas()[1]->arrow(), glm::vec3(-1.f, 0.f, 0.f));
    EXPECT_EQ(island->GatherAreas()[0]->tweenDuration(), 0.5f);
    EXPECT_EQ(island->GatherAreas()[0]->neighbours(),
              std::vector<GatherArea*>{island->GatherAreas()[1]});
    EXPECT_EQ(house->neighborAreas(), std::vector<GatherArea*>{island->GatherAreas()[1]});
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(house->GetRandomBurnablePoint().has_value());
}

TEST_F(IslandTest, TheFogLiesFlatOverTheIslandSizedFromItsRadius) {
    struct Case {
        float radius;
        float scale;
    };
    // The scale is 0.4 times the island radius: 15 gives 6, 25 gives 10, and a radius of 0 gives a
    // fog of no size.
    for (Case c : {Case{15.f, 6.f}, Case{25.f, 10.f}, Case{0.f, 0.f}}) {
        SCOPED_TRACE(c.radius);
        tw::GameObject* go = tw::World::Get().CreateObject("Fog");
        auto* sprite = go->AddComponent<tw::SpriteRenderer>();
        std::vector<tw::SerialError> errors;
        // The object carries the id "self" so that the Fog component's _spriteRenderer can refer
        // to the sprite on its own object.
        nlohmann::ordered_json desc = {
            {"name", "Fog"},
            {"components",
             {{{"type", "SpriteRenderer"}}, {{"type", "Fog"}, {"_spriteRenderer", "self"}}}},
            {"id", "self"}};
        tw::GameObject* built = Build(desc);
        Fog* fog = built->GetComponent<Fog>();
        sprite = built->GetComponent<tw::SpriteRenderer>();
        CameraAdjust adjust;
        adjust.Set({3.f, 25.f, -4.f}, c.radius);
        WeatherConfig weather;
        weather.Set(FogID::Fog0, tw::Color(0.2f, 0.3f, 0.4f, 0.5f));
        fog->Setup(adjust, weather);
        EXPECT_EQ(built->transform().localScale(), glm::vec3(c.scale));
        EXPECT_NEAR(built->transform().position().x, 3.f, 1e-5f);
        // Only x and z follow the camera centre. Its height of 25 is ignored, and the fog lies
        // just above zero.
        EXPECT_NEAR(built->transform().position().y, 0.05f, 1e-5f);
        EXPECT_NEAR(built->transform().position().z, -4.f, 1e-5f);
        glm::vec3 up = built->transform().rotation() * glm::vec3(0.f, 0.f, 1.f);
        EXPECT_NEAR(std::abs(up.y), 1.f, 1e-5f);  // the sprite's face points up or down: flat
        EXPECT_FLOAT_EQ(sprite->color().a, 0.5f);
        EXPECT_FLOAT_EQ(sprite->color().b, 0.4f);
        (void)go;
    }
}

TEST_F(IslandTest, AManualIdentifierNeedsItsPrefixAndTheInputIsAlwaysEmptied) {
    auto* meta = tw::World::Get().CreateObject("Entry")->AddComponent<IslandMetadata>();
    // The three leading dollar signs permit a manual change. They are stripped, so "$$$ABC"
    // becomes "ABC", and the object is renamed to match.
    meta->SetManualIslandID("$$$ABC");
    meta->ManualSetID();
    EXPECT_EQ(meta->IslandId(), "ABC");
    EXPECT_EQ(meta->gameObject().name(), "Island-ABC");
    EXPECT_EQ(meta->manualIslandID(), "");

    tw::LogCapture log;
    // No prefix, a prefix one sign short, and no input at all: each is refused with one error,
    // which makes the three counted below, and the earlier ABC stays. The input has to be set anew
    // each round because ManualSetID empties it even when it refuses.
    for (const char* input : {"ABC", "$$ABC", ""}) {
        meta->SetManualIslandID(input);
        meta->ManualSetID();
        EXPECT_EQ(meta->IslandId(), "ABC");
        EXPECT_EQ(meta->manualIslandID(), "");
    }
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 3);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Manual set ID is not allowed!"));
}

TEST_F(IslandTest, ARandomIdentifierIsSevenCharactersAndNeverOverwritesOrDuplicates) {
    tw::GameObject* map = tw::World::Get().CreateObject("Map");
    auto* first =
        tw::World::Get().CreateObject("Entry", &map->transform())->AddComponent<IslandMetadata>();
    auto* second =
        tw::World::Get().CreateObject("Entry", &map->transform())->AddComponent<IslandMetadata>();

    // A fixed seed makes the draw repeatable. Seeding with the same number later makes the second
    // entry draw the first one's identifier, which forces the clash.
    tw::Random::Seed(99);
    first->GenerateRandomID();
    const std::string id = first->IslandId();
    ASSERT_EQ(id.size(), 7u);
    for (char ch : id) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << ch;
    EXPECT_EQ(first->gameObject().name(), "Island-" + id);

    tw::LogCapture log;
    // An entry that already has an identifier refuses to draw another, so the first one survives.
    first->GenerateRandomID();
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Generate Random ID is not allowed!"));
    EXPECT_EQ(first->IslandId(), id);

    // The same draw for the sibling clashes: it stays without an identifier.
    tw::Random::Seed(99);
    second->GenerateRandomID();
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "Generate Random ID fail! Because it duplicate!"));
    EXPECT_EQ(second->IslandId(), "");
    // The object is renamed even though the draw failed: "Entry" has become the bare prefix with
    // nothing after it.
    EXPECT_EQ(second->gameObject().name(), "Island-");
    // Drawn again it gets a different one.
    second->GenerateRandomID();
    // There is no new seed here, so the generator carries on past the clashing draw. A clash is
    // not retried within the call; the caller has to ask again.
    EXPECT_EQ(second->IslandId().size(), 7u);
    EXPECT_NE(second->IslandId(), id);
}

TEST_F(IslandTest, AnIslandEditorRemovesItsOwnObjectWhenTheSceneRuns) {
    tw::GameObject* go = tw::World::Get().CreateObject("Editor");
    go->AddComponent<IslandEditor>();
    RunFrames(1);
    EXPECT_EQ(tw::World::Get().FindObjectOfType<IslandEditor>(true), nullptr);
}
