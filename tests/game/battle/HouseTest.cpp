/*
 * Runs a house through attack, recovery, tap effects and throw orders, and checks both its own
 * answers and the events it writes to the battle trace. A recovery needs two steps in order: a
 * team claims the house, then its commander enters and starts the countdown. The countdown ends by
 * finishing, by the destruction of the house or by the death of the team, and just the first two
 * bring a team out. Countdown and throw delay follow game time, while the pulse of the body
 * follows real time.
 */
#include "IslandFixture.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"

#include <fmt/format.h>

#include <set>

namespace {

class HouseTest : public IslandFixture {
protected:
    // The exit area's centre is (0, 0, 8.5), straight out from the door on the +z side. It is the
    // island's one area, so a recovered team has a single place to come out to.
    void Prepare(float health = 5.f, int burnPoints = 6) {
        exitArea = MakeArea("Front", {-2.5f, 0.f, 6.f});
        house = MakeHouse("House", {0.f, 0.f, 0.f}, 10, health, burnPoints);
        island = MakeIsland({exitArea}, {house});
        island->PrepareBattle(nullptr);
    }
    // The team takes the house and its commander walks in.
    StatCommander* Enter(float recoverTime) {
        // The claim comes first: the house must know which team it is held for before the
        // commander's entry starts the countdown.
        house->OnDefenseTeamSetAsTarget(&team);
        StatCommander* commander = MakeCommander(team, recoverTime);
        house->DefenderNofityEnter(commander);
        return commander;
    }
    tw::MeshRenderer* Walls() const {
        return house->transform()
            .Find("BodyNormal/Walls")
            ->gameObject()
            .GetComponent<tw::MeshRenderer>();
    }
    float BodyScaleY() const { return house->transform().Find("BodyNormal")->localScale().y; }
    // Reads the text component itself, which can differ from House::recoverText once a countdown
    // is over.
    const std::string& LabelText() const {
        return house->transform()
            .Find("RecoverText")
            ->gameObject()
            .GetComponent<tw::TextLabel>()
            ->text();
    }

    GatherArea* exitArea = nullptr;
    House* house = nullptr;
    Island* island = nullptr;
    // The house and the commander refer to it by address. Being a fixture member, it is destroyed
    // after TearDown has cleared the world, so it outlives them.
    DefenseTeam team;
};

}  // namespace

TEST_F(HouseTest, TorchesDestroyTheHouseWhenItsHealthRunsOut) {
    struct Case {
        float totalHealth;
        int destroyedBy;
    };
    // A torch takes 1 health. With 2.5 the health goes 1.5, 0.5 and then 0 at the third hit, so a
    // fraction costs one more torch.
    for (Case c : {Case{5.f, 5}, Case{2.5f, 3}, Case{1.f, 1}}) {
        SCOPED_TRACE(c.totalHealth);
        tw::World::Get().Clear();
        // Captures afresh, so the event counts below belong to this case alone.
        BattleTrace::Capture();
        scene = tw::World::Get().CreateScene("IslandTest");
        Prepare(c.totalHealth);
        // Stops one torch short of destruction; for a total health of 1 the loop does not run at
        // all.
        for (int i = 1; i < c.destroyedBy; ++i) house->OnAttacked(nullptr, house->center());
        EXPECT_TRUE(house->isAlive());
        EXPECT_EQ(island->AliveHouses().size(), 1u);
        house->OnAttacked(nullptr, house->center());
        EXPECT_FALSE(house->isAlive());
        EXPECT_EQ(house->remainHealth(), 0.f);  // never below zero
        EXPECT_TRUE(island->AllHouseDestroyed());
        EXPECT_FALSE(house->transform().Find("BodyNormal")->gameObject().activeSelf());
        EXPECT_TRUE(house->transform().Find("BodyDestroyed")->gameObject().activeSelf());
        EXPECT_FALSE(house->availableForThrow());
        auto hits = Events("house_hit");
        ASSERT_EQ(hits.size(), static_cast<size_t>(c.destroyedBy));
        EXPECT_EQ(hits.back()["health"], 0.0);
        // Health after the first torch: 4 for 5, 1.5 for 2.5, and 0 for 1.
        EXPECT_EQ(hits.front()["health"], c.totalHealth - 1.f > 0.f ? c.totalHealth - 1.f : 0.f);
        ASSERT_EQ(Events("house_destroyed").size(), 1u);
        EXPECT_EQ(Events("house_destroyed")[0]["house"], "House");

        // A torch landing on the ruin does nothing.
        house->OnAttacked(nullptr, house->center());
        // The count of hits stays the same, so a ruin neither loses health nor reports a hit.
        EXPECT_EQ(Events("house_hit").size(), static_cast<size_t>(c.destroyedBy));
        EXPECT_EQ(Events("house_destroyed").size(), 1u);
    }
}

