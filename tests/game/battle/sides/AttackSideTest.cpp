/*
 * Drives the attack side through whole battles on small made-up islands: the templates are
 * prepared, StartBattle starts the wave schedule, and frames are run until a given number of waves
 * has launched. From there crews are inspected, hit or killed, and the outcome is read from the
 * game state, the open window, the log and the battle trace. The rule behind most outcomes is that
 * the battle is won only when the schedule is done and no attack team is left. PrepareSides has to
 * come before StartBattle, since it loads what the launches use.
 */
#include "SidesFixture.h"

#include "battle/Boat.h"
#include "config/TroopStatConfig.h"
#include "engine/physics/Collider.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "troops/Attacker.h"
#include "util/PoolManager.h"

using State = GameManager::State;

TEST(NumberTroopToBoatID, SizeClassesAndRefusals) {
    struct Case {
        int troops;
        int boat;
    };
    // Both edges of each size class are covered: 1 to 2 troops give boat 0, 3 to 4 give 1, 5 to 8
    // give 2 and 9 to 12 give 3. Anything outside 1 to 12 gives -1.
    const Case cases[] = {{1, 0}, {2, 0},  {3, 1},  {4, 1},   {5, 2},  {8, 2},
                          {9, 3}, {12, 3}, {0, -1}, {13, -1}, {-1, -1}};
    for (const Case& c : cases) {
        // A new capture for each case, so the count below holds the errors of this one call:
        // exactly one for a refusal and none for a valid size.
        tw::LogCapture log;
        EXPECT_EQ(static_cast<int>(AttackSide::NumberTroopToBoatID(c.troops)), c.boat) << c.troops;
        EXPECT_EQ(log.Count(tw::LogLevel::Error), c.boat < 0 ? 1 : 0) << c.troops;
        if (c.boat < 0) {
            EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "NumberTroopToBoatID fail!"));
        }
    }
}

TEST_F(SidesFixture, PreparationLoadsEveryTemplateOnce) {
    // Waves of 2 and 1 both need the small boat and the militia, so three waves ask for four
    // templates instead of six. The list keeps the order of first use, each wave naming its boat
    // before its troop.
    PrepareSides(MakeIsland(0, {Wave(1, 2), Wave(1, 1), Wave(1, 12, true, AttackerID::Brute)}));
    const std::vector<tw::AssetRef> expected = {
        tw::AssetRef("templates/boats/boat-small.template.json"),
        tw::AssetRef("templates/troops/attacker-militia.template.json"),
        tw::AssetRef("templates/boats/boat-huge.template.json"),
        tw::AssetRef("templates/troops/attacker-brute.template.json")};
    EXPECT_EQ(attack->assetReferences(), expected);
    AssetLoader* loader = gm()->Wingman()->assetLoader();
    for (const tw::AssetRef& ref : expected)
        EXPECT_NE(loader->GetInstantAsset(ref), nullptr) << ref.path;
    EXPECT_FALSE(attack->doneSpawn());
}

TEST_F(SidesFixture, WavesLaunchAfterTheirDelaysOfGameTime) {
    PrepareSides(MakeIsland(0, {Wave(5, 2), Wave(2, 3, true)}));
    const double start = tw::Time::time();
    attack->StartBattle();
    // RunUntilLaunched gives NaN when the wave does not come. Comparisons with NaN are false, so
    // the bounds below fail in that case as well.
    const double first = RunUntilLaunched(1) - start;
    const double second = RunUntilLaunched(2) - start;
    EXPECT_GE(first, 5.0);
    EXPECT_LE(first, 5.0 + kSlack);
    // The second delay counts from the first launch.
    EXPECT_GE(second - first, 2.0);
    EXPECT_LE(second - first, 2.0 + kSlack);
    // True as soon as the last wave has launched, while its crew is still alive.
    EXPECT_TRUE(attack->doneSpawn());

    std::vector<nlohmann::json> launched = Events("wave_launched");
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0]["wave"], 1);
    EXPECT_EQ(launched[0]["attacker"], "Militia");
    EXPECT_EQ(launched[0]["quantity"], 2);
    EXPECT_EQ(launched[0]["boat"], "Small");
    EXPECT_EQ(launched[1]["wave"], 2);
    EXPECT_EQ(launched[1]["quantity"], 3);
    EXPECT_EQ(launched[1]["boat"], "Normal");
}

