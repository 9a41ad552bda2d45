/*
 * Asks the tutorial window for steps and reports them done directly, then checks what it shows,
 * what the map progress records and which object a touch would hit. The last recorded step is the
 * state behind nearly everything here: it decides which step may show next, so tests that begin
 * mid-sequence first record the step before. Showing a step leaves that record alone and
 * completing it moves it on, except for the archer step, which is recorded as it starts. A step
 * whose focus is hidden or destroyed closes with the record unchanged. Fixture tests call Boot
 * first, since it sets the window pointer the others use.
 */
#include "DebugFixture.h"

#include "progress/Inventory.h"
#include "progress/MapProgress.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/TutorialWindow.h"

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

namespace {

class TutorialTest : public DebugFixture {
protected:
    // Starts from the home screen with the tutorial closed, so that each test decides which step
    // is asked for first. It is called again after the world has been cleared, and then fetches
    // the window of the new world.
    void Boot() {
        BootToHome();
        tutorial = Shortcut::Tutorial();
        ASSERT_NE(tutorial, nullptr);
        // A screen of the home group may have asked for the first step already.
        if (tutorial->IsOpen()) tutorial->Owner()->HideWindow(WindowID::Tutorial);
    }
    MapProgress& map() { return Progress::data()->map(); }
    // Runs until the step's message is up and its animations have settled.
    void Settle() {
        // The message appears only after the intro. The limit of 600 frames makes a stuck intro
        // fail the test instead of hanging it.
        ASSERT_TRUE(RunUntil([&] { return tutorial->messageVisible(); }, 600));
        RunFrames(30);
    }
    // Climbs from the hit object through its parents until it meets the tutorial window itself. A
    // null hit gives false, so a touch that meets nothing counts as let through.
    bool InTutorial(tw::GameObject* hit) const {
        for (tw::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
            if (&t->gameObject() == &tutorial->gameObject()) return true;
        return false;
    }
    // A focus on screen: the map, which is up at home (a hidden focus takes its step down).
    tw::Transform* MapFocus() const {
        auto* map = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Map);
        return map && map->IsOpen() ? &map->gameObject().transform() : nullptr;
    }

    // A small element away from the screen's edges, on the map.
    tw::Transform* MiddleFocus() const {
        auto* home = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Map);
        if (!home) return nullptr;
        // Each call adds a new object under the map window, so the focus disappears together with
        // the map. Tests that close the map or destroy the focus rely on this.
        tw::GameObject* go = Orvel::LumoUI::UIFrame::CreateRect("Focus", &home->gameObject(), 0);
        auto* r = go->GetComponent<tw::UIRect>();
        // Both anchors at the centre make the size delta the actual size, 100 by 80. That leaves
        // room on all four sides for the probes just outside the hole.
        r->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
        r->SetSizeDelta({100.f, 80.f});
        r->SetAnchoredPosition({200.f, -100.f});
        return &go->transform();
    }

    // Points into the current world: after World::Clear it must not be used until Boot has set it
    // again.
    TutorialWindow* tutorial = nullptr;
};

// What LastTutorialShow returns in a new game, before a step has been recorded.
constexpr TutorialID None = static_cast<TutorialID>(kEnumNone);

}  // namespace

