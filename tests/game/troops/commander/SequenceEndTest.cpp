// Skill and item sequences end only what they began: a troop that died or was knocked
// out of its skill or item meanwhile is not sent back to its area, and a dead commander
// casts nothing.
#include "CommanderFixture.h"

#include "config/AttackConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "troops/fsm/DefenderBrain.h"
#include "troops/projectiles/Mine.h"

class SequenceEndTest : public CommanderFixture {};

// Killed in mid-air: the rest of the sequence never runs, so no blow lands and the
// corpse does not get up to walk back.
TEST_F(SequenceEndTest, ATroopKilledDuringItsLeapStaysDeadAndStrikesNobody) {
    StartFight(DefenderID::Infantry);
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    Attacker* dummy = Dummy(area->center());
    ASSERT_NE(dummy, nullptr);
    for (Troop* jumper : {Members().front(), static_cast<Troop*>(Commander())}) {
        SCOPED_TRACE(jumper->traceName());
        jumper->StartCastSkill({area, area->center() - area->position()});
        ASSERT_GE(SecondsUntil([&] { return In(jumper, EState::Skill); }), 0.f);
        jumper->Kill(Troop::DeathCause::Hit);
        ASSERT_TRUE(In(jumper, EState::Die));
        SecondsUntil([] { return false; }, 1.5f);
        EXPECT_TRUE(In(jumper, EState::Die));
    }
    EXPECT_EQ(dummy->remainHealth(), dummy->totalHealth());
}

TEST_F(SequenceEndTest, ACommanderKilledDuringAWarHammerLeapStaysDead) {
    StartFight(DefenderID::Militia, ItemID::Warhammer);
    DefenderCommander* commander = Commander();
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    Attacker* dummy = Dummy(kParking);
    ASSERT_NE(dummy, nullptr);
    commander->StartCastItem(area);
    ASSERT_TRUE(In(commander, EState::Item));
    dummy->transform().SetPosition(commander->itemTarget());
    Step(5);
    commander->Kill(Troop::DeathCause::Hit);
    SecondsUntil([] { return false; }, 2.f);
    EXPECT_TRUE(In(commander, EState::Die));
    EXPECT_EQ(dummy->remainHealth(), dummy->totalHealth());
}

// Knocked out of the skill and back on its feet before the sequence ends: the old
// sequence's end leaves the troop to its new orders.
TEST_F(SequenceEndTest, ALeapEndsOnlyItsOwnSkillEntry) {
    StartFight(DefenderID::Infantry);
    const auto& config =
        dynamic_cast<const DefenderInfantrySEC&>(*Team()->runtimeStat()->Member()->skillExtra());
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    Troop* jumper = Members().front();
    auto* brain = BrainOf(jumper);
    jumper->StartCastSkill({area, area->center() - area->position()});
    ASSERT_GE(SecondsUntil([&] { return In(jumper, EState::Skill); }), 0.f);
    // Another skill entry (as a skill the player started meanwhile would make) ...
    brain->OnSkillStop();
    Step(1);
    brain->OnSkillStart();
    ASSERT_TRUE(In(jumper, EState::Skill));
    // ... outlives the first leap's end.
    SecondsUntil([] { return false; }, config.JumpDuration() + config.EndDelayMax() + 0.2f);
    EXPECT_TRUE(In(jumper, EState::Skill));
}

TEST_F(SequenceEndTest, ADeadCommanderCastsNoItem) {
    StartFight(DefenderID::Militia, ItemID::Mines);
    DefenderCommander* commander = Commander();
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    commander->Kill(Troop::DeathCause::Hit);
    ASSERT_GT(Team()->troops().size(), 0u) << "the members live on";
    commander->StartCastItem(area);
    EXPECT_TRUE(In(commander, EState::Die));
    EXPECT_EQ(commander->carriedMine(), nullptr);
    // Through the team as well: no commander to cast it.
    Team()->StartCastItem(area, nullptr);
    EXPECT_TRUE(In(commander, EState::Die));
}