TEST_F(HouseTest, BurnPointsAreUsedOnceEachAndThenReused) {
    Prepare(5.f, 3);
    // A set of positions drops repeats, so three entries after three calls prove that no point was
    // given twice. The burn points differ in x, which keeps their keys apart.
    std::set<std::tuple<float, float, float>> seen;
    for (int i = 0; i < 3; ++i) {
        std::optional<glm::vec3> p = house->GetRandomBurnablePoint();
        // Ends the test when there is no point, because the value is dereferenced next.
        ASSERT_TRUE(p.has_value());
        seen.insert({p->x, p->y, p->z});
    }
    EXPECT_EQ(seen.size(), 3u);
    // More torches than points: each still finds one of the points, without an error.
    tw::LogCapture log;
    for (int i = 0; i < 4; ++i) {
        std::optional<glm::vec3> p = house->GetRandomBurnablePoint();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(seen.count({p->x, p->y, p->z}), 1u);
    }
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
    // A new battle offers them all again, each once.
    island->PrepareBattle(nullptr);
    // The points have not moved, so their coordinates come back bit for bit and the two sets can
    // be compared exactly.
    std::set<std::tuple<float, float, float>> again;
    for (int i = 0; i < 3; ++i) {
        std::optional<glm::vec3> p = house->GetRandomBurnablePoint();
        ASSERT_TRUE(p.has_value());
        again.insert({p->x, p->y, p->z});
    }
    EXPECT_EQ(again, seen);
}

TEST_F(HouseTest, AHouseWithoutBurnPointsBurnsAtItsCentre) {
    Prepare(5.f, 0);
    tw::LogCapture log;
    std::optional<glm::vec3> p = house->GetRandomBurnablePoint();
    ASSERT_TRUE(p.has_value());
    // With no points to choose from, the result still holds a value, so a torch has somewhere to
    // land.
    EXPECT_LT(glm::distance(*p, house->center()), 1e-5f);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
}

TEST_F(HouseTest, PreparationReadsTheDoorVolumeAndSwitchesTheDoorOff) {
    Prepare();
    auto* door = house->door();
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->enabled());
    // Door object at (0, 0.5, 2) with its 1.2 x 1 x 1 box half a unit further out.
    EXPECT_NEAR(house->doorMin().x, -0.6f, 1e-4f);
    EXPECT_NEAR(house->doorMax().x, 0.6f, 1e-4f);
    // z is 2 + 0.5 with half the depth, 0.5, to either side, giving 2 to 3. The volume therefore
    // begins at the front wall and reaches outwards.
    EXPECT_NEAR(house->doorMin().z, 2.f, 1e-4f);
    EXPECT_NEAR(house->doorMax().z, 3.f, 1e-4f);
    EXPECT_NEAR(house->doorMin().y, 0.f, 1e-4f);
    EXPECT_NEAR(house->doorMax().y, 1.f, 1e-4f);
    // The intact body's middle.
    EXPECT_NEAR(house->center().y, 1.75f, 1e-4f);
    // The walls reach from 0 to 3 and the roof on to 3.5, which puts the middle at 1.75; both are
    // centred on x.
    EXPECT_NEAR(house->center().x, 0.f, 1e-4f);
}