TEST(TutorialOrder, AStepIsNextOnlyRightAfterTheLastOneRecorded) {
    struct Case {
        TutorialID step, last;
        bool next;
    };
    // A step qualifies only as the direct successor. BattleHandPinch after MapTapIsland fails
    // because DeployTapDeploy and BattleHandSlide lie between them. The last two rows cover the
    // end of the sequence: it neither wraps round to the first step nor yields None as a next one.
    const Case cases[] = {
        {TutorialID::MapTapIsland, None, true},
        {TutorialID::DeployTapDeploy, None, false},
        {TutorialID::MapTapIsland, TutorialID::MapTapIsland, false},
        {TutorialID::DeployTapDeploy, TutorialID::MapTapIsland, true},
        {TutorialID::BattleHandPinch, TutorialID::MapTapIsland, false},
        {TutorialID::MapTapCommander, TutorialID::BattleTapArea, false},
        {TutorialID::MapTapCommander, TutorialID::BattleDefenseMessage, true},
        {TutorialID::FormationTapUpgrade, TutorialID::FormationTapArcher, true},
        {TutorialID::MapTapIsland, TutorialID::FormationTapUpgrade, false},
        {None, TutorialID::FormationTapUpgrade, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{0} after {1}", c.step, c.last));
        EXPECT_EQ(TutorialWindow::IsNext(c.step, c.last), c.next);
    }
}

TEST_F(TutorialTest, OutOfOrderStepsAreIgnoredAndTheNextOneShows) {
    Boot();
    ASSERT_EQ(map().LastTutorialShow(), None);
    int starts = 0;
    // The order alone refuses this step, as a null focus does not prevent a step from showing. The
    // start callback must not run for a refused step.
    tutorial->CheckAndShow(TutorialID::DeployTapDeploy, nullptr, [&] { ++starts; });
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(starts, 0);
    tutorial->CheckAndShow(TutorialID::MapTapIsland, MapFocus(), [&] { ++starts; });
    EXPECT_TRUE(tutorial->IsOpen());
    EXPECT_EQ(tutorial->shownStep(), TutorialID::MapTapIsland);
    EXPECT_EQ(starts, 1);
    // Nothing is recorded by showing.
    EXPECT_EQ(map().LastTutorialShow(), None);
}

TEST_F(TutorialTest, OnlyTheShownStepCompletesAndItIsRecorded) {
    Boot();
    int done = 0;
    // The third argument is the start callback, left out here; the fourth runs on completion.
    tutorial->CheckAndShow(TutorialID::MapTapIsland, MapFocus(), nullptr, [&] { ++done; });
    Settle();
    tutorial->NotifyDone(TutorialID::DeployTapDeploy);
    EXPECT_TRUE(tutorial->IsOpen());
    EXPECT_EQ(map().LastTutorialShow(), None);
    tutorial->NotifyDone(TutorialID::MapTapIsland);
    // Closing, recording and the callback all happen inside NotifyDone, so no frames are run
    // before these checks.
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::MapTapIsland);
    EXPECT_EQ(done, 1);
    // Hidden: a second completion does nothing.
    tutorial->NotifyDone(TutorialID::MapTapIsland);
    EXPECT_EQ(done, 1);
    // The next step may show now, the one done never again.
    tutorial->CheckAndShow(TutorialID::MapTapIsland, MapFocus());
    EXPECT_FALSE(tutorial->IsOpen());
    tutorial->CheckAndShow(TutorialID::DeployTapDeploy, MapFocus());
    EXPECT_EQ(tutorial->shownStep(), TutorialID::DeployTapDeploy);
}

