// The commander's items on a real island: the war-hammer leap, the bomb and the mine,
// and the commander's own damage rule.
#include "CommanderFixture.h"

#include "config/AttackConfig.h"
#include "config/ItemsConfig.h"
#include "config/TroopStatConfig.h"
#include "troops/TroopAnimator.h"
#include "troops/projectiles/Bomb.h"
#include "troops/projectiles/Mine.h"

namespace {

// Bombs in other states are ignored. The tests compare with a count taken beforehand rather than
// with zero.
int FlyingBombs() {
    std::vector<Bomb*> bombs;
    tw::World::Get().FindObjectsOfType(bombs);
    return static_cast<int>(std::count_if(bombs.begin(), bombs.end(), [](Bomb* b) {
        return b->state() == Projectile::State::Fly;
    }));
}

}  // namespace

class CommanderItemTest : public CommanderFixture {};

TEST_F(CommanderItemTest, AWarHammerStrikesWithinThreeUnitsOnlyAfterTheEndDelay) {
    StartFight(DefenderID::Militia, ItemID::Warhammer);
    DefenderCommander* commander = Commander();
    const WarHammerJumpConfig& jump = commander->itemConfig()->WarHammerJump();
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    // The landing point is known only after the cast, so both dummies wait at the parking spot.
    // They are fetched first because Dummy may run frames until a raider is available, which would
    // spoil the timing of the leap.
    Attacker* inside = Dummy(kParking);
    Attacker* outside = Dummy(kParking);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);

    commander->StartCastItem(area);
    ASSERT_TRUE(In(commander, EState::Item));
    const glm::vec3 target = commander->itemTarget();
    // Only x and z are compared, so a difference in ground height does not count against the
    // spread.
    EXPECT_LE(glm::length(glm::vec2(target.x - area->center().x, target.z - area->center().z)),
              DefenderCommander::kItemTargetSpread + 0.5f);
    // The two distances, 2.8 and 3.2, bracket the reach of 3 closely from either side.
    inside->transform().SetPosition(target + glm::vec3(2.8f, 0.f, 0.f));
    outside->transform().SetPosition(target + glm::vec3(0.f, 0.f, -3.2f));

    // No frame has run since the cast, so this measures the whole way from cast to touch-down.
    const float toTouchDown =
        SecondsUntil([&] { return glm::length(commander->Position() - target) < 1e-3f; });
    EXPECT_NEAR(toTouchDown, jump.JumpDuration(), 2 * kFrame);
    EXPECT_EQ(inside->remainHealth(), inside->totalHealth()) << "struck on touch-down";
    EXPECT_TRUE(In(commander, EState::Item));

    const float toBlast =
        SecondsUntil([&] { return inside->remainHealth() < inside->totalHealth(); });
    // Zero would mean the dummy was already hurt at touch-down, and a negative value that no blast
    // came.
    EXPECT_GT(toBlast, 0.f);
    EXPECT_LE(toBlast, jump.EndDelayMax() + 2 * kFrame);
    EXPECT_FALSE(In(commander, EState::Item)) << "the blast ends the use";
    EXPECT_EQ(outside->remainHealth(), outside->totalHealth());
}

TEST_F(CommanderItemTest, ABombFliesOnlyOnTheMiddleEventAndTheUseEndsOnTheEndEvent) {
    StartFight(DefenderID::Militia, ItemID::Bomb);
    DefenderCommander* commander = Commander();
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    const int before = FlyingBombs();

    // A clip without its middle event: the use ends and nothing is thrown.
    commander->StartCastItem(area);
    ASSERT_TRUE(In(commander, EState::Item));
    commander->Animator()->ItemEnd();
    EXPECT_FALSE(In(commander, EState::Item));
    EXPECT_EQ(FlyingBombs(), before);
    commander->Animator()->ItemMid();  // after the use: nothing
    EXPECT_EQ(FlyingBombs(), before);
    // Lets a frame pass between the two uses, so the second starts from a commander that has
    // updated outside the Item state.
    Step(1);

    commander->StartCastItem(area);
    ASSERT_TRUE(In(commander, EState::Item));
    commander->Animator()->ItemMid();
    commander->Animator()->ItemMid();  // one bomb per use
    EXPECT_EQ(FlyingBombs(), before + 1);
    EXPECT_TRUE(In(commander, EState::Item)) << "no end event yet";
    commander->Animator()->ItemEnd();
    EXPECT_FALSE(In(commander, EState::Item));
}