TEST_F(HouseTest, NeighbourAreasAreThoseWithAShortClearLineToTheHouse) {
    GatherArea* front = MakeArea("Front", {-2.5f, 0.f, 2.5f});  // centre 3 units from the wall
    GatherArea* far = MakeArea("Far", {-2.5f, 0.f, 10.f});      // 10 units away
    // Its centre is (-10, 0, 0), and the other house fills x from -7 to -3, right across the
    // straight line to the target.
    GatherArea* blocked = MakeArea("Blocked", {-12.5f, 0.f, -2.5f});  // behind the other house
    House* target = MakeHouse("Target", {0.f, 0.f, 0.f});
    House* other = MakeHouse("Other", {-5.f, 0.f, 0.f});
    Island* isl = MakeIsland({front, far, blocked}, {target, other});
    isl->PrepareBattle(nullptr);
    EXPECT_EQ(target->neighborAreas(), std::vector<GatherArea*>{front});
    // Taken neighbours are skipped when attackers look for a place.
    EXPECT_EQ(target->GetNearFreeNeighborArea({0.f, 0.f, 20.f}), front);
    front->RegisterTeam(&team, nullptr);
    // With its one neighbour taken the search yields null, so a caller has to expect no place at
    // all.
    EXPECT_EQ(target->GetNearFreeNeighborArea({0.f, 0.f, 20.f}), nullptr);
}

TEST_F(HouseTest, ARecoveryCountsDownOnGameTimeAndBringsTheTeamOutAtFullStrength) {
    Prepare();
    // Set before the entry, so the whole countdown runs at half speed: 10 s of recovery take 20 s
    // of real time.
    tw::Time::SetTimeScale(0.5f);
    StatCommander* commander = Enter(10.f);
    float duration = commander->GetRecoverTime();
    EXPECT_TRUE(house->isRecovering());
    EXPECT_FALSE(house->availableForRecover());
    EXPECT_EQ(house->recoverText(), fmt::format("{0:.1f}s", duration));
    ASSERT_EQ(Events("recover_started").size(), 1u);

    // The label counts down with one decimal, never going up.
    std::vector<float> shown;
    // The limit on samples ends the loop if the recovery never finishes, so a failure does not
    // hang the test run.
    while (house->isRecovering() && shown.size() < 100000) {
        RunFrames(1);
        const std::string& text = LabelText();
        ASSERT_EQ(text.back(), 's');
        // In a text like "9.9s" the third character from the end is the point, which holds for one
        // decimal whatever the number of leading digits.
        ASSERT_EQ(text[text.size() - 3], '.');
        shown.push_back(std::stof(text.substr(0, text.size() - 1)));
    }
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]);
    // The first sample is taken after one frame, or 1/120 s of game time: 9.99 still rounds to
    // 10.0.
    EXPECT_EQ(shown.front(), std::stof(fmt::format("{0:.1f}", duration)));
    EXPECT_LE(shown.back(), 0.1f);
    // Half speed: twice the duration in real time.
    EXPECT_NEAR(tw::Time::unscaledTime(), 2.0 * duration, 0.05);
    // Both clocks were reset in SetUp and no frame ran before the entry, so their totals are the
    // length of the recovery.
    EXPECT_NEAR(tw::Time::time(), duration, 0.05);

    // The label was still read as a number on the frame that ended the recovery, while recoverText
    // is empty from then on.
    EXPECT_EQ(house->recoverText(), "");
    EXPECT_TRUE(house->availableForRecover());
    ASSERT_TRUE(house->lastRecover().has_value());
    EXPECT_EQ(house->lastRecover()->recoverID, House::RecoverID::HouseNormal);
    EXPECT_EQ(house->lastRecover()->team, &team);
    EXPECT_EQ(house->lastRecover()->troopCount, team.TroopCount());
    EXPECT_EQ(house->lastRecover()->area, exitArea);  // the free area nearest the exit
    ASSERT_EQ(Events("recover_done").size(), 1u);
    EXPECT_EQ(Events("recover_done")[0]["house"], "House");
}

TEST_F(HouseTest, TheCountdownShowsTheFullDurationWithOneDecimal) {
    Prepare();
    StatCommander* commander = Enter(10.f);
    EXPECT_EQ(commander->GetRecoverTime(), 10.f);
    EXPECT_EQ(house->recoverText(), "10.0s");
    RunSeconds(2.5f);
    EXPECT_EQ(house->recoverText(), "7.5s");
    // 2.5 s and 7 s add up to 9.5 s, leaving 0.5 of the 10.
    RunSeconds(7.f);
    EXPECT_EQ(house->recoverText(), "0.5s");
}

