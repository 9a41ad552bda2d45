// A defence team on a real island: gathering, being pushed, retreating into a house and
// coming out again, and the faults of the retreat and release that once lost troops.
#include "DefendersFixture.h"

#include "config/AttackConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "progress/ProgressData.h"
#include "troops/fsm/DefenderRun.h"

#include <algorithm>

using Battle::TroopFSM::EState;

namespace {

// Reads the "t" field of each event and keeps the trace order, so the difference of two
// neighbouring entries is the wait between those two events. The release test measures its 0.3 s
// steps this way.
std::vector<double> Times(const std::vector<nlohmann::json>& events) {
    std::vector<double> out;
    for (const auto& e : events) out.push_back(e["t"].get<double>());
    return out;
}

}  // namespace

// The tests here give orders through the team and then check both sides of each link: the team's
// own state and what the area or house says about the team. Checks that directly follow an order,
// with no frames run between, require the order to take effect inside the call.
class DefenseTeamTest : public DefendersFixture {
protected:
    // Text for a failed wait: the door, its box and the position of each troop still in the team,
    // which shows who is stuck and how far from the door. gtest builds a streamed message only
    // when the check fails, so passing runs do not pay for it.
    static std::string Where(const DefenseTeam* team, const House* house) {
        auto v = [](glm::vec3 p) { return fmt::format("({:.2f},{:.2f},{:.2f})", p.x, p.y, p.z); };
        std::string out = house->gameObject().name() + " door " + v(house->door()->transform().position()) +
                          " box " + v(house->doorMin()) + "-" + v(house->doorMax());
        for (Troop* t : team->troops()) out += "\n " + v(t->Position());
        return out;
    }
    // Retreats the team into the house nearest it and runs until the countdown runs.
    House* IntoNearestHouse(DefenseTeam* team) {
        House* house = NearHouse(team->GetCentroid());
        // An ASSERT returns without a value and cannot be used in a function that returns a
        // pointer. The helper therefore records the failure, returns null, and leaves it to the
        // caller to stop with its own ASSERT_NE.
        EXPECT_NE(house, nullptr);
        if (!house) return nullptr;
        Retreat(team, house);
        // The target is the present size of the team, read again on each check, not a fixed nine.
        // A team cut down to four, or one without its commander, is therefore also waited for
        // correctly.
        EXPECT_TRUE(RunUntil([&] { return team->troopsInHouse() == static_cast<int>(team->troops().size()); },
                             60 * 60))
            << Describe(team) << "\n" << Where(team, house);
        return house;
    }
};

TEST_F(DefenseTeamTest, AGatheredTeamStandsOnItsPointsAndStaysPut) {
    DefenseTeam* team = TeamAt(0);
    // A distant area makes the team really travel, so the checks below cannot pass just because
    // the troops already stood there.
    GatherArea* area = FreeAreaFarFrom(team->GetCentroid());
    ASSERT_NE(area, nullptr);
    team->GatherTo(area);
    EXPECT_EQ(team->state(), DefenseTeam::State::Gather);
    // The area is spoken for as soon as the order is given, before a single troop has arrived.
    EXPECT_EQ(area->state(), GatherArea::State::Targeted);
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 30)) << Describe(team);

    // Place in the list decides place in the formation: troop i belongs at the area's position
    // plus anchor i. Reordering the troops without their anchors would fail here even with the
    // whole team inside the area.
    for (size_t i = 0; i < team->troops().size(); ++i) {
        Troop* troop = team->troops()[i];
        SCOPED_TRACE(troop->traceName());
        auto* brain = BrainOf(troop);
        EXPECT_TRUE(brain->completeGather());
        EXPECT_EQ(brain->gatherArea(), area);
        EXPECT_LT(glm::distance(troop->Position(), area->position() + team->troopAnchor(static_cast<int>(i))), 1.f);
    }
    // The commander's brain must have been handed the anchor of the commander's own index, the
    // same offset the team reports for it.
    EXPECT_EQ(team->troopAnchor(team->commanderIndex()),
              BrainOf(team->commander())->gatherAreaAnchor());

    // Nothing in sight: nobody is sent running again.
    std::vector<glm::vec3> before;
    for (Troop* t : team->troops()) before.push_back(t->Position());
    for (int f = 0; f < 120; ++f) {
        RunFrames(1);
        // Checked on each of the 120 frames and not just at the end, because a troop that ran off
        // and came back would pass the position check below.
        for (Troop* t : team->troops()) ASSERT_TRUE(BrainOf(t)->InState(EState::Idle)) << t->traceName();
    }
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT(glm::distance(before[i], team->troops()[i]->Position()), 0.05f);
    EXPECT_FALSE(Events("gather").empty());
}

