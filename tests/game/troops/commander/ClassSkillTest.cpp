// The class skills of the members and of the commander who joins them, on a real island:
// when the leap, the charge and the volley start and end, and what they reach.
#include "CommanderFixture.h"

#include "config/SkillExtraConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "troops/DefenderArcher.h"
#include "troops/DefenderInfantry.h"
#include "troops/DefenderPike.h"
#include "troops/TroopAnimator.h"
#include "troops/projectiles/Arrow.h"
#include "engine/base/EnumInfo.h"

namespace {

// What a hit of this attack takes from this troop.
float Loss(const AttackConfig& attack, const Troop& struck) {
    // The floor of 1 means a blow that the defence fully covers still costs a point, and the cap
    // keeps the loss within what the troop has. Damage 10 against defence 4 gives 6, or 5 for a
    // troop of 5 health. The cap reads total health, not remaining, so the figure fits a troop
    // that is still unhurt.
    const float taken = std::max(attack.damage() - struck.Stat()->Defense(), 1.f);
    return std::min(taken, struck.totalHealth());
}

int FlyingArrows() {
    std::vector<Arrow*> arrows;
    tw::World::Get().FindObjectsOfType(arrows);
    return static_cast<int>(std::count_if(arrows.begin(), arrows.end(), [](Arrow* a) {
        return a->state() == Projectile::State::Fly;
    }));
}

}  // namespace

class ClassSkillTest : public CommanderFixture {
protected:
    // The tests cast this stat's skillExtra() to a reference of the class's own type, which throws
    // std::bad_cast on a mismatch. The class given to StartFight must therefore match the cast.
    const TroopStatConfig& MemberStat() const { return *Team()->runtimeStat()->Member(); }

    // The leap of one troop: Skill within the start delay, the blow on touch-down (a hop
    // later) with the jumper's own attackSkill within AoeRange, back after the end delay.
    void CheckLeap(Troop* jumper) {
        const auto& config = dynamic_cast<const DefenderInfantrySEC&>(*MemberStat().skillExtra());
        GatherArea* area = OtherArea();
        ASSERT_NE(area, nullptr);
        // The anchor at the area's centre: the landing is at most JumpOffsetMax from it.
        const glm::vec3 anchor = area->center() - area->position();
        const glm::vec3 landing = area->center();
        // Allows for the worst landing: scattered the full JumpOffsetMax towards this dummy, the
        // blow still ends a unit short of it. With reach 2 and offset 0.5 the dummy stands 3.5
        // out, and at least 3 from any landing.
        const float out = config.AoeRange() + config.JumpOffsetMax() + 1.f;
        Attacker* near = Dummy(landing);
        Attacker* far = Dummy(landing + glm::vec3(out, 0.f, 0.f));
        ASSERT_NE(near, nullptr);
        ASSERT_NE(far, nullptr);
        const float nearHealth = near->remainHealth();

        jumper->StartCastSkill({area, anchor});
        // SecondsUntil tests the condition before running a frame, so 0 means already in Skill and
        // a negative value means the time ran out. States are polled once per frame, hence the two
        // frames of slack on the limits.
        const float toSkill = SecondsUntil([&] { return In(jumper, EState::Skill); });
        ASSERT_GE(toSkill, 0.f);
        EXPECT_LE(toSkill, config.StartDelayMax() + 2 * kFrame);
        EXPECT_EQ(near->remainHealth(), nearHealth) << "struck before the hop";

        // Counted from the moment Skill was seen, not from the cast, so the start delay is not
        // part of it. If no blow lands the result is -1, which fails the comparison as well.
        const float toBlow = SecondsUntil([&] { return near->remainHealth() < nearHealth; });
        EXPECT_NEAR(toBlow, config.JumpDuration(), 2 * kFrame);
        EXPECT_LE(glm::length(jumper->Position() - landing), config.JumpOffsetMax() + 0.5f);
        EXPECT_FLOAT_EQ(nearHealth - near->remainHealth(),
                        Loss(jumper->Stat()->attackSkill(), *near));
        EXPECT_EQ(far->remainHealth(), far->totalHealth());

        const float toBack = SecondsUntil([&] { return !In(jumper, EState::Skill); });
        ASSERT_GE(toBack, 0.f);
        EXPECT_LE(toBack, config.EndDelayMax() + 2 * kFrame);
        EXPECT_TRUE(In(jumper, EState::Run) || In(jumper, EState::Idle));
    }

