/*
 * Checks the helpers around the game flow: static shortcuts, battle preparation, collider lookups
 * and analytics logging. Most tests boot the real flow to home or into an island and then compare
 * what a helper returns with the object reached through the game manager. The analytics test and
 * the test without a manager need no boot.
 */
#include "FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "config/GameConfig.h"
#include "engine/physics/Collider.h"
#include "flow/AnalyticsService.h"
#include "flow/AudioService.h"
#include "flow/ColliderHelper.h"
#include "flow/Shortcut.h"
#include "flow/TrackingService.h"
#include "flow/Wingman.h"

#include <stdexcept>

TEST(Shortcut, NothingWithoutAGameManager) {
    // A game manager left in the world by an earlier test would make these lookups succeed.
    tw::World::Get().Clear();
    EXPECT_EQ(Shortcut::Config(), nullptr);
    EXPECT_EQ(Shortcut::Audio(), nullptr);
    EXPECT_EQ(Shortcut::Tutorial(), nullptr);
}

TEST_F(FlowFixture, ShortcutsReachThroughTheGameManager) {
    BootToHome();
    ASSERT_NE(Shortcut::Config(), nullptr);
    EXPECT_EQ(Shortcut::Config(), gm()->Config());
    EXPECT_EQ(Shortcut::Config()->HomeScene().path, "scenes/home.scene.json");
    EXPECT_EQ(Shortcut::Audio(), gm()->Wingman()->AudioService());
    ASSERT_NE(gm()->Wingman()->trackingService()->Analytics(), nullptr);
}

TEST_F(FlowFixture, IslandMissingStopsPreparation) {
    BootToHome();
    tw::LogCapture log;
    // The home scene holds no island root.
    auto task = gm()->Battlefield()->PrepareBattle(gm()->islandMeta());
    // The task is already faulted without a frame having run, so the island check comes before the
    // first suspension.
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Island not found!"));
    // Reading the result rethrows the exception stored in the task.
    EXPECT_THROW(task.Result(), std::runtime_error);
}

TEST_F(FlowFixture, BattleHoldersLiveInTheIslandScene) {
    BootToHome();
    HomeToBattle();
    Battlefield* bf = gm()->Battlefield();
    ASSERT_NE(bf->unitsHolder(), nullptr);
    ASSERT_NE(bf->EffectsHolder(), nullptr);
    // Holders created in the active island scene go away with it, which is why the pointers must
    // read null once home is back.
    EXPECT_EQ(bf->unitsHolder()->gameObject().scene(), tw::World::Get().activeScene());
    EXPECT_EQ(bf->EffectsHolder()->gameObject().scene()->name(), "Island-c1-island-01");
    EXPECT_EQ(bf->tapMode(), Battlefield::TapMove::Nothing);
    EXPECT_NEAR(bf->island()->SeaLevel(), -0.25f, 1e-5f);
    gm()->LoadHomeFromBattle(true).Forget();
    ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    EXPECT_EQ(bf->island(), nullptr);
    EXPECT_EQ(bf->unitsHolder(), nullptr);
}

namespace {
// Two unrelated marker types, of which just TroopMark is attached, show that the lookup depends on
// the requested type and not on there being a parent.
struct TroopMark : tw::Component {};
struct HouseMark : tw::Component {};
}  // namespace

TEST_F(FlowFixture, ColliderLookupsGoThroughTheParent) {
    BootToHome();
    HomeToBattle();
    tw::GameObject* troop = tw::World::Get().CreateObject("Troop");
    troop->AddComponent<TroopMark>();
    // The collider sits on the child and the mark on its parent, so the lookup has to climb one
    // level to find it.
    tw::GameObject* body = tw::World::Get().CreateObject("Body", &troop->transform());
    auto* collider = body->AddComponent<tw::SphereCollider>();
    EXPECT_NE(ColliderHelper::GetOnParent<TroopMark>(collider), nullptr);
    EXPECT_EQ(ColliderHelper::GetOnParent<HouseMark>(collider), nullptr);  // a troop is no house
    EXPECT_EQ(ColliderHelper::GetOnParent<TroopMark>(nullptr), nullptr);
    EXPECT_FALSE(ColliderHelper::IsSea(collider));

    tw::GameObject* sea = gm()->Battlefield()->island()->Sea();
    ASSERT_NE(sea, nullptr);
    // The collider is added here, so the test does not depend on the sea object bringing its own.
    auto* seaCollider = sea->AddComponent<tw::BoxCollider>();
    EXPECT_TRUE(ColliderHelper::IsSea(seaCollider));
}

TEST(AnalyticsService, DebugBuildsSendNothingReleaseBuildsLogWhatTheyWouldSend) {
    AnalyticsService analytics;
    analytics.Setup();
    EXPECT_TRUE(analytics.collectionEnabled());
    {
        // The override lets one build walk both paths; collection stays enabled, so the silence
        // below comes from the debug setting.
        analytics.SetDebugForTests(true);
        tw::LogCapture log;
        analytics.LogEvent("battle_end", "island", "GULL001");
        EXPECT_TRUE(log.Entries().empty());
    }
    analytics.SetDebugForTests(false);
    tw::LogCapture log;
    analytics.LogEvent("battle_end", "island", "GULL001");
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "battle_end"));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "GULL001"));
}