TEST_F(DefenseTeamTest, TakingANeighbouringTeamsAreaSwapsTheTwo) {
    DefenseTeam* a = TeamAt(0);
    DefenseTeam* b = TeamAt(1);
    // An area with a free neighbour: A takes it, B the neighbour.
    GatherArea* x = nullptr;
    GatherArea* y = nullptr;
    // Both areas have to be empty, so that the two opening orders push no other team and the swap
    // below is the only exchange under test.
    for (GatherArea* area : island()->GatherAreas()) {
        if (!area->isEmpty()) continue;
        for (GatherArea* n : area->neighbours())
            if (n->isEmpty()) {
                x = area;
                y = n;
                break;
            }
        // The inner break leaves only the loop over the neighbours; without this one a later area
        // would overwrite the pair.
        if (x) break;
    }
    // x and y are set together, so this check covers both.
    ASSERT_NE(x, nullptr);
    a->GatherTo(x);
    b->GatherTo(y);
    ASSERT_TRUE(RunUntil([&] { return Formed(a) && Formed(b); }, 60 * 40)) << Describe(a) << "\n" << Describe(b);

    // One order to B moves both teams. The registrations are compared with no frame in between, so
    // an area must never be seen with a stale team while the troops are still walking.
    b->GatherTo(x);
    EXPECT_EQ(b->gatherArea(), x);
    EXPECT_EQ(a->gatherArea(), y);
    EXPECT_EQ(x->registedTeam(), b);
    EXPECT_EQ(y->registedTeam(), a);
    std::vector<nlohmann::json> lost = Events("area_lost");
    // The latest loss is the one of interest, hence back(): it has to name the team pushed out,
    // the area it held and the team that took it.
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(lost.back()["team"], a->traceName());
    EXPECT_EQ(lost.back()["area"], x->gameObject().name());
    EXPECT_EQ(lost.back()["by"], b->traceName());
    ASSERT_TRUE(RunUntil([&] { return Formed(a) && Formed(b); }, 60 * 40)) << Describe(a) << "\n" << Describe(b);
}

TEST_F(DefenseTeamTest, APushedTeamStepsToAnotherFreeArea) {
    DefenseTeam* a = TeamAt(0);
    DefenseTeam* b = TeamAt(1);
    GatherArea* held = a->gatherArea();
    ASSERT_NE(held, nullptr);
    // Read before the order, since GatherTo changes B's area and the place it came from would be
    // lost.
    GatherArea* from = b->gatherArea();
    const bool neighbours =
        std::find(held->neighbours().begin(), held->neighbours().end(), from) != held->neighbours().end();
    b->GatherTo(held);
    EXPECT_EQ(held->registedTeam(), b);
    ASSERT_NE(a->gatherArea(), nullptr);
    EXPECT_NE(a->gatherArea(), held);
    EXPECT_EQ(a->gatherArea()->registedTeam(), a);
    // Only adjacent areas fix where the pushed team goes: it swaps into the area B just left.
    // Otherwise the test asks no more than that A holds some other area and is registered there.
    if (neighbours) {
        EXPECT_EQ(a->gatherArea(), from);
    }
    ASSERT_TRUE(RunUntil([&] { return Formed(a) && Formed(b); }, 60 * 40)) << Describe(a) << "\n" << Describe(b);
}

