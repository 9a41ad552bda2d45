/*
 * Drives two gather areas through their island and checks the state, colour, active flag and tap
 * collider that result. Registering a team takes an area from Free to Targeted, the commander's
 * arrival takes it to Holded, and deregistering returns it to Free. Show and hide requests go
 * through the island and fade the colour on real time, so the tests run frames before they read a
 * settled colour. A free area settles at white with alpha 0.25, a targeted one at its team's
 * colour with alpha 0.6.
 */
#include "IslandFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace {

class GatherAreaTest : public IslandFixture {
protected:
    // Two areas prepared on one island.
    void PrepareTwo(glm::vec3 a, glm::vec3 b) {
        // The positions are corners; each area covers 5 units from there along x and z. Both areas
        // must exist before the island takes them, and PrepareBattle then works out centres and
        // neighbours.
        first = MakeArea("A", a);
        second = MakeArea("B", b);
        island = MakeIsland({first, second}, {});
        island->PrepareBattle(nullptr);
    }
    static bool Has(const std::vector<GatherArea*>& list, GatherArea* area) {
        return std::find(list.begin(), list.end(), area) != list.end();
    }
    static bool Near(tw::Color a, tw::Color b) {
        return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
               std::abs(a.b - b.b) < 1e-3f && std::abs(a.a - b.a) < 1e-3f;
    }
    // Whether a tap ray straight down onto the area's middle hits its square.
    static bool CatchesTap(GatherArea* area) {
        // The ray starts 10 units above the middle and is limited to the map's layers. The
        // collider sits on the area's child square, so the hit object's parent is compared with
        // the area. `hit` is read only after the ray has struck something.
        tw::RaycastHit hit;
        glm::vec3 from = area->center() + glm::vec3(0.f, 10.f, 0.f);
        return tw::Physics::Raycast(from, {0.f, -1.f, 0.f}, 100.f,
                                    static_cast<uint32_t>(LayerHelper::mapDefaultMask), hit) &&
               hit.collider->gameObject().transform().parent() == &area->transform();
    }

    GatherArea* first = nullptr;
    GatherArea* second = nullptr;
    Island* island = nullptr;
    // Areas are given its address. As a fixture member it is destroyed after TearDown, so it
    // outlives the areas in the world.
    DefenseTeam team;
};

}  // namespace

