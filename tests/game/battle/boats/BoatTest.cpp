// The boat: its four-point course on game time, the ram at the prow, the seats and the
// landing points, on the real first island.
#include "RaidFixture.h"

#include "battle/BoatVFX.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"

#include <algorithm>
#include <set>

using Orvel::Util::GeoUtil;

namespace {

constexpr const char* kNormalBoat = "templates/boats/boat-normal.template.json";

// Loads a boat template and puts an instance into the world. It returns null if the template does
// not load, nothing is built or the object has no Boat, so callers assert on the result before
// using it. The template is released on return, while the boat stays in the world.
Boat* BuildBoat(const char* ref) {
    std::shared_ptr<tw::ObjectTemplate> tmpl = tw::Assets::LoadTemplate(tw::AssetRef(ref));
    if (!tmpl) return nullptr;
    tw::GameObject* go = tw::Instantiate(*tmpl);
    return go ? go->GetComponent<Boat>() : nullptr;
}

}  // namespace

class BoatCourseTest : public RaidFixture {};

TEST_F(BoatCourseTest, TheDefaultWaveSailsRamsAndBacksUpInTimesItsPointsAndSpeedsGive) {
    const WaveConfig wave;  // departure (30, 0, 30), docking (19, 0, 19), speed 10
    Boat* boat = BuildBoat(kNormalBoat);
    ASSERT_NE(boat, nullptr);
    boat->Setup(nullptr, wave, BoatID::Normal);
    const double start = tw::Time::time();
    boat->StartDepart();
    const glm::vec3 a = wave.DepartureLocation(), c = wave.DockingLocation();
    const glm::vec3 toBeach = glm::normalize(c - a);
    // B lies 5 short of the docking point C on the line from A, here at about (22.5, 0, 22.5). D,
    // checked further down, lies 2 beyond C at about (17.6, 0, 17.6).
    EXPECT_LT(glm::distance(boat->pointB(), c - toBeach * 5.f), 1e-4f);
    EXPECT_NEAR(glm::dot(boat->transform().forward(), toBeach), 1.f, 1e-5f);

    // Each time is taken when the phase changes: Ramming begins at B, Backing at D, and Docked
    // means C is reached. The phase is looked at between frames, so a time is only as exact as the
    // frame length.
    double reachedB = 0, reachedD = 0, reachedC = 0;
    Boat::Phase last = boat->phase();
    ASSERT_TRUE(RunUntil(
        [&] {
            if (boat->phase() != last) {
                last = boat->phase();
                const double t = tw::Time::time() - start;
                if (last == Boat::Phase::Ramming) reachedB = t;
                if (last == Boat::Phase::Backing) reachedD = t;
                if (last == Boat::Phase::Docked) reachedC = t;
            }
            return last == Boat::Phase::Docked;
        },
        600));
    // A to C is 11 times the root of 2, about 15.56. Less the 5 before C that leaves 10.56, sailed
    // at the wave's speed of 10.
    const double sail = (glm::distance(a, c) - 5.0) / 10.0;  // about 1.06 s
    // The ram runs from B to D, 5 + 2 = 7, at 1.25 times the wave's speed.
    const double ram = 7.0 / 12.5;                            // 0.56 s
    // Backing up covers the 2 from D to C at 0.75 times the wave's speed.
    const double back = 2.0 / 7.5;                            // about 0.27 s
    // A movement that ends inside a frame completes in that frame's update.
    EXPECT_NEAR(reachedB, sail, kFrame + 1e-6);
    // The difference of two times that are each rounded to a frame can be off by two frames, hence
    // the wider tolerance than for the first leg.
    EXPECT_NEAR(reachedD - reachedB, ram, 2 * kFrame + 1e-6);
    EXPECT_NEAR(reachedC - reachedD, back, 2 * kFrame + 1e-6);
    EXPECT_LT(glm::distance(boat->pointD(), c + toBeach * 2.f), 1e-4f);

    // Docked for good: at C, still.
    EXPECT_LT(glm::distance(boat->transform().position(), c), 1e-4f);
    EXPECT_FALSE(boat->isMoving());
    RunFrames(30);
    EXPECT_LT(glm::distance(boat->transform().position(), c), 1e-4f);
}