TEST_F(TutorialTest, FullStepShowsTheMessageAndBlocksTouchesOutsideTheHole) {
    Boot();
    tw::Transform* focus = MiddleFocus();
    ASSERT_NE(focus, nullptr);
    tutorial->CheckAndShow(TutorialID::MapTapIsland, focus);
    // The intro: the whole screen is blocked and nothing is shown yet.
    EXPECT_TRUE(tutorial->blockerActive());
    EXPECT_TRUE(InTutorial(tw::EventSystem::Get().RaycastTop({40.f, 40.f})));
    EXPECT_FALSE(tutorial->messageVisible());
    Settle();
    EXPECT_FALSE(tutorial->blockerActive());
    EXPECT_TRUE(tutorial->modeFull()->activeSelf());
    EXPECT_FALSE(tutorial->modeCompact()->activeSelf());
    EXPECT_EQ(tutorial->messageText()->text(), "Raiders are coming! Tap the island to defend it.");

    // The hole sits over the focus.
    const tw::Box2 hole = tutorial->hole()->screenRect();
    const tw::Box2 target = focus->gameObject().GetComponent<tw::UIRect>()->screenRect();
    const glm::vec2 centre = (hole.min + hole.max) * 0.5f;
    // Centres are compared rather than edges, with one pixel of tolerance, so the hole may be
    // larger than its focus.
    EXPECT_NEAR(centre.x, (target.min.x + target.max.x) * 0.5f, 1.f);
    EXPECT_NEAR(centre.y, (target.min.y + target.max.y) * 0.5f, 1.f);

    // Left, right, up (y down on screen: smaller y) and down of the hole: the pads.
    const glm::vec2 outside[4] = {{hole.min.x - 20.f, centre.y},
                                  {hole.max.x + 20.f, centre.y},
                                  {centre.x, hole.min.y - 20.f},
                                  {centre.x, hole.max.y + 20.f}};
    // The order of the points matches the pad indices: 0 left, 1 right, 2 above, 3 below. Each
    // probe must hit its own pad, not merely something in the tutorial.
    for (int i = 0; i < 4; ++i) {
        const tw::Box2 r = tutorial->pad(i)->screenRect();
        SCOPED_TRACE(fmt::format("pad {0} at {1},{2} - {3},{4}; hole {5},{6} - {7},{8}", i, r.min.x,
                                 r.min.y, r.max.x, r.max.y, hole.min.x, hole.min.y, hole.max.x,
                                 hole.max.y));
        EXPECT_EQ(tw::EventSystem::Get().RaycastTop(outside[i]), &tutorial->pad(i)->gameObject());
    }
    // Corners of the screen too.
    const glm::vec2 screen = ui()->frame()->mainCanvas()->screenSize();
    for (glm::vec2 p : {glm::vec2(2.f, 2.f), screen - glm::vec2(2.f)})
        EXPECT_TRUE(InTutorial(tw::EventSystem::Get().RaycastTop(p)));
    // Through the hole a touch reaches what lies below.
    EXPECT_FALSE(InTutorial(tw::EventSystem::Get().RaycastTop(centre)));
}

TEST_F(TutorialTest, CompactStepLetsTheWholeScreenThroughAndAnimatesTheHand) {
    Boot();
    map().OnTutorialShowDone(TutorialID::DeployTapDeploy);
    tutorial->CheckAndShow(TutorialID::BattleHandSlide);
    Settle();
    EXPECT_FALSE(tutorial->modeFull()->activeSelf());
    EXPECT_TRUE(tutorial->modeCompact()->activeSelf());
    const glm::vec2 screen = ui()->frame()->mainCanvas()->screenSize();
    // Two opposite corners, the centre and a point at the lower left, since screen y grows
    // downwards.
    for (glm::vec2 p : {glm::vec2(5.f, 5.f), screen * 0.5f, screen - glm::vec2(5.f),
                        glm::vec2(screen.x * 0.2f, screen.y * 0.8f)}) {
        SCOPED_TRACE(fmt::format("{0},{1}", p.x, p.y));
        EXPECT_FALSE(InTutorial(tw::EventSystem::Get().RaycastTop(p)));
    }
    ASSERT_TRUE(tutorial->hand()->gameObject().activeSelf());
    EXPECT_EQ(tutorial->hand()->spriteName(), "hand_slide");
    auto* handRect = tutorial->hand()->gameObject().GetComponent<tw::UIRect>();
    // The slide is an animation of the anchored x. It has to differ after 15 frames, yet stay
    // within handTravel of the centre, give or take one unit.
    const float x0 = handRect->anchoredPosition().x;
    RunFrames(15);
    EXPECT_NE(handRect->anchoredPosition().x, x0);
    EXPECT_LE(std::abs(handRect->anchoredPosition().x), TutorialWindow::handTravel + 1.f);
}