    // Seconds the troop moves in a straight charge, from its first step to its stop.
    float ChargeSeconds(Troop* pike) {
        const glm::vec3 from = pike->Position();
        // Waiting for the first movement leaves the start delay out of the measured time. A troop
        // that does not move yields -1, which the caller's comparison rejects.
        if (SecondsUntil([&] { return glm::length(pike->Position() - from) > 1e-4f; }) < 0.f)
            return -1.f;
        glm::vec3 last = pike->Position();
        // The position stored above is already one frame into the charge, so that frame is counted
        // here.
        float moving = kFrame;
        while (In(pike, EState::Skill)) {
            Step(1);
            // A troop can stand still while remaining in Skill, so the state alone would count too
            // long. A frame that moves it less than this ends the count without being added.
            if (glm::length(pike->Position() - last) < 1e-5f) break;
            last = pike->Position();
            moving += kFrame;
        }
        return moving;
    }
};

TEST_F(ClassSkillTest, AnInfantryLeapsAfterItsStartDelayAndStrikesWithinReachOnLanding) {
    StartFight(DefenderID::Infantry);
    Troop* member = Members().front();
    ASSERT_NE(dynamic_cast<DefenderInfantry*>(member), nullptr);
    CheckLeap(member);
}

// The commander jumps by the members' configuration but strikes with its own attack.
TEST_F(ClassSkillTest, TheCommanderOfAnInfantryTeamLeapsLikeItsMembers) {
    StartFight(DefenderID::Infantry);
    CheckLeap(Commander());
}

TEST_F(ClassSkillTest, EveryPikeOfATeamChargesForTheTimeItsCentreNeedsAtTheVelocity) {
    StartFight(DefenderID::Pike);
    const auto& config = dynamic_cast<const DefenderPikeSEC&>(*MemberStat().skillExtra());
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    // The charge centre lies 15 units from the area's centre wherever the team really stands,
    // which makes the expected time a plain quotient: at velocity 30 it is 0.5 s. Each pike moves
    // for that same time whatever its own distance to the area.
    const glm::vec3 center = area->center() + glm::vec3(0.f, 0.f, 15.f);
    const float expected = 15.f / config.Velocity();

    std::vector<Troop*> pikes = {Members()[0], Members()[1], Commander()};
    for (size_t i = 0; i < pikes.size(); ++i) {
        SCOPED_TRACE(pikes[i]->traceName());
        const glm::vec3 anchor = Team()->troopAnchor(static_cast<int>(i));
        pikes[i]->StartCastSkill({area, anchor, center});
        // Skill at once; the pike waits its start delay in its ready stance.
        EXPECT_TRUE(In(pikes[i], EState::Skill));
        EXPECT_NEAR(ChargeSeconds(pikes[i]), expected, 2 * kFrame);
        // Each pike finishes its skill before the next one casts, so the measured charges do not
        // overlap.
        ASSERT_GE(SecondsUntil([&] { return !In(pikes[i], EState::Skill); }), 0.f);
    }
}

TEST_F(ClassSkillTest, APikeStrikesWhatItPassesAndTrailsOnlyWhileCharging) {
    StartFight(DefenderID::Pike);
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    auto* pike = dynamic_cast<DefenderPike*>(Members().front());
    ASSERT_NE(pike, nullptr);
    Attacker* onTheWay = Dummy(area->center());
    ASSERT_NE(onTheWay, nullptr);

    pike->StartCastSkill({area, area->center() - area->position(), Team()->GetCentroid()});
    EXPECT_EQ(pike->trailFX(), nullptr) << "no trail before the charge";
    // The trail is awaited before the wound. If both come in the same frame, the second wait
    // returns 0 at once, because its condition is checked before another frame runs.
    ASSERT_GE(SecondsUntil([&] { return pike->trailFX() != nullptr; }), 0.f);
    ASSERT_GE(SecondsUntil([&] { return onTheWay->remainHealth() < onTheWay->totalHealth(); }),
              0.f);
    EXPECT_TRUE(In(pike, EState::Skill));
    ASSERT_GE(SecondsUntil([&] { return !In(pike, EState::Skill); }), 0.f);
    EXPECT_EQ(pike->trailFX(), nullptr) << "the trail outlived the charge";
}