// Wave delays run on scaled time. At a scale of 0.1 the 5 s delay takes 5 / 0.1 = 50 s of real
// time and the following 2 s take 20 more, so the second launch is due at 70 s.
TEST_F(SidesFixture, WhileATeamIsSelectedWavesLaunchTenTimesLaterInRealTime) {
    PrepareSides(MakeIsland(0, {Wave(5, 2), Wave(2, 2)}));
    gm()->Wingman()->timeScale()->TurnAffect(TimescaleService::AffectID::TroopSelect, true);
    ASSERT_FLOAT_EQ(tw::Time::timeScale(), 0.1f);
    const double start = tw::Time::unscaledTime();
    attack->StartBattle();
    ASSERT_FALSE(std::isnan(RunUntilLaunched(1)));
    const double first = tw::Time::unscaledTime() - start;
    ASSERT_FALSE(std::isnan(RunUntilLaunched(2)));
    const double second = tw::Time::unscaledTime() - start;
    EXPECT_GE(first, 50.0 - 1e-6);
    EXPECT_LE(first, 50.0 + kSlack);
    EXPECT_GE(second, 70.0 - 1e-6);
    // Measured from the start and not from the first launch, so the overrun of both waits adds up,
    // hence twice the slack.
    EXPECT_LE(second, 70.0 + 2 * kSlack);
}

TEST_F(SidesFixture, ALaunchedWaveIsACrewSeatedOnItsBoat) {
    WaveConfig wave = Wave(1, 3);
    PrepareSides(MakeIsland(0, {wave}));
    attack->StartBattle();
    ASSERT_FALSE(std::isnan(RunUntilLaunched(1)));
    ASSERT_EQ(attack->Teams().size(), 1u);
    auto* team = static_cast<AttackTeam*>(attack->Teams()[0]);
    EXPECT_EQ(team->traceName(), "wave-1");
    EXPECT_EQ(team->state(), AttackTeam::State::OnBoat);
    ASSERT_NE(team->boat(), nullptr);
    const Boat& boat = *team->boat();
    EXPECT_EQ(boat.boatID(), BoatID::Normal);
    EXPECT_EQ(boat.team(), team);
    EXPECT_EQ(boat.transform().parent(), &gm()->Battlefield()->UnitsHolder()->transform());
    // Setting out from the departure point (at most a frame's sailing on), bow towards
    // the beach.
    const glm::vec3 way = glm::normalize(wave.DockingLocation() - wave.DepartureLocation());
    const glm::vec3 sailed = boat.transform().position() - wave.DepartureLocation();
    EXPECT_LE(glm::length(sailed), wave.BoatSpeed() * kFrame + 1e-4f);
    // Removing the part of the movement that lies along the course leaves the sideways drift,
    // which must be zero.
    EXPECT_NEAR(glm::length(sailed - way * glm::dot(sailed, way)), 0.f, 1e-4f);
    EXPECT_EQ(boat.phase(), Boat::Phase::Sailing);
    EXPECT_NEAR(glm::dot(boat.transform().forward(), way), 1.f, 1e-4f);

    ASSERT_EQ(team->troops().size(), 3u);
    // The side keeps its own list of troops across teams; with a single team the two lists must
    // match, order included.
    EXPECT_EQ(attack->troops(), team->troops());
    for (size_t s = 0; s < team->troops().size(); ++s) {
        auto* attacker = dynamic_cast<Attacker*>(team->troops()[s]);
        ASSERT_NE(attacker, nullptr);
        EXPECT_EQ(attacker->attackerID(), AttackerID::Militia);
        // Carried by the boat, at its seat.
        EXPECT_TRUE(attacker->transform().IsChildOf(boat.transform()));
        // Crew order is seat order: troop s sits on seat s.
        EXPECT_LT(glm::distance(attacker->transform().position(),
                                boat.GetSailorSeat(static_cast<int>(s))->position()),
                  1e-4f);
        EXPECT_EQ(attacker->attackTeam(), team);
        EXPECT_TRUE(attacker->IsAlive());
        EXPECT_GT(attacker->totalHealth(), 1.f);  // the kind's statistics
        EXPECT_TRUE(attacker->collider()->enabled());
    }
    std::vector<nlohmann::json> spawned = Events("troop_spawned");
    ASSERT_EQ(spawned.size(), 3u);
    EXPECT_EQ(spawned[0]["kind"], "Militia");
    EXPECT_EQ(spawned[0]["team"], "wave-1");
    EXPECT_EQ(spawned[0]["troop"], team->troops()[0]->traceName());
}