TEST_F(DefenseTeamTest, ATeamAtFourOfNineComesOutOneEveryPointThreeSecondsThenTheMissingTogether) {
    DefenseTeam* team = TeamAt(0);
    ASSERT_EQ(team->TroopCount(), 9);
    // Four of nine survive, so five are missing; the numbers 4 and 9 in the loops below come from
    // this split.
    KillDownTo(team, 4);
    ASSERT_EQ(team->troops().size(), 4u);
    House* house = IntoNearestHouse(team);
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->isRecovering());
    EXPECT_FALSE(house->availableForRecover());
    EXPECT_EQ(team->state(), DefenseTeam::State::Retreat);
    // Troops inside stay in the team's list but are switched off and cannot be hurt, so the size
    // of the list alone does not tell whether anybody is outdoors.
    for (Troop* t : team->troops()) {
        EXPECT_FALSE(t->gameObject().activeSelf());
        EXPECT_FALSE(t->IsDamageable());
    }
    EXPECT_EQ(Events("troop_entered").size(), 4u);  // each told the team once

    // Two phases follow each other: the house finishes recovering, then the team lets its troops
    // out over several waits. The house being done does not mean that all are out.
    ASSERT_TRUE(RunUntil([&] { return !house->isRecovering(); }, 60 * 20));
    ASSERT_TRUE(RunUntil([&] { return !team->isReleasing(); }, 60 * 5));
    std::vector<double> out = Times(Events("troop_released"));
    ASSERT_EQ(out.size(), 9u);
    // Trace times carry three decimals; a wait ends in the first frame after it.
    const double frame = 1.0 / 60.0 + 0.002;
    // The four survivors are entries 0 to 3, which gives three gaps. Each must lie between 0.298
    // and about 0.319 s: if the first leaves at 10.000, the second may be traced from 10.298 to
    // 10.318.
    for (int i = 1; i < 4; ++i) {
        EXPECT_GE(out[i] - out[i - 1], 0.3 - 0.002) << i;
        EXPECT_LE(out[i] - out[i - 1], 0.3 + frame) << i;
    }
    // The five replacements are all measured against the last survivor, not against each other, so
    // they must appear together one wait after it. Chained waits would put the last of them 1.5 s
    // behind instead of 0.3 s.
    for (int i = 4; i < 9; ++i) EXPECT_NEAR(out[i], out[3] + 0.3, frame) << i;
    EXPECT_EQ(team->troops().size(), 9u);
    for (Troop* t : team->troops()) EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_TRUE(house->availableForRecover());
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 30));
}

TEST_F(DefenseTeamTest, AHouseDestroyedDuringTheCountdownSendsOutTheFixedFew) {
    DefenseTeam* team = TeamAt(0);
    House* house = IntoNearestHouse(team);
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(house->isRecovering());
    while (house->isAlive()) house->OnAttacked(nullptr, house->center());
    EXPECT_TRUE(RunUntil([&] { return !team->isReleasing(); }, 60 * 5));
    // The team went in whole: three come out and six are lost with the cause "house", which
    // together account for all nine. The commander has to be among the three.
    EXPECT_EQ(team->troops().size(), 3u);
    ASSERT_NE(team->commander(), nullptr);
    std::vector<nlohmann::json> died = Events("troop_died");
    EXPECT_EQ(std::count_if(died.begin(), died.end(), [](auto& e) { return e["cause"] == "house"; }), 6);
    EXPECT_EQ(Events("troop_released").size(), 3u);
    // Bounds the height of the commander after the collapse: it may not be left 5 or more above
    // the centre of the house.
    EXPECT_LT(team->commander()->Position().y, 5.f + house->center().y);
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 30));
}