TEST_F(GatherAreaTest, NeighboursAreAreasWhoseCornersLieWithinTheDistanceAtAboutTheSameHeight) {
    struct Case {
        const char* what;
        glm::vec3 other;
        bool neighbours;
    };
    // Squares are 5 wide, so an offset of 8.1 leaves a gap of 3.1. The distance limit lies between
    // 3.1 and 3.3. Height has a tighter limit of its own: 3.0 passes, while 3.05 fails even for
    // areas that touch in plan.
    const Case cases[] = {
        {"edge to edge", {5.f, 0.f, 0.f}, true},
        {"corner to corner", {5.f, 0.f, 5.f}, true},
        {"gap of 3.1", {8.1f, 0.f, 0.f}, true},
        {"gap of 3.3", {8.3f, 0.f, 0.f}, false},
        {"same place, 3.1 higher", {0.f, 3.1f, 0.f}, false},
        {"same place, 3.0 higher", {0.f, 3.f, 0.f}, true},
        {"edge to edge, 3.05 higher", {5.f, 3.05f, 0.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::World::Get().Clear();
        // Clearing the world removed the previous scene, and the builders put new objects into
        // `scene`, so it has to be replaced before PrepareTwo.
        scene = tw::World::Get().CreateScene("IslandTest");
        PrepareTwo({0.f, 0.f, 0.f}, c.other);
        EXPECT_EQ(Has(first->neighbours(), second), c.neighbours);
        EXPECT_EQ(Has(second->neighbours(), first), c.neighbours);  // symmetric
        EXPECT_FALSE(Has(first->neighbours(), first));
    }
}

TEST_F(GatherAreaTest, PreparationCentresTheAreaAndFreesItWithoutAnError) {
    tw::LogCapture log;
    PrepareTwo({10.f, 2.f, -4.f}, {40.f, 0.f, 0.f});
    // Corner (10, 2, -4) plus half the side, 2.5, along x and z; the height is kept.
    EXPECT_EQ(first->center(), glm::vec3(12.5f, 2.f, -1.5f));
    EXPECT_EQ(first->state(), GatherArea::State::Free);
    EXPECT_TRUE(first->isEmpty());
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    auto states = Events("area_state");
    // One entry per area, in the order in which the island was given them, so A comes first.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["area"], "A");
    EXPECT_EQ(states[0]["state"], "Free");
}

TEST_F(GatherAreaTest, ATargetedAreaKeepsItsTeamColourWhenAllAreasAreShownOrHidden) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    first->RegisterTeam(&team, nullptr);
    EXPECT_EQ(first->state(), GatherArea::State::Targeted);
    EXPECT_EQ(first->registedTeam(), &team);
    RunSeconds(0.5f);
    // The team's colour is used at alpha 0.6, which tells a targeted area from a free one at 0.25.
    tw::Color teamColour = team.commanderColor().WithAlpha(0.6f);
    EXPECT_TRUE(Near(first->shownColor(), teamColour));

    island->RequestShowGatherArea(true);
    RunSeconds(0.5f);
    EXPECT_TRUE(Near(first->shownColor(), teamColour));
    EXPECT_TRUE(Near(second->shownColor(), tw::Color::White().WithAlpha(0.25f)));

    island->RequestShowGatherArea(false);
    RunSeconds(0.5f);
    // Hiding all areas passes over a targeted one: it stays on, tappable and in its team's colour,
    // while the free neighbour goes off.
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_TRUE(CatchesTap(first));
    EXPECT_TRUE(Near(first->shownColor(), teamColour));
    EXPECT_FALSE(second->gameObject().activeSelf());
    EXPECT_FALSE(CatchesTap(second));
}

TEST_F(GatherAreaTest, AHeldAreaSwitchesOffAQuarterSecondOfRealTimeAfterArrivalEvenWhenSlowed) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    first->RegisterTeam(&team, nullptr);
    RunSeconds(0.5f);
    // At a tenth of the speed the 0.3 s run below are just 0.03 s of game time, so a switch-off
    // timed on the game clock would not have happened yet.
    tw::Time::SetTimeScale(0.1f);
    first->OnCommanderReached();
    EXPECT_EQ(first->state(), GatherArea::State::Holded);
    // 12 frames, just short of the quarter second; the 6 frames that follow carry it past.
    RunSeconds(0.2f);
    EXPECT_TRUE(first->gameObject().activeSelf());
    RunSeconds(0.1f);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FALSE(CatchesTap(first));
    EXPECT_NEAR(first->shownColor().a, 0.f, 1e-4f);

    // Showing every area brings it back, opaque first and then settled at 0.9.
    island->RequestShowGatherArea(true);
    EXPECT_TRUE(first->gameObject().activeSelf());
    // 16 frames, about 0.267 s, which lands near the opaque peak before the colour sinks to 0.9.
    RunSeconds(0.27f);
    EXPECT_NEAR(first->shownColor().a, 1.f, 0.05f);
    RunSeconds(0.3f);
    EXPECT_NEAR(first->shownColor().a, 0.9f, 1e-3f);
    EXPECT_TRUE(CatchesTap(first));
}

TEST_F(GatherAreaTest, FreeAreasFadeInAndOutOnRealTimeWhileTheGameIsPaused) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    // With a scale of 0 no game time passes at all, so progress here can come from the real clock
    // alone.
    tw::Time::SetTimeScale(0.f);
    island->RequestShowGatherArea(true);
    RunSeconds(0.1f);
    float rising = first->shownColor().a;
    RunSeconds(0.6f);
    EXPECT_TRUE(Near(first->shownColor(), tw::Color::White().WithAlpha(0.25f)));
    EXPECT_GT(rising, 0.f);
    island->RequestShowGatherArea(false);
    RunSeconds(0.3f);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FALSE(second->gameObject().activeSelf());
}

TEST_F(GatherAreaTest, DeregisteringAFreeAreaLogsTheStateErrorAndStillResetsItsColour) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    RunSeconds(0.5f);
    tw::LogCapture log;
    first->DeregisterTeam(&team);
    // The area is already Free, so the change is refused and logged, yet the colour reset still
    // takes place.
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Area A change state to Free fail!"));
    EXPECT_EQ(first->state(), GatherArea::State::Free);
    EXPECT_TRUE(Near(first->shownColor(), tw::Color::White().WithAlpha(0.25f)));
}