TEST_F(SidesFixture, HitsLowerHealthToZeroAndTheDeadGoBackToThePool) {
    // The 30 s before the second wave leave time for the body to return to the pool before the
    // next crew is taken from it.
    PrepareSides(MakeIsland(0, {Wave(1, 2), Wave(30, 2)}));
    attack->StartBattle();
    ASSERT_FALSE(std::isnan(RunUntilLaunched(1)));
    Team* team = attack->Teams()[0];
    Troop* first = team->troops()[0];
    Troop* second = team->troops()[1];
    const float total = first->totalHealth();
    const float defense = first->Stat()->Defense();
    // Keeps the first hit above the minimum: with a defence below 9, a hit of 10 costs more than
    // 1, so the subtraction is what gets measured.
    ASSERT_LT(defense, 9.f);

    // The troop's defence takes its share of every hit, and every hit costs at least 1.
    first->OnAttacked(glm::vec3(0.f), 10.f);
    EXPECT_FLOAT_EQ(first->remainHealth(), total - (10.f - defense));
    first->OnAttacked(glm::vec3(0.f), -5.f);  // a negative hit heals nobody
    EXPECT_FLOAT_EQ(first->remainHealth(), total - (10.f - defense) - 1.f);
    first->OnAttacked(glm::vec3(0.f), total * 3.f);
    // The hit is far larger than the health left, which stops at exactly 0 instead of going
    // negative.
    EXPECT_EQ(first->remainHealth(), 0.f);
    EXPECT_FALSE(first->IsAlive());
    EXPECT_FALSE(first->collider()->enabled());
    // Both lists drop the troop at the moment of death, although its object stays in the scene for
    // the animation.
    EXPECT_EQ(team->troops(), std::vector<Troop*>{second});
    EXPECT_EQ(attack->troops(), std::vector<Troop*>{second});
    first->OnAttacked(glm::vec3(0.f), 10.f);  // the dead take no more hits
    std::vector<nlohmann::json> hits = Events("troop_hit");
    // Three hits are traced out of four calls: the one on the dead troop leaves no event.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2]["health"], 0.0);
    std::vector<nlohmann::json> died = Events("troop_died");
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]["troop"], first->traceName());
    EXPECT_EQ(died[0]["cause"], "hit");
    EXPECT_EQ(died[0]["team"], "wave-1");

    // The body lies there through its death animation, then goes back to its pool and
    // is reused by the next wave's crew.
    tw::GameObject* object = &first->gameObject();
    EXPECT_TRUE(object->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return !object->activeSelf(); }, 600));
    EXPECT_EQ(object->transform().parent(), &Orvel::Util::PoolManager::Ins()->transform());
    ASSERT_FALSE(std::isnan(RunUntilLaunched(2)));
    const std::vector<Troop*>& crew = attack->Teams().back()->troops();
    // The same Attacker object comes back, so a pointer kept past a troop's death may later refer
    // to a living member of another wave. Its health, life and activity have to be reset on reuse.
    EXPECT_TRUE(std::find(crew.begin(), crew.end(), first) != crew.end());
    EXPECT_TRUE(first->IsAlive());
    EXPECT_FLOAT_EQ(first->remainHealth(), total);
    EXPECT_TRUE(object->activeSelf());
}