// A new order while some troops are inside and the commander is not: the retreat ends,
// the troops inside come out and the house can be taken again.
TEST_F(DefenseTeamTest, AnOrderDuringTheWalkInCancelsTheRetreatAndFreesTheHouse) {
    DefenseTeam* team = TeamAt(0);
    House* house = NearHouse(team->GetCentroid());
    ASSERT_NE(house, nullptr);
    // The commander starts far away, so the others are inside before it.
    GatherArea* far = FreeAreaFarFrom(house->position());
    team->commander()->CommandWarpToPosition(far->center());
    Retreat(team, house);
    ASSERT_TRUE(RunUntil([&] { return team->troopsInHouse() >= 3; }, 60 * 30));
    // Three are inside but the commander is not, so the countdown must not have begun; otherwise
    // the order below would meet a recovery and not a walk in.
    ASSERT_FALSE(house->isRecovering());

    GatherArea* area = FreeAreaFarFrom(house->position());
    team->GatherTo(area);
    // No frame has run since the order, so the cancelling is complete inside GatherTo: nobody
    // counted inside, the house free and without a team, and everyone visible again.
    EXPECT_EQ(team->troopsInHouse(), 0);
    EXPECT_TRUE(house->availableForRecover());
    EXPECT_EQ(house->defenseTeam(), nullptr);
    EXPECT_EQ(Events("retreat_cancelled").size(), 1u);
    for (Troop* t : team->troops()) EXPECT_TRUE(t->gameObject().activeSelf()) << t->traceName();
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 40));
    // Asked again after the walk, because a late arrival from the dropped retreat could still have
    // started the countdown.
    EXPECT_FALSE(house->isRecovering());
}

// The house burns down while the team is still walking in: the team gives the retreat up
// and holds a free area instead of walking on to the ruin for ever.
TEST_F(DefenseTeamTest, AHouseBurntDownBeforeTheTeamGotInSendsItToAFreeArea) {
    DefenseTeam* team = TeamAt(0);
    House* house = NearHouse(team->GetCentroid());
    ASSERT_NE(house, nullptr);
    GatherArea* far = FreeAreaFarFrom(house->position());
    // The whole team is moved away, so that the house can fall before anybody reaches the door.
    // With troops inside this would be the case of the destroyed house instead.
    for (Troop* t : team->troops()) t->CommandWarpToPosition(far->center());
    Retreat(team, house);
    ASSERT_EQ(team->state(), DefenseTeam::State::Retreat);
    while (house->isAlive()) house->OnAttacked(nullptr, house->center());
    // The loss is noticed while frames run, so the test waits for the state to change and does not
    // demand it straight after the last hit.
    ASSERT_TRUE(RunUntil([&] { return team->state() != DefenseTeam::State::Retreat; }, 60 * 2));
    EXPECT_EQ(team->house(), nullptr);
    ASSERT_NE(team->gatherArea(), nullptr);
    EXPECT_EQ(team->troopsInHouse(), 0);
    EXPECT_EQ(Events("retreat_cancelled").size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 40));
}

// The agent's own arrival, short of the door box, tells the house and the team once.
TEST_F(DefenseTeamTest, ATroopArrivingByItsAgentEntersTheHouseOnce) {
    DefenseTeam* team = TeamAt(0);
    House* house = NearHouse(team->GetCentroid());
    // No frames are run in this test after the order. Nobody walks, and the entries counted below
    // come solely from the arrivals reported by hand.
    Retreat(team, house);
    Troop* member = team->troops().front();
    // The commander's entry starts the recovery, so the first arrival has to be that of an
    // ordinary member for the check on isRecovering to mean anything.
    ASSERT_FALSE(member->IsCommander());
    BrainOf(member)->NotifyMoveArrived();
    EXPECT_EQ(team->troopsInHouse(), 1);
    EXPECT_FALSE(member->gameObject().activeSelf());
    BrainOf(member)->NotifyMoveArrived();
    EXPECT_EQ(Events("troop_entered").size(), 1u);
    EXPECT_FALSE(house->isRecovering());

    // The commander's entry starts the countdown at once, with two of nine inside; it does not
    // wait for the other seven.
    BrainOf(team->commander())->NotifyMoveArrived();
    EXPECT_TRUE(house->isRecovering());
    EXPECT_EQ(team->troopsInHouse(), 2);
}