TEST_F(TutorialTest, PinchStepPulsesTheHandEvenWhileTheGameIsStopped) {
    Boot();
    map().OnTutorialShowDone(TutorialID::BattleHandSlide);
    // Paused before the step is shown, so the intro that Settle waits for must also run while game
    // time stands still.
    timeScale()->TurnAffect(TimescaleService::AffectID::Pause, true);
    tutorial->CheckAndShow(TutorialID::BattleHandPinch);
    Settle();
    EXPECT_EQ(tutorial->hand()->spriteName(), "hand_pinch");
    tw::Transform& hand = tutorial->hand()->gameObject().transform();
    // Both start outside the expected range on the far side, so the first sample replaces each of
    // them.
    float low = 10.f, high = 0.f;
    // Long enough to catch both ends of the pulse, 0.85 and 1.15, whatever its phase after Settle.
    for (int i = 0; i < 150; ++i) {
        RunFrames(1);
        low = std::min(low, hand.localScale().x);
        high = std::max(high, hand.localScale().x);
    }
    EXPECT_NEAR(low, 0.85f, 0.03f);
    EXPECT_NEAR(high, 1.15f, 0.03f);
}

TEST_F(TutorialTest, StepsDoneAreRememberedAfterARestart) {
    Boot();
    tutorial->CheckAndShow(TutorialID::MapTapIsland, MapFocus());
    Settle();
    tutorial->NotifyDone(TutorialID::MapTapIsland);
    // Must come before the clearing below: the second Boot can only learn of the step from the
    // save on disk.
    Progress::FlushPendingSave();
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    Progress::Clear();
    Boot();
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::MapTapIsland);
    tutorial->CheckAndShow(TutorialID::MapTapIsland, MapFocus());
    EXPECT_FALSE(tutorial->IsOpen());
    tutorial->CheckAndShow(TutorialID::DeployTapDeploy, MapFocus());
    EXPECT_TRUE(tutorial->IsOpen());
}

TEST_F(TutorialTest, BattleStepsFollowOneAnotherAndTurnThePauseButton) {
    Boot();
    map().OnTutorialShowDone(TutorialID::DeployTapDeploy);
    std::vector<bool> pause;
    // The callback gets false when a gesture step goes up and true when that step is done.
    tutorial->CheckAndShowBattle([&](bool isOn) { pause.push_back(isOn); });
    EXPECT_EQ(tutorial->shownStep(), TutorialID::BattleHandSlide);
    EXPECT_EQ(pause, std::vector<bool>{false});
    // Another step's completion while this one is shown has no effect.
    tutorial->NotifyDone(TutorialID::BattleTapArea);
    EXPECT_EQ(tutorial->shownStep(), TutorialID::BattleHandSlide);

    const TutorialID chain[] = {TutorialID::BattleHandSlide, TutorialID::BattleHandPinch,
                                TutorialID::BattleTapDefender, TutorialID::BattleTapArea};
    // Completing one step shows the next within the same call, so no frames are run between
    // rounds.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(fmt::format("{0}", chain[i]));
        ASSERT_EQ(tutorial->shownStep(), chain[i]);
        tutorial->NotifyDone(chain[i]);
        EXPECT_EQ(map().LastTutorialShow(), chain[i]);
    }
    EXPECT_EQ(tutorial->shownStep(), TutorialID::BattleDefenseMessage);
    // Four gesture steps give four pairs of false and true. The defence message adds no entry,
    // which leaves the button on.
    EXPECT_EQ(pause, (std::vector<bool>{false, true, false, true, false, true, false, true}));
    // The defence message completes itself after five seconds of real time, game paused.
    timeScale()->TurnAffect(TimescaleService::AffectID::Pause, true);
    // At 60 frames a second this is 4 seconds, short of the five; the 90 frames after it bring the
    // total to 5.5.
    RunFrames(4 * 60);
    EXPECT_EQ(tutorial->shownStep(), TutorialID::BattleDefenseMessage);
    RunFrames(90);
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::BattleDefenseMessage);
    // The chain is over: a later battle shows nothing.
    tutorial->CheckAndShowBattle(nullptr);
    EXPECT_FALSE(tutorial->IsOpen());
}

TEST_F(TutorialTest, BattleChainGoesOnWhereAnEarlierGameLeftIt) {
    Boot();
    // The battle chain takes its starting point from the record, so with the pinch done it opens
    // at BattleTapDefender instead of the slide.
    map().OnTutorialShowDone(TutorialID::BattleHandPinch);
    tutorial->CheckAndShowBattle(nullptr);
    EXPECT_EQ(tutorial->shownStep(), TutorialID::BattleTapDefender);
}