TEST_F(ClassSkillTest, AVolleyWalksItsLineOneArrowPerMiddleEventAndEndsOnlyWhenAllAreShot) {
    StartFight(DefenderID::Archer);
    const auto& config = dynamic_cast<const DefenderArcherSEC&>(*MemberStat().skillExtra());
    GatherArea* area = OtherArea(8.f);
    ASSERT_NE(area, nullptr);
    const glm::vec3 source = Team()->GetCentroid();
    // Members() leaves the commander out, so n is the number of archers sharing the width.
    const std::vector<Troop*> archers = Members();
    const int n = static_cast<int>(archers.size());
    auto* archer = dynamic_cast<DefenderArcher*>(archers[1]);
    ASSERT_NE(archer, nullptr);

    archer->StartCastSkill({area, glm::vec3(0.f), source});
    ASSERT_TRUE(In(archer, EState::Skill));
    const auto line = DefenderArcher::CalculateSkillShootParams(
        source, area->center(), 1, n, config.ShootWidth(), config.ShootLenght());
    EXPECT_LT(glm::length(archer->skillShootStart() - line.start), 1e-4f);
    EXPECT_LT(glm::length(archer->skillShootEnd() - line.end), 1e-4f);

    // No frame runs from here to the end of the test. The count can change only through the
    // animator events fired by hand, and no arrow can land in between.
    const int flying = FlyingArrows();
    // With three arrows, say, this fires three early end events and three middle events. The end
    // event after the loop is the first one that finds the volley complete.
    for (int shot = 0; shot < config.NumberArrow(); ++shot) {
        archer->Animator()->SkillEnd();  // too early: the skill goes on
        ASSERT_TRUE(In(archer, EState::Skill)) << shot;
        archer->Animator()->SkillMid();
    }
    archer->Animator()->SkillMid();  // one too many: no arrow
    EXPECT_EQ(archer->skillArrowShooted(), config.NumberArrow());
    EXPECT_EQ(FlyingArrows(), flying + config.NumberArrow());
    EXPECT_TRUE(In(archer, EState::Skill));
    archer->Animator()->SkillEnd();
    EXPECT_FALSE(In(archer, EState::Skill));
}

TEST_F(ClassSkillTest, TheCommanderOfArchersStandsInSkillExactlyAsLongAsItsFirstArcher) {
    StartFight(DefenderID::Archer);
    const auto& config = dynamic_cast<const DefenderArcherSEC&>(*MemberStat().skillExtra());
    GatherArea* area = OtherArea(8.f);
    ASSERT_NE(area, nullptr);
    const SkillParams param{area, glm::vec3(0.f), Team()->GetCentroid()};
    auto* first = dynamic_cast<DefenderArcher*>(Members().front());
    ASSERT_NE(first, nullptr);
    // The list includes the commander, who gets the same parameters as the archers but picks a
    // member to wait for.
    for (Troop* troop : Team()->troops()) troop->StartCastSkill(param);
    ASSERT_TRUE(In(Commander(), EState::Skill));
    EXPECT_EQ(Commander()->waitedArcher(), first);

    Step(1);
    // The volley may already be over after that frame. If not, firing its events by hand completes
    // it at once, without depending on the length of the clip.
    if (first->IsSkilling()) {
        EXPECT_TRUE(In(Commander(), EState::Skill));
        for (int i = 0; i < config.NumberArrow(); ++i) first->Animator()->SkillMid();
        first->Animator()->SkillEnd();
    }
    ASSERT_FALSE(first->IsSkilling());
    // The commander gets one more frame to notice that its archer has finished.
    Step(1);
    EXPECT_FALSE(In(Commander(), EState::Skill));
    EXPECT_EQ(Commander()->waitedArcher(), nullptr);
}

