/*
 * Launches real raiders and checks, kind by kind, the class they are built as, the weapon or skill
 * they use and the way they go from boat to house. Launch has to run before Raider or Members,
 * which index into the teams it fills. The tests then drive a raider by requests, commands or a
 * direct brain transition, and fire the animator's events by hand, so that a blow, axe or torch
 * comes at a chosen moment. Outcomes are read from defender health, projectiles in flight, hunter
 * counts and the brain's state.
 */
#include "tests/game/troops/attackers/RaidFixture.h"

#include "troops/AttackerArcher.h"
#include "troops/AttackerBrute.h"
#include "troops/AttackerBruteArcher.h"
#include "troops/AttackerDualWielder.h"
#include "troops/AttackerHuscarl.h"
#include "troops/AttackerInfantry.h"
#include "troops/AttackerMilitia.h"
#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "config/AttackConfig.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/AttackerAttack.h"
#include "troops/fsm/AttackerIdle.h"
#include "troops/fsm/AttackerRun.h"
#include "troops/projectiles/Arrow.h"
#include "troops/projectiles/Axe.h"
#include "troops/projectiles/Spear.h"
#include "troops/projectiles/Torch.h"

using Battle::TroopFSM::AttackerAttack;
using Battle::TroopFSM::AttackerIdle;
using Battle::TroopFSM::AttackerRun;
using Battle::TroopFSM::EState;

namespace {

// Each brain state has its own scoped sub-state enum, while InState and TransitionTo take the
// sub-state as a number, so the cast has to be spelled out.
template <typename E>
int Sub(E e) {
    return static_cast<int>(e);
}

}  // namespace

// One wave carries one kind, so wave i and kinds[i] stand for the same raider throughout the loop.
TEST_F(RaidFixture, EveryKindIsBuiltAsItsClassAndBoardsIdle) {
    struct Kind {
        AttackerID id;
        // A dynamic_cast needs its type at compile time, so each row brings its own check. The
        // lambdas capture nothing, which is what lets them convert to a plain function pointer.
        bool (*isClass)(Attacker*);
    };
    const Kind kinds[] = {
        {AttackerID::Militia, [](Attacker* a) { return dynamic_cast<AttackerMilitia*>(a) != nullptr; }},
        {AttackerID::Infantry, [](Attacker* a) { return dynamic_cast<AttackerInfantry*>(a) != nullptr; }},
        {AttackerID::Archer, [](Attacker* a) { return dynamic_cast<AttackerArcher*>(a) != nullptr; }},
        {AttackerID::Huscarl, [](Attacker* a) { return dynamic_cast<AttackerHuscarl*>(a) != nullptr; }},
        {AttackerID::Brute, [](Attacker* a) { return dynamic_cast<AttackerBrute*>(a) != nullptr; }},
        {AttackerID::BruteArcher,
         [](Attacker* a) { return dynamic_cast<AttackerBruteArcher*>(a) != nullptr; }},
        {AttackerID::DualWielder,
         [](Attacker* a) { return dynamic_cast<AttackerDualWielder*>(a) != nullptr; }},
    };
    std::vector<WaveConfig> waves;
    for (const Kind& k : kinds) waves.push_back(Wave(0.1f, 1, false, k.id));
    // The last wave is rebuilt with true as its third argument, as in the single-wave launches
    // below. Index 6 is the last of the seven rows and has to move along when a row is added.
    waves.back() = Wave(0.1f, 1, true, kinds[6].id);
    Launch(waves);
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(tw::EnumName(kinds[i].id));
        Attacker* a = Raider(i);
        // Stops here on a null raider, since the checks below dereference it.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->attackerID(), kinds[i].id);
        EXPECT_TRUE(kinds[i].isClass(a));
        EXPECT_TRUE(a->onBoat());
        EXPECT_TRUE(BrainOf(a).InState(EState::Idle, Sub(AttackerIdle::ESubState::Idle)));
        EXPECT_EQ(a->moveMethod(), MoveMethod::Manual);
    }
}