TEST_F(BoatCourseTest, TheWakeScrollsWhileSailingAndFadesOnceDocked) {
    Boat* boat = BuildBoat(kNormalBoat);
    ASSERT_NE(boat, nullptr);
    BoatVFX* vfx = boat->boatVFX();
    ASSERT_NE(vfx, nullptr);
    boat->Setup(nullptr, WaveConfig(), BoatID::Normal);
    ASSERT_NE(vfx->bodyMaterial(), nullptr);
    // The boat's own copies of the configured looks.
    EXPECT_NE(vfx->bodyMaterial(),
              tw::Material::Load(gm()->Config()->Materials()->BoatWaveBody()));
    EXPECT_EQ(vfx->bodyTextureSpeed(), glm::vec2(0.25f, 0.25f));
    // The offset grows by speed times time: 0.25 * 0.5 = 0.125.
    vfx->Advance(0.5f);
    EXPECT_NEAR(vfx->bodyOffset().y, 0.125f, 1e-6f);
    EXPECT_NEAR(vfx->tailOffset().y, 0.125f, 1e-6f);
    EXPECT_EQ(vfx->bodyMaterial()->mainTextureOffset(), vfx->bodyOffset());
    // Offsets wrap at the loop value.
    vfx->Advance(4.0f);
    // Four more seconds add 0.25 * 4 = 1, exactly one loop, so the offset is back at 0.125.
    EXPECT_NEAR(vfx->tailOffset().y, std::fmod(0.125f + 1.f, 1.f), 1e-5f);
    EXPECT_FLOAT_EQ(vfx->fade().a, 1.f);

    // Docking stops the scroll along y, keeps it along x and starts the fade.
    vfx->OnDepartDone();
    EXPECT_EQ(vfx->bodyTextureSpeed(), glm::vec2(0.25f, 0.f));
    // Read before the fade begins, because the fade scales the material's own alpha and does not
    // replace it.
    const float tailAlpha = vfx->tailMaterial()->color().a;
    vfx->Advance(1.f);
    // The fade loses 0.5 per second. The 5 seconds that follow would take it from 0.5 to -2, so
    // the exact zero at the end shows the clamp.
    EXPECT_NEAR(vfx->fade().a, 0.5f, 1e-6f);
    EXPECT_NEAR(vfx->tailMaterial()->color().a, tailAlpha * 0.5f, 1e-5f);
    vfx->Advance(5.f);
    EXPECT_EQ(vfx->fade().a, 0.f);  // not below 0
}

// A crew of 2 on a boat of 4 seats in two rows sits where the middle of all seats is.
TEST_F(BoatCourseTest, ASmallCrewSitsInTheMiddleOfABigBoat) {
    // With a crew of 1 the first seat has to land on the centre of all four. With 4 the two
    // centres already agree, so the seats stay where they were.
    for (int quantity : {1, 2, 3, 4}) {
        SCOPED_TRACE(quantity);
        Boat* boat = BuildBoat(kNormalBoat);
        ASSERT_NE(boat, nullptr);
        ASSERT_EQ(boat->seatCount(), 4u);
        std::vector<glm::vec3> built;
        // The seats are recorded before Setup, because Setup moves them to suit the crew's size.
        for (int s = 0; s < 4; ++s) built.push_back(boat->GetSailorSeat(s)->localPosition());
        WaveConfig wave = IslandWave({{"quantity", quantity}});
        boat->Setup(nullptr, wave, BoatID::Normal);
        std::vector<glm::vec3> used;
        for (int s = 0; s < quantity; ++s) used.push_back(boat->GetSailorAnchor(s));
        EXPECT_LT(glm::distance(GeoUtil::GetCenter(used), GeoUtil::GetCenter(built)), 1e-4f);
        // Every seat keeps its place relative to the others.
        const glm::vec3 shift = boat->GetSailorAnchor(0) - built[0];
        // Runs over all four seats, not just the occupied ones: the whole set moves by one common
        // shift, so even the empty seats keep the layout.
        for (int s = 0; s < 4; ++s)
            EXPECT_LT(glm::distance(boat->GetSailorAnchor(s) - built[static_cast<size_t>(s)], shift),
                      1e-4f);
        // The seat objects the crew is parented to moved with the anchors.
        for (int s = 0; s < 4; ++s)
            EXPECT_LT(glm::distance(boat->GetSailorSeat(s)->localPosition(), boat->GetSailorAnchor(s)),
                      1e-4f);
    }
}