TEST_F(HouseTest, ASecondCommanderEntryRestartsTheCountdown) {
    Prepare();
    StatCommander* commander = Enter(10.f);
    float duration = commander->GetRecoverTime();
    // 6 s of 10 pass before the second entry and 6 s after it. Without a restart the recovery
    // would have ended at 10, so still recovering at 12 proves that the count began again.
    RunSeconds(duration * 0.6f);
    house->DefenderNofityEnter(commander);
    EXPECT_EQ(house->recoverText(), fmt::format("{0:.1f}s", duration));
    RunSeconds(duration * 0.6f);
    EXPECT_TRUE(house->isRecovering());
    EXPECT_FALSE(house->lastRecover().has_value());
    // 5 s more make 11 s since the restart, enough to finish. The first countdown must leave no
    // second recover_done behind.
    RunSeconds(duration * 0.5f);
    EXPECT_FALSE(house->isRecovering());
    EXPECT_EQ(Events("recover_done").size(), 1u);
    EXPECT_EQ(Events("recover_started").size(), 2u);
}

TEST_F(HouseTest, OnlyTheCommanderStartsTheCountdown) {
    Prepare();
    house->OnDefenseTeamSetAsTarget(&team);
    // Belongs to the team that claimed the house, so its rank is the sole reason for the entry to
    // start nothing.
    auto* member = tw::World::Get().CreateObject("Member")->AddComponent<Defender>();
    member->Setup(&team, DefenderID::Militia);
    house->DefenderNofityEnter(member);
    EXPECT_FALSE(house->isRecovering());
    EXPECT_EQ(house->recoverText(), "");
}

TEST_F(HouseTest, DestroyingTheHouseDuringTheCountdownBringsOutTheSmallCount) {
    Prepare();
    Enter(10.f);
    RunSeconds(1.f);
    // Five torches use up the 5 health while about 9 s of the countdown are left.
    for (int i = 0; i < 5; ++i) house->OnAttacked(nullptr, house->center());
    EXPECT_FALSE(house->isAlive());
    EXPECT_FALSE(house->isRecovering());
    EXPECT_TRUE(house->availableForRecover());
    EXPECT_EQ(house->recoverText(), "");
    ASSERT_TRUE(house->lastRecover().has_value());
    EXPECT_EQ(house->lastRecover()->recoverID, House::RecoverID::HouseDestroyed);
    // A fixed small count, in contrast to team.TroopCount() after a finished countdown.
    EXPECT_EQ(house->lastRecover()->troopCount, 3);
    // The stopped countdown never finishes on its own.
    RunSeconds(12.f);
    // 12 s are more than the 9 s that were left, so a countdown still running would have added a
    // second event.
    EXPECT_EQ(Events("recover_done").size(), 1u);
    EXPECT_EQ(house->lastRecover()->recoverID, House::RecoverID::HouseDestroyed);
}

TEST_F(HouseTest, AHouseDestroyedBeforeTheCommanderArrivesStillRecoversAtFullStrength) {
    Prepare();
    house->OnDefenseTeamSetAsTarget(&team);
    // The house falls while it is claimed but before a countdown runs, so nobody is brought out
    // yet and the claim stays.
    for (int i = 0; i < 5; ++i) house->OnAttacked(nullptr, house->center());
    EXPECT_FALSE(house->availableForRecover());  // still taken
    StatCommander* commander = MakeCommander(team, 10.f);
    house->DefenderNofityEnter(commander);
    RunSeconds(commander->GetRecoverTime() + 0.5f);
    ASSERT_TRUE(house->lastRecover().has_value());
    // What counts is whether the house falls during the countdown; a recovery begun in the ruin
    // runs its full time and ends as a normal one.
    EXPECT_EQ(house->lastRecover()->recoverID, House::RecoverID::HouseNormal);
    EXPECT_EQ(house->lastRecover()->troopCount, team.TroopCount());
}

TEST_F(HouseTest, TheDeathOfTheTeamFreesTheHouseAndStopsItsRecovery) {
    Prepare();
    Enter(10.f);
    RunSeconds(1.f);
    DefenseTeam stranger;
    // A team that does not hold the house must not end another team's recovery.
    house->OnDefenseTeamDie(&stranger);
    EXPECT_TRUE(house->isRecovering());
    house->OnDefenseTeamDie(&team);
    EXPECT_FALSE(house->isRecovering());
    EXPECT_TRUE(house->availableForRecover());
    EXPECT_EQ(house->recoverText(), "");
    RunSeconds(12.f);
    // The death cancels the recovery outright: unlike destruction, it brings out nobody and
    // records no recover_done.
    EXPECT_FALSE(house->lastRecover().has_value());
    EXPECT_TRUE(Events("recover_done").empty());
    // Taken again by a team on its way, then its death frees it as well.
    house->OnDefenseTeamSetAsTarget(&stranger);
    house->OnDefenseTeamDie(&stranger);
    EXPECT_TRUE(house->availableForRecover());
}