TEST_F(RaidFixture, ArchersShootAnAimedArrowInsteadOfStriking) {
    Launch({Wave(0.1f, 1, true, AttackerID::Archer)});
    Attacker* archer = Raider(0);
    Defender* target = Members().at(0);
    const float health = target->remainHealth();
    // The request carries the raider's own key; the foreign key further down shows that the key
    // decides whether anything is shot.
    archer->RequestPerformAttack(archer->selfKey(), target);
    const auto arrows = Active<Arrow>();
    // Has to be an assertion, because the next line reads the first element.
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->target(), target);
    EXPECT_EQ(target->remainHealth(), health);  // no melee blow
    // A foreign key shoots nothing.
    archer->RequestPerformAttack(Key(12345), target);
    // No frame runs between the two counts, so the first arrow is still flying and a second one
    // would make this 2.
    EXPECT_EQ(Active<Arrow>().size(), 1u);
}

TEST_F(RaidFixture, BruteArchersThrowASpear) {
    Launch({Wave(0.1f, 1, true, AttackerID::BruteArcher)});
    Attacker* brute = Raider(0);
    Defender* target = Members().at(0);
    const float health = target->remainHealth();
    brute->RequestPerformAttack(brute->selfKey(), target);
    EXPECT_EQ(Active<Spear>().size(), 1u);
    // No frame has passed since the throw, so a change in health could only come from a blow
    // struck at once.
    EXPECT_EQ(target->remainHealth(), health);
}

TEST_F(RaidFixture, MeleeKindsStrikeAtTheAttackMiddle) {
    Launch({Wave(0.1f, 1, true, AttackerID::Infantry)});
    Attacker* infantry = Raider(0);
    Defender* target = Members().at(0);
    const float health = target->remainHealth();
    // Enters the attack directly, without waiting for the raider to find an enemy. The injected
    // type is named as Troop* because target itself is a Defender*.
    BrainOf(infantry).TransitionTo(EState::Attack, Sub(AttackerAttack::ESubState::Enemy), false,
                                   Battle::TroopFSM::MakeInject<Troop*>(target));
    // Entering the attack registers the raider as a hunter of its target; the count must be back
    // at 0 once the blow has ended, or the target would still seem hunted.
    EXPECT_EQ(target->HunterCount(), 1);
    infantry->Animator()->AttackMid();
    EXPECT_LT(target->remainHealth(), health);
    infantry->Animator()->AttackEnd();
    EXPECT_TRUE(BrainOf(infantry).InState(EState::Attack, Sub(AttackerAttack::ESubState::EnemyIdle)));
    EXPECT_EQ(target->HunterCount(), 0);
}

TEST_F(RaidFixture, AHuscarlThrowsOneAxeAtTheSkillMiddleAndEndsAtTheSkillEnd) {
    Launch({Wave(0.1f, 1, true, AttackerID::Huscarl)});
    Attacker* huscarl = Raider(0);
    Defender* target = Members().at(0);
    huscarl->StartCastSkill({target});
    ASSERT_TRUE(huscarl->IsSkilling());
    EXPECT_EQ(target->HunterCount(), 1);
    // Starting the cast throws nothing by itself: the axe waits for the middle event.
    EXPECT_TRUE(Active<Axe>().empty());
    huscarl->Animator()->SkillMid();
    EXPECT_EQ(Active<Axe>().size(), 1u);
    huscarl->Animator()->SkillEnd();
    EXPECT_FALSE(huscarl->IsSkilling());
    EXPECT_TRUE(BrainOf(huscarl).InState(EState::Idle, Sub(AttackerIdle::ESubState::Idle)));
    EXPECT_EQ(target->HunterCount(), 0);
    // A late middle event, out of the skill, throws nothing.
    huscarl->Animator()->SkillMid();
    EXPECT_EQ(Active<Axe>().size(), 1u);
    // Read after the late middle event as well, so that event must not have logged a second cast.
    const auto casts = Events("skill_cast");
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0]["troop"], huscarl->traceName());
    EXPECT_EQ(casts[0]["skill"], "AttackerHuscarlSEC");
}