// Sent back into the house while it is still coming out (the count then still lacks the
// reinforcements, so a player may well do it): the troops yet to come out follow the new
// order instead of walking to the release's area, the commander gets in and the
// countdown starts again, rather than the team waiting in its retreat for ever.
TEST_F(DefenseTeamTest, ARetreatOrderedWhileTheTeamComesOutTakesAllOfItBackIn) {
    DefenseTeam* team = TeamAt(0);
    KillDownTo(team, 4);
    House* house = IntoNearestHouse(team);
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !house->isRecovering(); }, 60 * 20));
    ASSERT_TRUE(team->isReleasing());
    ASSERT_EQ(Events("troop_released").size(), 1u);
    ASSERT_TRUE(team->commander()->isInHouse()) << "the commander must still be inside";

    Retreat(team, house);
    EXPECT_EQ(team->state(), DefenseTeam::State::Retreat);
    ASSERT_TRUE(RunUntil([&] { return house->isRecovering(); }, 60 * 10)) << Describe(team);
    ASSERT_TRUE(RunUntil([&] { return team->troopsInHouse() == static_cast<int>(team->troops().size()); },
                         60 * 10))
        << Describe(team);
    EXPECT_EQ(team->state(), DefenseTeam::State::Retreat);
    // The second countdown ends like any other: the whole team out and in formation.
    ASSERT_TRUE(RunUntil([&] { return !house->isRecovering(); }, 60 * 20));
    ASSERT_TRUE(RunUntil([&] { return !team->isReleasing(); }, 60 * 5));
    EXPECT_EQ(team->troops().size(), 9u);
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 30)) << Describe(team);
}

// A troop released earlier dies during the 0.3 s waits: the release goes on with the
// others and the team still ends at full strength.
TEST_F(DefenseTeamTest, ADeathDuringTheReleaseNeitherSkipsNorRepeatsAnyone) {
    DefenseTeam* team = TeamAt(0);
    House* house = IntoNearestHouse(team);
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !Events("troop_released").empty(); }, 60 * 20));
    // The trace identifies a troop by name only, so the name is used to find the living troop to
    // kill.
    const std::string firstOut = Events("troop_released")[0]["troop"];
    for (Troop* t : team->troops())
        if (t->traceName() == firstOut) t->Kill(Troop::DeathCause::Hit);
    ASSERT_TRUE(RunUntil([&] { return !team->isReleasing(); }, 60 * 5));
    std::vector<nlohmann::json> out = Events("troop_released");
    std::vector<std::string> names;
    for (auto& e : out) names.push_back(e["troop"]);
    // Sorting brings equal names side by side, and adjacent_find then reports any troop released
    // twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(out.size(), 10u);  // 9 out, then one new for the dead
    EXPECT_EQ(team->troops().size(), 9u);
    EXPECT_EQ(team->troopsInHouse(), 0);
}