TEST_F(SidesFixture, AttackersDeadBeforeTheLastWaveDoNotWin) {
    PrepareSides(MakeIsland(0, {Wave(1, 2), Wave(5, 1, true)}));
    attack->StartBattle();
    ASSERT_FALSE(std::isnan(RunUntilLaunched(1)));
    Team* firstWave = attack->Teams()[0];
    KillAll(*firstWave);
    EXPECT_TRUE(firstWave->isDead());
    EXPECT_TRUE(attack->Teams().empty());
    EXPECT_FALSE(attack->doneSpawn());
    EXPECT_EQ(gm()->state(), State::Battle);
    // Gives a win decided on a later frame the chance to show, not just one decided during the
    // kill.
    RunFrames(30);
    EXPECT_EQ(gm()->state(), State::Battle);

    ASSERT_FALSE(std::isnan(RunUntilLaunched(2)));
    EXPECT_EQ(gm()->state(), State::Battle);
    tw::LogCapture log;
    // The schedule is done by now, so this last death meets both conditions and ends the battle
    // within the call, with no frame in between.
    KillAll(*attack->Teams()[0]);
    EXPECT_EQ(gm()->state(), State::End);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "RequestEndBattle isWin True"));
    EXPECT_TRUE(WindowOpen(WindowID::Win));
}

TEST_F(SidesFixture, AnIslandWithoutWavesIsWonAtOnce) {
    PrepareSides(MakeIsland(0, {}));
    // With nothing to wait for, the schedule finishes inside this call and the win follows before
    // a frame has run.
    attack->StartBattle();
    EXPECT_TRUE(attack->doneSpawn());
    EXPECT_EQ(gm()->state(), State::End);
    EXPECT_TRUE(WindowOpen(WindowID::Win));
}

// A wave of 0 troops has no boat: its launch fails and is logged.
struct FailedSpawnCase {
    // Becomes part of the generated test name, where GoogleTest does not accept spaces or
    // punctuation.
    const char* name;
    std::vector<int> quantities;  // one wave each, 1 s apart
    // Teams still living when the schedule is done. Here it also equals the number of successful
    // launches, since nobody is killed before then.
    size_t aliveAfterSchedule;
};

class FailedSpawn : public SidesFixture, public ::testing::WithParamInterface<FailedSpawnCase> {};

// A wave that throws must still let the schedule reach its end; otherwise doneSpawn would stay
// false and the battle could not be won. The size is first refused during preparation, and the
// exception is logged later, when the wave is due.
TEST_P(FailedSpawn, LeavesNoBattleHanging) {
    std::vector<WaveConfig> waves;
    for (int q : GetParam().quantities) waves.push_back(Wave(1, q));
    tw::LogCapture log;
    PrepareSides(MakeIsland(0, waves));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "NumberTroopToBoatID fail!"));
    attack->StartBattle();
    ASSERT_TRUE(RunUntil([&] { return attack->doneSpawn(); }, 1000));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "AttackSide StartWaves Exception"));
    const size_t alive = GetParam().aliveAfterSchedule;
    // Failed waves are not counted: {2, 0} and {0, 2} both report 1.
    EXPECT_EQ(attack->launchedWaves(), static_cast<int>(alive));
    ASSERT_EQ(attack->Teams().size(), alive);
    if (alive > 0) {
        // Won only once the living crew is dead too.
        EXPECT_EQ(gm()->state(), State::Battle);
        KillAll(*attack->Teams()[0]);
    }
    EXPECT_EQ(gm()->state(), State::End);
    EXPECT_TRUE(WindowOpen(WindowID::Win));
}

// The failing wave is tried alone, last and first. Alone, the battle is won without a kill. First,
// it must not keep the wave after it from launching.
INSTANTIATE_TEST_SUITE_P(Waves, FailedSpawn,
                         ::testing::Values(FailedSpawnCase{"OnlyWave", {0}, 0},
                                           FailedSpawnCase{"LastWave", {2, 0}, 1},
                                           FailedSpawnCase{"FirstWave", {0, 2}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SidesFixture, TheEndOfTheBattleStopsTheSchedule) {
    PrepareSides(MakeIsland(0, {Wave(1, 2), Wave(2, 2)}));
    attack->StartBattle();
    ASSERT_FALSE(std::isnan(RunUntilLaunched(1)));
    attack->OnEndGame();
    RunFrames(300);
    EXPECT_EQ(attack->launchedWaves(), 1);
    // A stopped schedule is not a finished one. Were this true, killing the remaining crew would
    // count as a win.
    EXPECT_FALSE(attack->doneSpawn());
    EXPECT_EQ(gm()->state(), State::Battle);
}