TEST(BoatLanding, TheGridOriginRoundsTheProwHalvesToEven) {
    struct Case {
        float prow, origin;
    };
    // The origin is the prow rounded to a whole number plus 0.5, with halves going to the even
    // neighbour. So 2.5 rounds to 2 and gives 2.5, 3.5 rounds to 4 and gives 4.5, and -2.5 rounds
    // to -2 and gives -1.5. Rounding halves away from zero would give 3.5 for the first case and
    // -2.5 for the third.
    const Case cases[] = {{2.5f, 2.5f}, {3.5f, 4.5f}, {-2.5f, -1.5f}, {2.4f, 2.5f}, {2.6f, 3.5f}};
    for (const Case& c : cases) {
        const glm::vec3 g = Boat::LandingGridOrigin({c.prow, 0.7f, c.prow});
        EXPECT_FLOAT_EQ(g.x, c.origin) << c.prow;
        EXPECT_FLOAT_EQ(g.z, c.origin) << c.prow;
        // The prow's height of 0.7 is dropped; the grid lies at zero.
        EXPECT_EQ(g.y, 0.f);
    }
}

TEST_F(BoatCourseTest, TheCrewFindsFreeGroundAroundTheProwNearestFirst) {
    AttackTeam* team = Launch(IslandWave());
    ASSERT_TRUE(StepUntil([&] { return Docked(team); }));
    const Boat& boat = *team->boat();
    const std::vector<glm::vec3>& points = boat.landingPoints();
    ASSERT_GE(points.size(), team->troops().size());
    // Range and order are both measured from this grid origin, not from the prow itself.
    const glm::vec3 g = Boat::LandingGridOrigin(boat.prowPosition());
    const std::vector<glm::vec3> outline = boat.BorderPolygon();
    // Starts below any squared distance, so a first point right at the origin passes too.
    float previous = -1.f;
    for (const glm::vec3& p : points) {
        EXPECT_FALSE(GeoUtil::IsPointInPolygon(p, outline));
        EXPECT_TRUE(Orvel::Util::NavMeshUtil::IsWalkable(p, 0.1f));
        // The range is a square, tested on each axis by itself, so a point in a corner may be
        // farther from the origin than departRange.
        EXPECT_LE(std::abs(p.x - g.x), boat.departRange() + 1e-4f);
        EXPECT_LE(std::abs(p.z - g.z), boat.departRange() + 1e-4f);
        const float d = glm::dot(p - g, p - g);
        // Equal distances are allowed, and squared ones are enough for comparing. The order
        // matters to the crew, which takes its points from the front of the list.
        EXPECT_GE(d, previous);
        previous = d;
    }
    std::vector<nlohmann::json> docked = Events("boat_docked");
    ASSERT_EQ(docked.size(), 1u);
    EXPECT_EQ(docked[0]["team"], team->traceName());
}