TEST_F(CommanderItemTest, AMineIsCarriedInTheHandsToItsSpotAndThrownThere) {
    StartFight(DefenderID::Militia, ItemID::Mines);
    DefenderCommander* commander = Commander();
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);

    commander->StartCastItem(area);
    ASSERT_TRUE(In(commander, EState::Item));
    // The mine is in the hands as soon as the cast returns, before any frame has run.
    Mine* mine = commander->carriedMine();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->carrier(), commander);
    const glm::vec3 target = commander->itemTarget();
    const glm::vec3 start = commander->Position();

    // Carried all the way, above the commander.
    const float walk = SecondsUntil([&] {
        if (mine->state() != Mine::State::Carrying) return true;
        EXPECT_LT(glm::length(glm::vec2(mine->transform().position().x - commander->Position().x,
                                        mine->transform().position().z - commander->Position().z)),
                  1.5f);
        EXPECT_GT(mine->transform().position().y, commander->Position().y + 1.f);
        return false;
    });
    // Rejects both a mine thrown at once, which gives 0, and one still carried when the time runs
    // out, which gives -1.
    ASSERT_GT(walk, 0.f);
    EXPECT_LT(glm::length(commander->Position() - target), glm::length(start - target));
    EXPECT_LE(glm::length(glm::vec2(commander->Position().x - target.x,
                                    commander->Position().z - target.z)),
              2.5f)
        << "thrown before arriving";
    // By the first check that finds the mine out of the hands, the use must be over and the
    // commander's hold on it cleared.
    EXPECT_FALSE(In(commander, EState::Item));
    EXPECT_EQ(commander->carriedMine(), nullptr);

    ASSERT_GE(SecondsUntil([&] { return mine->armed(); }, 2.f), 0.f);
    EXPECT_LT(glm::length(mine->transform().position() - target), 0.5f);
}

TEST_F(CommanderItemTest, TheCommanderLosesNoHealthWhileMembersLiveButIsStillKnockedBack) {
    StartFight(DefenderID::Militia);
    DefenderCommander* commander = Commander();
    const float full = commander->totalHealth();
    AttackEffectUnit shove;
    shove.Set(AttackEffectType::PushBack, 4.f, 0.f);

    // Ten times full health would kill if it counted, so unchanged health shows that the damage
    // was dropped, not merely reduced. This first blow carries no effect; the second adds the
    // shove, so the two rules are tested apart.
    commander->OnAttacked(commander->Position() + glm::vec3(1.f, 0.f, 0.f), nullptr, nullptr,
                          full * 10.f);
    EXPECT_EQ(commander->remainHealth(), full);
    EXPECT_TRUE(commander->IsAlive());

    commander->OnAttacked(commander->Position() + glm::vec3(1.f, 0.f, 0.f), &shove, nullptr,
                          full * 10.f);
    EXPECT_EQ(commander->remainHealth(), full);
    EXPECT_TRUE(In(commander, EState::Passive));
}

TEST_F(CommanderItemTest, TheLastCommanderStandingCountsItsWounds) {
    StartFight(DefenderID::Militia);
    DefenderCommander* commander = Commander();
    const float full = commander->totalHealth();
    // Killing the members lifts the protection: with the commander alone in the team, damage
    // reaches its health.
    for (Troop* member : Members()) member->Kill(Troop::DeathCause::Hit);
    ASSERT_EQ(Team()->troops().size(), 1u);
    // Its minimum taken damage is 0: a blow its defence stops takes nothing.
    commander->OnAttacked(commander->Position(), nullptr, nullptr, commander->Stat()->Defense());
    EXPECT_EQ(commander->remainHealth(), full);
    // The blow before took nothing, so the commander is still at full health and loses exactly the
    // 5 points above its defence.
    commander->OnAttacked(commander->Position(), nullptr, nullptr,
                          commander->Stat()->Defense() + 5.f);
    EXPECT_FLOAT_EQ(commander->remainHealth(), full - 5.f);
}