// The commander fell into the sea on the way: the rest still recover, timed from the
// team's statistics, once the last living troop is inside; no item is cast without it.
TEST_F(DefenseTeamTest, WithoutItsCommanderATeamStillRecoversAndCastsNoItem) {
    DefenseTeam* team = TeamAt(0);
    // The death leaves commander() null and takes the troop out of the list, so the team goes on
    // with eight.
    team->commander()->Kill(Troop::DeathCause::Sea);
    ASSERT_EQ(team->commander(), nullptr);
    ASSERT_EQ(team->troops().size(), 8u);

    // The capture has to exist before the call whose message it is meant to catch.
    tw::LogCapture log;
    team->StartCastItem(team->gatherArea(), nullptr);
    // A refused cast is not counted, so the team does not use up its item by trying without a
    // commander.
    EXPECT_EQ(team->itemCastCount(), 0);
    EXPECT_FALSE(team->CanCastItem());
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "StartCastItem " + team->traceName() + ": the commander is dead"));

    House* house = IntoNearestHouse(team);
    ASSERT_NE(house, nullptr);
    // The helper returns when the eighth and last living troop is inside, which is also when
    // recovery starts. This time is therefore the start of the measurement.
    const double entered = tw::Time::time();
    ASSERT_EQ(Events("recover_started").size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return !Events("recover_done").empty(); }, 60 * 20));
    // The duration is read from the team's statistics, which still describe the commander after
    // the troop itself is gone.
    const float recover = team->runtimeStat()->Commander()->CommanderExtraStat().RecoverTime();
    EXPECT_NEAR(tw::Time::time() - entered, recover, 0.05);
    ASSERT_TRUE(RunUntil([&] { return !team->isReleasing(); }, 60 * 5));
    EXPECT_EQ(team->troops().size(), 9u);
    EXPECT_TRUE(house->availableForRecover());
}

TEST_F(DefenseTeamTest, WhenTheCommanderDiesLastOutsideTheOthersInsideRecoverAtOnce) {
    DefenseTeam* team = TeamAt(0);
    House* house = NearHouse(team->GetCentroid());
    team->commander()->CommandWarpToPosition(FreeAreaFarFrom(house->position())->center());
    Retreat(team, house);
    // Eight inside means everyone but the commander, and the house still waits for it.
    ASSERT_TRUE(RunUntil([&] { return team->troopsInHouse() == 8; }, 60 * 30));
    ASSERT_FALSE(house->isRecovering());
    team->commander()->Kill(Troop::DeathCause::Sea);
    // Checked without running a frame: the death itself starts the recovery. No further arrival
    // will come, so nothing else would set it off.
    EXPECT_EQ(Events("recover_started").size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return !Events("recover_done").empty(); }, 60 * 20));
}

TEST_F(DefenseTeamTest, AWholeTeamDyingReleasesItsAreaAndItsHouse) {
    DefenseTeam* team = TeamAt(0);
    GatherArea* area = team->gatherArea();
    House* house = NearHouse(team->GetCentroid());
    Retreat(team, house);
    EXPECT_FALSE(house->availableForRecover());
    // A copy, because each Kill takes the troop out of the team's own list and would change it
    // under the loop.
    const std::vector<Troop*> troops = team->troops();
    for (Troop* t : troops) t->Kill(Troop::DeathCause::Hit);
    EXPECT_TRUE(team->isDead());
    // The last death has to give back both the house reserved by the retreat and the area held
    // before it; a dead team left registered would block them for the others.
    EXPECT_TRUE(house->availableForRecover());
    EXPECT_TRUE(area->isEmpty());
    EXPECT_EQ(area->state(), GatherArea::State::Free);

    // And a team that dies holding an area frees it too.
    DefenseTeam* other = TeamAt(0);
    GatherArea* held = other->gatherArea();
    const std::vector<Troop*> rest = other->troops();
    for (Troop* t : rest) t->Kill(Troop::DeathCause::Hit);
    EXPECT_TRUE(held->isEmpty());
}