TEST_F(ClassSkillTest, TheCommanderOfArchersThatAreAllDeadLeavesSkillAtOnce) {
    StartFight(DefenderID::Archer);
    // Members() returns a fresh vector, so the loop is not disturbed when Kill takes the dead out
    // of the team's own list.
    for (Troop* archer : Members()) archer->Kill(Troop::DeathCause::Hit);
    ASSERT_EQ(Team()->troops().size(), 1u);
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    Commander()->StartCastSkill({area, glm::vec3(0.f), Team()->GetCentroid()});
    // No frame has run since the cast, so the commander must have left Skill within the call
    // itself.
    EXPECT_FALSE(In(Commander(), EState::Skill));
    EXPECT_TRUE(Commander()->IsAlive());
}

TEST_F(ClassSkillTest, AMilitiaCommanderHasNoSkillToCast) {
    StartFight(DefenderID::Militia);
    GatherArea* area = OtherArea();
    ASSERT_NE(area, nullptr);
    EXPECT_THROW(Commander()->StartCastSkill({area, glm::vec3(0.f)}), std::logic_error);
    EXPECT_FALSE(In(Commander(), EState::Skill));
}

// Through the team, as the skill button casts it: every troop's kind takes its part
// from the parameters the team hands out, and every one comes back.
class TeamCastTest : public CommanderFixture, public ::testing::WithParamInterface<DefenderID> {};

TEST_P(TeamCastTest, SendsEveryTroopThroughItsSkillAndBack) {
    StartFight(GetParam());
    std::vector<GatherArea*> targets = Team()->GetSkillTargetableAreas();
    GatherArea* area = targets.empty() ? OtherArea() : targets.front();
    ASSERT_NE(area, nullptr);
    const std::vector<Troop*> troops = Team()->troops();
    Team()->StartCastSkill(area);
    // Troops enter and leave Skill at different times, so each flag remembers that its troop was
    // once seen in it. If one is in Skill from frame 3 to 20 and another from 10 to 30, the
    // condition first holds at about frame 30.
    std::vector<bool> cast(troops.size(), false);
    const float all = SecondsUntil(
        [&] {
            bool done = true;
            for (size_t i = 0; i < troops.size(); ++i) {
                if (In(troops[i], EState::Skill)) cast[i] = true;
                done = done && cast[i] && !In(troops[i], EState::Skill);
            }
            return done;
        },
        15.f);
    EXPECT_GE(all, 0.f) << "a troop never took part, or never came back";
}

// Militia is absent because its commander's cast throws. The enum names become test name suffixes,
// so they must be unique and valid in a GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Classes, TeamCastTest,
                         ::testing::Values(DefenderID::Infantry, DefenderID::Pike,
                                           DefenderID::Archer),
                         [](const auto& info) { return std::string(tw::EnumName(info.param)); });

// An archer's blow is an arrow, not the melee hit, and only its own key looses one.
TEST_F(ClassSkillTest, AnArcherShootsInsteadOfStrikingAndOnlyForItsOwnKey) {
    StartFight(DefenderID::Archer);
    auto* archer = dynamic_cast<DefenderArcher*>(Members().front());
    ASSERT_NE(archer, nullptr);
    Attacker* target = Dummy(archer->Position() + glm::vec3(0.f, 0.f, 8.f));
    ASSERT_NE(target, nullptr);
    const int flying = FlyingArrows();

    archer->RequestPerformAttack(Key(7), target);
    EXPECT_EQ(FlyingArrows(), flying);
    archer->RequestPerformAttack(archer->selfKey(), target);
    EXPECT_EQ(FlyingArrows(), flying + 1);
    // No frame has run since the shot, so the arrow is still in the air and any loss here could
    // come only from a direct hit.
    EXPECT_EQ(target->remainHealth(), target->totalHealth()) << "struck as if in melee";
}