// A commander that dies with a mine in its hands does not leave it floating.
TEST_F(SequenceEndTest, ACarrierThatDiesPutsItsMineAway) {
    StartFight(DefenderID::Militia, ItemID::Mines);
    DefenderCommander* commander = Commander();
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    commander->StartCastItem(area);
    Mine* mine = commander->carriedMine();
    ASSERT_NE(mine, nullptr);
    Step(3);
    commander->Kill(Troop::DeathCause::Hit);
    EXPECT_FALSE(mine->gameObject().activeSelf());
    EXPECT_EQ(commander->carriedMine(), nullptr);
}

// Knocked out of the leap just after take-off: the hop carries it no further and it
// lands no blow.
TEST_F(SequenceEndTest, ATroopKnockedOutOfItsLeapIsNotCarriedOnByIt) {
    StartFight(DefenderID::Infantry);
    const auto& config =
        dynamic_cast<const DefenderInfantrySEC&>(*Team()->runtimeStat()->Member()->skillExtra());
    GatherArea* area = OtherArea(8.f);
    ASSERT_NE(area, nullptr);
    Attacker* dummy = Dummy(area->center());
    ASSERT_NE(dummy, nullptr);
    Troop* jumper = Members().front();
    jumper->StartCastSkill({area, area->center() - area->position()});
    ASSERT_GE(SecondsUntil([&] { return In(jumper, EState::Skill); }), 0.f);
    Step(2);
    AttackEffectUnit shove;
    shove.Set(AttackEffectType::PushBack, 2.f, 0.f);
    jumper->OnAttacked(jumper->Position() - jumper->Forward(), &shove, nullptr, 0.f);
    ASSERT_TRUE(In(jumper, EState::Passive));
    SecondsUntil([] { return false; }, config.JumpDuration() + config.EndDelayMax() + 0.2f);
    EXPECT_GT(glm::length(jumper->Position() - area->center()), config.AoeRange() + 1.f);
    EXPECT_EQ(dummy->remainHealth(), dummy->totalHealth());
}

// Sent to another area while in the air: the leap lands it (blow and all), then it runs
// to the new area. Switched to its agent in mid-air, it hung there for ever, off the mesh,
// and the battle could never be decided.
TEST_F(SequenceEndTest, AnOrderDuringALeapIsFollowedOnceTheTroopHasLanded) {
    StartFight(DefenderID::Infantry);
    GatherArea* leapArea = OtherArea();
    ASSERT_NE(leapArea, nullptr);
    Attacker* dummy = Dummy(leapArea->center());
    ASSERT_NE(dummy, nullptr);
    Troop* jumper = Members().front();
    const float ground = jumper->Position().y;
    jumper->StartCastSkill({leapArea, leapArea->center() - leapArea->position()});
    ASSERT_GE(SecondsUntil([&] { return jumper->InHop() && jumper->Position().y > ground + 4.f; }),
              0.f);

    GatherArea* orderArea = nullptr;
    for (GatherArea* a : bf()->Island()->GatherAreas())
        if (a->isEmpty() && a != leapArea && a != Team()->gatherArea()) orderArea = a;
    ASSERT_NE(orderArea, nullptr);
    Team()->GatherTo(orderArea);
    EXPECT_TRUE(In(jumper, EState::Skill)) << "the leap goes on";

    ASSERT_GE(SecondsUntil([&] { return !jumper->InHop(); }), 0.f);
    EXPECT_LT(dummy->remainHealth(), dummy->totalHealth()) << "the leap's blow landed";
    ASSERT_GE(SecondsUntil([&] { return In(jumper, EState::Idle); }, 20.f), 0.f);
    EXPECT_TRUE(jumper->IsAlive());
    EXPECT_LE(glm::length(jumper->Position() - orderArea->center()), 4.f);
}
