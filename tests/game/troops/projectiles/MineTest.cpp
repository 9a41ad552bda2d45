// The commander's mine: carried, tossed, armed on landing, set off by the first enemy
// only, and a blast over every enemy within its range.
#include "ProjectileFixture.h"

#include "engine/core/Transform.h"
#include "troops/projectiles/Mine.h"
#include "troops/projectiles/Projectile.h"

class MineTest : public ProjectileFixture {
protected:
    void SetUp() override {
        ProjectileFixture::SetUp();
        MakeGround();
        carrier = MakeCommander({0, 0, 0});
        mine = Take<Mine>(kMine);
        ASSERT_TRUE(mine);
        mine->Setup(carrier, &attack);
    }

    // Stands the troop on the mine, so its hit capsule holds it.
    static void StepOn(Troop* troop, const Mine* mine) {
        troop->transform().SetPosition(mine->transform().position() - glm::vec3(0, 0.2f, 0));
    }

    void ThrowAndLand(glm::vec3 target) {
        mine->Throw(target);
        ASSERT_TRUE(RunUntil([&] { return mine->armed(); }, 1.f));
    }

    TestCommander* carrier = nullptr;
    Mine* mine = nullptr;
};

TEST_F(MineTest, ItRidesAboveTheCarriersHandsAndIsHarmlessUntilItLands) {
    EXPECT_EQ(mine->state(), Mine::State::Carrying);
    TestTroop* raider = MakeAttacker({5, 0, 5});
    // The carrier walks; the mine follows it, and the raider keeps touching it.
    for (int i = 0; i < 30; ++i) {
        carrier->transform().SetPosition({i * 0.05f, 0, 0});
        RunFrames(1);
        StepOn(raider, mine);
    }
    const glm::vec3 expected =
        carrier->Position() + Projectile::troopChest + glm::vec3(0, Mine::carryLift, 0);
    RunFrames(1);
    EXPECT_NEAR(glm::distance(mine->transform().position(), expected), 0.f, 1e-4f);

    // In the air the raider still clings to it.
    mine->Throw({6, 0, 0});
    EXPECT_EQ(mine->state(), Mine::State::Throwing);
    bool landed = RunUntil(
        [&] {
            if (mine->armed()) return true;
            StepOn(raider, mine);
            return false;
        },
        1.f);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(glm::distance(mine->transform().position(), glm::vec3(6, 0, 0)), 0.f, 1e-3f);
    EXPECT_EQ(raider->remainHealth(), kHealth);
    EXPECT_TRUE(Events("explosion").empty());
    ASSERT_EQ(Events("mine_armed").size(), 1u);

    // Armed, the raider still standing on it sets it off.
    ASSERT_TRUE(RunUntil([&] { return Pooled(mine); }, 0.5f));
    EXPECT_EQ(raider->remainHealth(), kHealth - attack.damage());
}

TEST_F(MineTest, FriendsWalkOverItAndTheFirstEnemyBlowsItUpForEveryEnemyInRange) {
    ThrowAndLand({6, 0, 0});
    TestTroop* guard = MakeDefender({0, 0, 8});
    TestTroop* walker = MakeAttacker({12, 0, 0});
    TestTroop* near = MakeAttacker({6, 0, 4.5f});
    TestTroop* far = MakeAttacker({6, 0, -5.5f});

    StepOn(guard, mine);
    RunSeconds(0.5f);
    EXPECT_TRUE(mine->armed());
    EXPECT_EQ(guard->remainHealth(), kHealth);
    EXPECT_EQ(carrier->remainHealth(), kHealth);

    StepOn(walker, mine);
    ASSERT_TRUE(RunUntil([&] { return Pooled(mine); }, 0.5f));
    EXPECT_EQ(walker->remainHealth(), kHealth - attack.damage());
    EXPECT_EQ(near->remainHealth(), kHealth - attack.damage());
    EXPECT_EQ(far->remainHealth(), kHealth);
    EXPECT_EQ(guard->remainHealth(), kHealth);
    auto explosions = Events("explosion");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]["kind"], "Mine");
    EXPECT_EQ(explosions[0]["hits"], 2);
}

TEST_F(MineTest, AMineWhoseCarrierFellGoesBackToThePool) {
    RunFrames(2);
    carrier->Kill(Troop::DeathCause::Hit);
    ASSERT_TRUE(RunUntil([&] { return Pooled(mine); }, 0.5f));
    EXPECT_EQ(mine->state(), Mine::kNoState);
}

TEST_F(MineTest, ATakenMineStartsAgainFromTheCarriersHands) {
    ThrowAndLand({6, 0, 0});
    TestTroop* walker = MakeAttacker({12, 0, 0});
    StepOn(walker, mine);
    ASSERT_TRUE(RunUntil([&] { return Pooled(mine); }, 0.5f));
    Mine* again = Take<Mine>(kMine);
    ASSERT_EQ(again, mine);
    again->Setup(carrier, &attack);
    EXPECT_EQ(again->state(), Mine::State::Carrying);
    // Disarmed: an enemy on it now is nothing.
    StepOn(walker, again);
    RunFrames(10);
    EXPECT_EQ(again->state(), Mine::State::Carrying);
    EXPECT_EQ(Events("explosion").size(), 1u);
}