TEST_F(RaidFixture, ADualWielderHopsOntoItsTargetAndHitsEveryDefenderAround) {
    Launch({Wave(0.1f, 1, true, AttackerID::DualWielder)});
    Attacker* dual = Raider(0);
    const std::vector<Defender*> members = Members();
    // The loops below index members 0 to 3.
    ASSERT_GE(members.size(), 4u);
    const auto* skill = dynamic_cast<const AttackerDualWielderSEC*>(dual->Stat()->skillExtra());
    ASSERT_NE(skill, nullptr);
    const float aoe = skill->AoeRange();
    // Three around the target point within reach of the blow, one beyond it.
    const glm::vec3 at{5.f, 0.f, 5.f};
    // With a reach of 2, for example, the distances from the target point are 0, 1, 1.4 and 4:
    // three inside the blow and one outside.
    const glm::vec3 offsets[] = {{0, 0, 0}, {aoe * 0.5f, 0, 0}, {0, 0, -aoe * 0.7f}, {aoe + 2.f, 0, 0}};
    std::vector<float> health;
    for (size_t i = 0; i < 4; ++i) {
        members[i]->transform().SetPosition(at + offsets[i]);
        // Health is noted for each member before the cast, as the later comparison is against its
        // own starting value.
        health.push_back(members[i]->remainHealth());
    }
    dual->StartCastSkill({members[0]});
    ASSERT_TRUE(dual->IsSkilling());
    // Landing ends the skill at once, within the hop's duration.
    int frames = 0;
    // The 120 frame cap keeps a hop that fails to land from looping forever; the frame check below
    // then reports it.
    while (dual->IsSkilling() && frames < 120) {
        RunFrames(1);
        ++frames;
    }
    // Two frames of slack are allowed over the hop itself: a duration of 0.5 gives 30 + 2, so at
    // most 32 frames.
    EXPECT_LE(frames, static_cast<int>(skill->JumpDuration() * 60.f) + 2);
    // Still seated on its sailing boat, which carries it on by a frame's sailing.
    EXPECT_LT(glm::distance(dual->Position(), at), 0.2f);
    for (size_t i = 0; i < 3; ++i) EXPECT_LT(members[i]->remainHealth(), health[i]) << i;
    EXPECT_EQ(members[3]->remainHealth(), health[3]);
}

TEST_F(RaidFixture, ADualWielderKilledInMidHopNeverLands) {
    Launch({Wave(0.1f, 1, true, AttackerID::DualWielder)});
    Attacker* dual = Raider(0);
    Defender* target = Members().at(0);
    target->transform().SetPosition({5.f, 0.f, 5.f});
    const float health = target->remainHealth();
    dual->StartCastSkill({target});
    // Ten frames must be shorter than the hop, otherwise the raider would have landed before it is
    // killed.
    RunFrames(10);
    dual->Kill(Troop::DeathCause::Hit);
    ASSERT_FALSE(dual->IsAlive());
    // Where the hop left it on its boat.
    const glm::vec3 where = dual->transform().localPosition();
    // Leaves a second's worth of frames, at the 60 per second used above, for a landing that was
    // still pending to show itself.
    RunFrames(60);
    EXPECT_EQ(target->remainHealth(), health);
    // Compared in local space, because the boat may sail on and carry the body's world position
    // with it.
    EXPECT_EQ(dual->transform().localPosition(), where);
    EXPECT_TRUE(BrainOf(dual).InState(EState::Die));
}