TEST_F(TutorialTest, ArcherStepTopsUpTheCoinsAndIsRecordedAtItsStart) {
    struct Case {
        int coins, price, granted;
    };
    // Only the shortfall is granted: 2 coins against a price of 6 bring 4 more, while 10 or
    // exactly 6 bring nothing.
    for (const Case c : {Case{2, 6, 4}, Case{10, 6, 0}, Case{6, 6, 0}}) {
        SCOPED_TRACE(fmt::format("{0} coins, price {1}", c.coins, c.price));
        Boot();
        map().OnTutorialShowDone(TutorialID::MapTapCommander);
        Inventory& inventory = Progress::data()->inventory();
        const int now = inventory[CurrencyID::Coin];
        // Brings the wallet to exactly the case's coins from whatever a new game holds; if it
        // already matches, neither line acts.
        if (now > c.coins) inventory.OnSpent(CurrencyID::Coin, now - c.coins);
        if (now < c.coins) inventory.OnEarn(CurrencyID::Coin, c.coins - now);
        tutorial->CheckAndShowFormation(MapFocus(), MapFocus(), c.price);
        EXPECT_EQ(tutorial->shownStep(), TutorialID::FormationTapArcher);
        EXPECT_EQ(inventory[CurrencyID::Coin], c.coins + c.granted);
        // Already recorded here, before NotifyDone has been called for it.
        EXPECT_EQ(map().LastTutorialShow(), TutorialID::FormationTapArcher);
        tutorial->NotifyDone(TutorialID::FormationTapArcher);
        EXPECT_EQ(tutorial->shownStep(), TutorialID::FormationTapUpgrade);
        tutorial->NotifyDone(TutorialID::FormationTapUpgrade);
        EXPECT_FALSE(tutorial->IsOpen());
        EXPECT_EQ(map().LastTutorialShow(), TutorialID::FormationTapUpgrade);
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        Progress::Clear();
        // The next case needs a new game, so the save goes too, not just the state in memory.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
}

TEST_F(TutorialTest, ArcherStepClosedEarlyIsNotShownAgainNorIsTheUpgradeStep) {
    Boot();
    map().OnTutorialShowDone(TutorialID::MapTapCommander);
    tutorial->CheckAndShowFormation(MapFocus(), MapFocus(), 6);
    Progress::FlushPendingSave();
    tw::World::Get().Clear();
    tw::TaskScheduler::Clear();
    Progress::Clear();
    Boot();
    // By order FormationTapUpgrade would be next now, but it is shown only as the continuation of
    // an archer step completed in the same showing.
    tutorial->CheckAndShowFormation(MapFocus(), MapFocus(), 6);
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(map().LastTutorialShow(), TutorialID::FormationTapArcher);
}

TEST_F(TutorialTest, StepWhoseScreenWentAwayIsTakenDownUnrecordedAndShowsAgain) {
    Boot();
    tutorial->CheckAndShow(TutorialID::MapTapIsland, MiddleFocus());
    ASSERT_TRUE(tutorial->IsOpen());
    // Leaving home hides the map, and with it the focus created under it.
    HomeToBattle();
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(map().LastTutorialShow(), None);
    // The way back home shows it again.
    tutorial->CheckAndShow(TutorialID::MapTapIsland, nullptr);
    EXPECT_TRUE(tutorial->IsOpen());
}

TEST_F(TutorialTest, StepIsTakenDownWhenItsFocusIsDestroyed) {
    Boot();
    tw::Transform* focus = MiddleFocus();
    int done = 0;
    tutorial->CheckAndShow(TutorialID::MapTapIsland, focus, nullptr, [&] { ++done; });
    // Lets the step run with a live focus first, so that what closes it later is the destruction.
    RunFrames(2);
    ASSERT_TRUE(tutorial->IsOpen());
    tw::GameObject::Destroy(&focus->gameObject());
    RunFrames(60);
    EXPECT_FALSE(tutorial->IsOpen());
    // Being taken down is not completion, so the done callback stays silent.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(map().LastTutorialShow(), None);
}