TEST_F(GatherAreaTest, DeregisteringTheHolderFreesTheAreaAtOnce) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    first->RegisterTeam(&team, nullptr);
    RunSeconds(0.5f);
    first->OnCommanderReached();
    RunSeconds(0.5f);
    tw::LogCapture log;
    // By now the held area has faded to alpha 0 and gone off. No frame runs between this call and
    // the checks, so the free colour must be set by the call itself and not by a fade.
    first->DeregisterTeam(&team);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_TRUE(first->isEmpty());
    EXPECT_EQ(first->state(), GatherArea::State::Free);
    EXPECT_TRUE(Near(first->shownColor(), tw::Color::White().WithAlpha(0.25f)));
    std::vector<std::string> states;
    for (auto& e : Events("area_state"))
        if (e["area"] == "A") states.push_back(e["state"]);
    EXPECT_EQ(states, (std::vector<std::string>{"Free", "Targeted", "Holded", "Free"}));
}

TEST_F(GatherAreaTest, AChangeToTheCurrentStateIsRefusedWithAnError) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    first->RegisterTeam(&team, nullptr);
    tw::LogCapture log;
    // A direct change to the same state is an error, whereas the repeated RegisterTeam and
    // OnCommanderReached calls below leave the state alone without logging.
    first->ChangeState(GatherArea::State::Targeted);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Area A change state to Targeted fail!"));
    // Registering again or arriving twice is not such a change.
    log.Clear();
    first->RegisterTeam(&team, nullptr);
    first->OnCommanderReached();
    first->OnCommanderReached();
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    EXPECT_EQ(first->state(), GatherArea::State::Holded);
}

TEST_F(GatherAreaTest, HidesAskedForEveryTenthOfASecondStillFinish) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    island->RequestShowGatherArea(true);
    RunSeconds(0.6f);
    // The skill refresh shows only `second` and asks again every 0.1 s.
    for (int i = 0; i < 6; ++i) {
        // If a repeated request restarted the running hide, its end would move back each time and
        // `first` would still be on after these six rounds of 6 frames.
        island->RequestShowGatherArea(std::vector<GatherArea*>{second});
        RunFrames(6);
    }
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FALSE(CatchesTap(first));
    EXPECT_TRUE(CatchesTap(second));
    // The shown one settled and is not pulsed again by each request.
    island->RequestShowGatherArea(std::vector<GatherArea*>{second});
    // A single frame is enough to catch a new pulse, which would move the alpha away from 0.25.
    RunFrames(1);
    EXPECT_TRUE(Near(second->shownColor(), tw::Color::White().WithAlpha(0.25f)));
}

TEST_F(GatherAreaTest, ARepeatedShowDuringItsFadeGoesOnWithoutRestarting) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    // Hiding first and waiting makes the show below start from an area that is switched off.
    island->RequestShowGatherArea(false);
    RunSeconds(0.5f);
    island->RequestShowGatherArea(true);
    RunFrames(6);
    float partWay = first->shownColor().a;
    island->RequestShowGatherArea(true);
    RunFrames(1);
    EXPECT_GT(first->shownColor().a, partWay);  // kept rising instead of starting over
    RunSeconds(0.5f);
    EXPECT_TRUE(Near(first->shownColor(), tw::Color::White().WithAlpha(0.25f)));
}

TEST_F(GatherAreaTest, AHideDuringAShowTurnsBackAndSwitchesOff) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    island->RequestShowGatherArea(true);
    RunFrames(6);
    island->RequestShowGatherArea(false);
    RunSeconds(0.3f);
    EXPECT_FALSE(first->gameObject().activeSelf());
    // And a show during the hide turns it on again.
    island->RequestShowGatherArea(false);
    // Hide and show come with no frame between them, so the later request has to win.
    island->RequestShowGatherArea(true);
    RunSeconds(0.6f);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_TRUE(Near(first->shownColor(), tw::Color::White().WithAlpha(0.25f)));
}

TEST_F(GatherAreaTest, ClearingTheBattleStopsTheFadeWhereItIs) {
    PrepareTwo({0.f, 0.f, 0.f}, {20.f, 0.f, 0.f});
    island->RequestShowGatherArea(false);
    // 3 frames are 0.05 s, which leaves the hide unfinished when the battle is cleared.
    RunFrames(3);
    island->ClearBattle();
    float alpha = first->shownColor().a;
    RunSeconds(0.5f);
    // Compared exactly, because after the clear nothing may write the colour again. The area also
    // stays on, since the switch-off belongs to the end of the fade.
    EXPECT_EQ(first->shownColor().a, alpha);
    EXPECT_TRUE(first->gameObject().activeSelf());
}