TEST_F(RaidFixture, OffTheBoatThenToTheHouseThenOneTorch) {
    Launch({Wave(0.1f, 1, true, AttackerID::Militia)});
    Attacker* raider = Raider(0);
    auto* team = raider->attackTeam();
    ASSERT_NE(team, nullptr);
    const glm::vec3 from = raider->Position();
    const std::vector<glm::vec3> path{from + glm::vec3(0, 0, 1), from + glm::vec3(0, 0, 3)};
    // Only starts the walk: the raider is still in Depart, and onBoat turns false later, at the
    // end of the path.
    raider->OffBoat(path);
    EXPECT_TRUE(BrainOf(raider).InState(EState::Run, Sub(AttackerRun::ESubState::Depart)));
    // The raider is taken out of the boat's hierarchy as the walk starts, so the path's points are
    // no longer shifted by the boat's motion.
    EXPECT_EQ(raider->transform().parent(), &gm()->Battlefield()->UnitsHolder()->transform());
    ASSERT_TRUE(RunUntil([&] { return !raider->onBoat(); }, 600));
    EXPECT_LT(glm::distance(raider->Position(), path.back()), 0.01f);
    EXPECT_TRUE(BrainOf(raider).InState(EState::Idle, Sub(AttackerIdle::ESubState::Idle)));
    EXPECT_TRUE(team->IsAshore(raider));

    raider->CommandTargetHouse(house, house->position() + glm::vec3(0, 0, 4));
    EXPECT_TRUE(BrainOf(raider).InState(EState::Run, Sub(AttackerRun::ESubState::House)));
    EXPECT_EQ(raider->moveMethod(), MoveMethod::Agent);
    EXPECT_EQ(BrainOf(raider).targetHouse(), house);

    // Ordered while the raider is still in its run to the house. There is no mesh in this test to
    // walk on, so the throw does not wait for an arrival.
    raider->CommandThrowHouse();
    ASSERT_TRUE(BrainOf(raider).InState(EState::Attack, Sub(AttackerAttack::ESubState::House)));
    raider->Animator()->AttackMid();
    const auto torches = Active<Torch>();
    ASSERT_EQ(torches.size(), 1u);
    EXPECT_EQ(torches[0]->house(), house);
    // The end of the throw, not its middle, puts the raider among the team's waiters.
    raider->Animator()->AttackEnd();
    EXPECT_TRUE(BrainOf(raider).InState(EState::Idle, Sub(AttackerIdle::ESubState::WaitAttackHouse)));
    EXPECT_EQ(team->attackHouseWaiters(), std::vector<Attacker*>{raider});
}

TEST_F(RaidFixture, OnTheMeshARaiderWalksToItsHouseAndAfterAShoveWalksBackThere) {
    Launch({Wave(0.1f, 1, true, AttackerID::Militia)}, {40.f, 0.f, 40.f});
    // A size of 60 around 30, 30 covers 0 to 60 on both axes, which takes in the landing point and
    // the house at 40, 40. The mesh is built after Launch, when the house already stands in the
    // scene.
    BuildGround({30.f, 0.f, 30.f}, 60.f);
    Attacker* raider = Raider(0);
    raider->OffBoat({glm::vec3(30.f, 0.f, 20.f)});
    ASSERT_TRUE(RunUntil([&] { return !raider->onBoat(); }, 3000));
    ASSERT_TRUE(BrainOf(raider).InState(EState::Idle, Sub(AttackerIdle::ESubState::Idle)));

    // Six units in front of the house on z: for a house at 40, 0, 40 this is 40, 0, 34.
    const glm::vec3 stand = house->position() + glm::vec3(0.f, 0.f, -6.f);
    raider->CommandTargetHouse(house, stand);
    ASSERT_TRUE(RunUntil(
        [&] {
            return BrainOf(raider).InState(EState::Idle,
                                           Sub(AttackerIdle::ESubState::WaitAttackHouse));
        },
        1200));
    // Measured against the stand point the brain holds, not the one passed in, with room for an
    // agent that stops a little short.
    EXPECT_LT(glm::distance(raider->Position(), BrainOf(raider).houseStand()), 1.5f);
    EXPECT_EQ(raider->attackTeam()->attackHouseWaiters(), std::vector<Attacker*>{raider});

    // Shoved away from the house: it comes to rest, then goes back to its stand point.
    AttackEffectUnit shove;
    shove.Set(AttackEffectType::PushBack, 6.f, 0.f);
    raider->TakeDamageFrom(house->position(), &shove, nullptr, 0.f);
    ASSERT_TRUE(BrainOf(raider).InState(EState::Passive, 0));
    // The shove takes the raider off the waiting list at once, so the team does not count on one
    // that is being pushed about.
    EXPECT_TRUE(raider->attackTeam()->attackHouseWaiters().empty());
    // The sub-state is left out, as the wait is for the end of Passive as a whole.
    ASSERT_TRUE(RunUntil([&] { return !BrainOf(raider).InState(EState::Passive); }, 1200));
    EXPECT_TRUE(BrainOf(raider).InState(EState::Run, Sub(AttackerRun::ESubState::House)));
    ASSERT_TRUE(RunUntil(
        [&] {
            return BrainOf(raider).InState(EState::Idle,
                                           Sub(AttackerIdle::ESubState::WaitAttackHouse));
        },
        1200));
    EXPECT_TRUE(raider->IsAlive());
}