TEST_F(HouseTest, TheTappableLookPulsesOnlyWhenItChanges) {
    Prepare();
    std::shared_ptr<tw::Material> base = Walls()->sharedMaterial();
    // Looks at the scale after each frame and keeps the peak, since a pulse has returned to 1 by
    // the end and one late reading would miss it.
    auto maxScaleOver = [&](float seconds) {
        float top = 0.f;
        for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
            RunFrames(1);
            top = std::max(top, BodyScaleY());
        }
        return top;
    };
    tw::Time::SetTimeScale(0.f);  // the pulse runs on real time
    house->SetTapableEffect(true);
    EXPECT_TRUE(house->tapableLook());
    // Materials are compared by pointer: the tappable look replaces the shared material and does
    // not recolour it in place.
    EXPECT_NE(Walls()->sharedMaterial(), base);
    EXPECT_GT(maxScaleOver(0.5f), 1.05f);
    EXPECT_FLOAT_EQ(BodyScaleY(), 1.f);

    house->SetTapableEffect(true);
    // Asking for the look it already has must not pulse, so the peak stays at exactly 1.
    EXPECT_FLOAT_EQ(maxScaleOver(0.5f), 1.f);

    house->SetTapableEffect(false);
    EXPECT_EQ(Walls()->sharedMaterial(), base);
    EXPECT_GT(maxScaleOver(0.5f), 1.05f);
    EXPECT_FLOAT_EQ(BodyScaleY(), 1.f);
}

TEST_F(HouseTest, TheRecoveryFlashReturnsToTheLookTheHouseShouldHave) {
    Prepare();
    std::shared_ptr<tw::Material> base = Walls()->sharedMaterial();
    house->DoRecoverDoneEffect();
    // The flash borrows the tappable look's material, so the material alone cannot tell the two
    // apart; tapableLook() stays false during a flash.
    std::shared_ptr<tw::Material> flash = Walls()->sharedMaterial();
    EXPECT_NE(flash, base);
    EXPECT_FALSE(house->tapableLook());
    RunSeconds(0.5f);
    EXPECT_EQ(Walls()->sharedMaterial(), base);

    // Made tappable while flashing: it stays tappable.
    house->DoRecoverDoneEffect();
    // 3 frames, or 0.05 s, so the look changes while the flash is still going.
    RunFrames(3);
    house->SetTapableEffect(true);
    RunSeconds(0.5f);
    // The end of the flash has to pick the material from the current look. Restoring the one found
    // at its start would wrongly bring back `base`.
    EXPECT_EQ(Walls()->sharedMaterial(), flash);
    EXPECT_TRUE(house->tapableLook());
}

TEST_F(HouseTest, EachPartOfTheBodyKeepsItsOwnMaterial) {
    Prepare();
    auto* roof =
        house->transform().Find("BodyNormal/Roof")->gameObject().GetComponent<tw::MeshRenderer>();
    // Copied before the first swap, so it can be compared with the roof's material after both
    // swaps.
    tw::Color roofColour = roof->sharedMaterial()->color();
    house->SetTapableEffect(true);
    EXPECT_NE(roof->sharedMaterial(), Walls()->sharedMaterial());
    house->SetTapableEffect(false);
    EXPECT_EQ(roof->sharedMaterial()->color().r, roofColour.r);
    EXPECT_NE(roof->sharedMaterial(), Walls()->sharedMaterial());
}

TEST_F(HouseTest, AThrowOrderClosesTheHouseToThrowsForTheThrowDelay) {
    Prepare();
    EXPECT_TRUE(house->availableForThrow());
    house->OnAttackerThrowTouch();
    EXPECT_FALSE(house->availableForThrow());
    tw::Time::SetTimeScale(0.5f);
    // 2.75 s of game time are too few and 3.25 s, one real second later, are enough, so the delay
    // ends between them. On real time it would be over already.
    RunSeconds(5.5f);  // 2.75 s of game time
    EXPECT_FALSE(house->availableForThrow());
    RunSeconds(1.f);
    EXPECT_TRUE(house->availableForThrow());
}