TEST_F(DefenseTeamTest, SkillAndItemStopsAreIgnoredOutsideTheirStates) {
    DefenseTeam* team = TeamAt(0);
    Troop* member = team->troops().front();
    auto* brain = BrainOf(member);
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 30));
    // Neither stop belongs to the Idle state, so a late end of an animation must not disturb a
    // troop at rest.
    brain->OnSkillStop();
    brain->OnCastItemStop();
    EXPECT_TRUE(brain->InState(EState::Idle));

    brain->OnSkillStart();
    EXPECT_TRUE(brain->InState(EState::Skill));
    // Death interrupts the skill. The skill's own stop comes afterwards and must not bring the
    // troop back out of Die.
    member->Kill(Troop::DeathCause::Hit);
    EXPECT_TRUE(brain->InState(EState::Die));
    brain->OnSkillStop();
    brain->OnCastItemStop();
    EXPECT_TRUE(brain->InState(EState::Die));

    // The dead troop has left the list, so front() is now a different, living one.
    Troop* other = team->troops().front();
    BrainOf(other)->OnCastItemStart(ItemID::Bomb);
    // Each stop ends only its own state: the skill's stop leaves Item alone, and the item's stop
    // ends it.
    BrainOf(other)->OnSkillStop();
    EXPECT_TRUE(BrainOf(other)->InState(EState::Item));
    BrainOf(other)->OnCastItemStop();
    EXPECT_FALSE(BrainOf(other)->InState(EState::Item));
    // The horn is refused with an exception here, while Bomb above enters the Item state.
    EXPECT_THROW(BrainOf(other)->OnCastItemStart(ItemID::WarHorn), std::logic_error);
}

// An order that reaches a troop while a blow carries its body: the body flies on and lands,
// and only then does the troop follow the order. Switched to its agent in mid-air, it was
// frozen where it hung and died off the mesh.
TEST_F(DefenseTeamTest, AnOrderDuringAKnockBackIsFollowedOnceTheTroopIsOnItsFeet) {
    struct Case {
        const char* name;
        AttackEffectType type;
        float force;
        float alpha;
        bool retreat;
    };
    const Case cases[] = {
        {"pushed back, sent to an area", AttackEffectType::PushBack, 8.f, 0.f, false},
        {"flown back, sent to an area", AttackEffectType::FlyBack, 5.f, 45.f, false},
        {"pushed back, sent into a house", AttackEffectType::PushBack, 8.f, 0.f, true},
    };
    DefenseTeam* team = TeamAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 40)) << Describe(team);
        Troop* member = nullptr;
        for (Troop* t : team->troops())
            if (!t->IsCommander()) member = t;
        ASSERT_NE(member, nullptr);
        AttackEffectUnit effect;
        effect.Set(c.type, c.force, 2.f, c.alpha);
        // Pushed towards the middle of its area, so it lands on the ground it stood on.
        glm::vec3 out = member->Position() - team->gatherArea()->center();
        out.y = 0.f;
        out = glm::length(out) > 0.01f ? glm::normalize(out) : glm::vec3(0.f, 0.f, 1.f);
        member->TakeDamageFrom(member->Position() + out * 2.f, &effect, nullptr, 1.f);
        ASSERT_TRUE(BrainOf(member)->InState(EState::Passive));

        House* house = c.retreat ? NearHouse(team->GetCentroid()) : nullptr;
        GatherArea* area = c.retreat ? nullptr : FreeAreaFarFrom(team->GetCentroid());
        if (c.retreat) {
            ASSERT_NE(house, nullptr);
            Retreat(team, house);
        } else {
            ASSERT_NE(area, nullptr);
            team->GatherTo(area);
        }
        // Still carried by its body.
        EXPECT_TRUE(BrainOf(member)->InState(EState::Passive));
        EXPECT_EQ(member->moveMethod(), MoveMethod::Rigidbody);
        EXPECT_FALSE(member->rigidbody()->isKinematic());

        if (c.retreat) {
            ASSERT_TRUE(RunUntil([&] { return team->troopsInHouse() == static_cast<int>(team->troops().size()); },
                                 60 * 60))
                << Describe(team);
        } else {
            ASSERT_TRUE(RunUntil([&] { return Formed(team) && team->gatherArea() == area; }, 60 * 40))
                << Describe(team);
        }
        EXPECT_TRUE(member->IsAlive());
        for (const auto& died : Events("troop_died")) EXPECT_NE(died["troop"], member->traceName());
    }
}