TEST_F(BoatCourseTest, TheRamShovesEachDefenderAtTheProwOnce) {
    DeployDefence(1);
    const std::vector<Troop*> defenders = defense()->troops();
    // The test needs one defender for the ram, one for the impact and at least one bystander.
    ASSERT_GE(defenders.size(), 3u);
    // The island's course: straight on to the docking point, the prow running up the beach.
    const WaveConfig wave = IslandWave();
    const glm::vec3 a = wave.DepartureLocation(), c = wave.DockingLocation();
    const glm::vec3 toBeach = glm::normalize(c - a);
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.f, 1.f, 0.f), toBeach));
    AttackTeam* team = Launch(wave);
    const Boat& boat = *team->boat();
    // Measured once after the launch and reused for later points of the course. That works because
    // the boat keeps its heading on the straight run in.
    const glm::vec3 prowOffset = boat.prowPosition() - boat.transform().position();
    const glm::vec3 prowAtD = c + toBeach * 2.f + prowOffset;
    // Half a unit past the docking point lies between B, 5 before it, and D, 2 beyond it, so the
    // prow gets here while ramming.
    const glm::vec3 prowPassing = c + toBeach * 0.5f + prowOffset;
    // Distance travelled along the course from the departure point, which ignores any sideways
    // offset.
    auto along = [&](glm::vec3 p) { return glm::dot(p - a, toBeach); };

    // Everyone else well away from the prow's track.
    GatherArea* far = nullptr;
    for (GatherArea* area : island()->GatherAreas())
        if (!far || glm::distance(area->center(), prowAtD) > glm::distance(far->center(), prowAtD))
            far = area;
    for (size_t i = 2; i < defenders.size(); ++i) defenders[i]->CommandWarpToPosition(far->center());
    Troop* nearRam = defenders[0];
    Troop* nearImpact = defenders[1];

    // Each is put in place just before the prow comes by, so none walks off meanwhile.
    ASSERT_TRUE(StepUntil([&] { return along(boat.prowPosition()) >= along(prowPassing) - 1.f; }));
    ASSERT_EQ(boat.phase(), Boat::Phase::Ramming);
    // At 1.5 to the side this defender is within the ram's reach. It is also only about 2.1 from
    // where the prow stops (1.5 along, 1.5 across), so the impact could reach it as well; it must
    // still be recorded just once.
    nearRam->CommandWarpToPosition(prowPassing + side * 1.5f);
    ASSERT_LT(glm::distance(nearRam->Position(), prowPassing), 1.8f);
    ASSERT_TRUE(StepUntil([&] { return along(boat.prowPosition()) >= along(prowAtD) - 0.6f; }));
    ASSERT_EQ(boat.phase(), Boat::Phase::Ramming);
    // At 4 to the side this one is out of the passing prow's reach but within that of the impact
    // at D. The distance checks after it confirm where it really stands before the result is
    // judged.
    nearImpact->CommandWarpToPosition(prowAtD + side * 4.f);
    ASSERT_GT(glm::distance(nearImpact->Position(), prowAtD), 2.5f);
    ASSERT_LT(glm::distance(nearImpact->Position(), prowAtD), 4.5f);
    for (size_t i = 2; i < defenders.size(); ++i)
        ASSERT_GT(glm::distance(defenders[i]->Position(), prowAtD), 8.f);
    // The impact's hits are in the list by the time the phase leaves Ramming, so they can be read
    // right after this.
    ASSERT_TRUE(StepUntil([&] { return boat.phase() != Boat::Phase::Ramming; }));

    const std::vector<Boat::RamHit>& hits = boat.ramHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].troop, nearRam);
    EXPECT_FALSE(hits[0].large);  // the ram's shove; not hit again at the impact
    EXPECT_EQ(hits[1].troop, nearImpact);
    EXPECT_TRUE(hits[1].large);
    std::vector<nlohmann::json> rammed = Events("boat_rammed");
    ASSERT_EQ(rammed.size(), 1u);
    EXPECT_EQ(rammed[0]["team"], team->traceName());
    // One event reports the whole ram with its total, not one event per defender.
    EXPECT_EQ(rammed[0]["hits"], 2);
}

// A boat whose crew all died at sea still stops when the battle is cleared.
TEST_F(BoatCourseTest, ClearingTheBattleStopsEveryBoatEvenWithItsCrewDead) {
    gm()->UserDeployDone(FormationTeams());
    ASSERT_TRUE(RunUntil([&] { return attack()->launchedWaves() >= 1; }, 1200));
    auto* team = static_cast<AttackTeam*>(attack()->Teams()[0]);
    Boat* boat = team->boat();
    ASSERT_NE(boat, nullptr);
    ASSERT_EQ(boat->phase(), Boat::Phase::Sailing);
    // A copy, so the loop does not depend on the team's own list while its members die.
    const std::vector<Troop*> crew = team->troops();
    for (Troop* troop : crew) troop->OnAttacked(glm::vec3(0.f), 1e9f);
    ASSERT_TRUE(team->isDead());
    RunFrames(5);
    // The boat sails on without a living crew. This has to hold first, or the stop below could be
    // put down to the deaths and not to the clearing.
    ASSERT_TRUE(boat->isMoving());

    // Clearing is a task that finishes over time. It is kept in a local variable while frames run
    // until it reports completion.
    tw::Task<> cleared = attack()->ClearBattle();
    ASSERT_TRUE(RunUntil([&] { return cleared.IsCompleted(); }));
    EXPECT_FALSE(boat->isMoving());
    const glm::vec3 at = boat->transform().position();
    // The flag alone would not prove a stop, so the position must also hold for 60 more frames.
    RunFrames(60);
    EXPECT_LT(glm::distance(boat->transform().position(), at), 1e-6f);
}
