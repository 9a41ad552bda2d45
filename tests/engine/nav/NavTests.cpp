#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/TestIsland.h"

#include <gtest/gtest.h>

#include <iostream>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tw;
namespace ti = tw::testisland;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Returns a path that does not exist yet: leftovers are removed and nothing is created, so the
// cache has to make the directory itself. The process id keeps test runs that go on at the same
// time apart.
std::string FreshDir(const char* name) {
    fs::path dir = fs::temp_directory_path() /
                   (std::string("tw_nav_") + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir.string();
}

// True when the point lies inside the obstacle grown by the agent radius (in x and z).
bool InsideGrownObstacle(const glm::vec3& p, float grow) {
    // The box is grown as a square, not with round corners: a point 0.3 m out from a corner in
    // both x and z counts as inside for a grow of 0.4, although it is 0.42 m from the corner.
    // Points exactly on the grown edge count as outside.
    const glm::vec3 half = ti::kObstacleSize * 0.5f + glm::vec3(grow);
    return std::abs(p.x - ti::kObstacleCenter.x) < half.x &&
           std::abs(p.z - ti::kObstacleCenter.z) < half.z;
}

// NavMesh owns the current mesh; the fixture keeps only a plain pointer to recognise it by, and
// the geometry, from which the same mesh can be built again without a scene.
class NavTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        World::Get().Clear();
        Physics::ResetLayers();
        ti::Build();
        // Reads the colliders in the world, so the island must be built before this and may be
        // cleared only afterwards. The geometry lives until the suite is torn down, because tests
        // and SetUp use it again.
        geometry_ = new NavMeshGeometry(NavMeshGeometry::FromScene());
        std::string error;
        auto mesh = NavMeshData::Build(*geometry_, NavMeshBuildSettings{}, &error);
        ASSERT_TRUE(mesh) << error;
        // Has to be taken before the move, which leaves the local pointer null.
        suiteMesh_ = mesh.get();
        NavMesh::SetCurrent(std::move(mesh));
        World::Get().Clear();
    }
    static void TearDownTestSuite() {
        NavMesh::ReleaseCurrent();
        delete geometry_;
        geometry_ = nullptr;
    }
    void SetUp() override {
        World::Get().Clear();
        Time::Reset();
        Physics::ResetLayers();
        // Tests that replace the mesh leave another one current: put the island's back.
        if (NavMesh::current() != suiteMesh_) {
            auto mesh = NavMeshData::Build(*geometry_, NavMeshBuildSettings{});
            ASSERT_TRUE(mesh);
            suiteMesh_ = mesh.get();
            NavMesh::SetCurrent(std::move(mesh));
        }
        // The island is needed even though the mesh is kept: physics bodies land on its colliders,
        // and one test gathers the scene geometry again.
        ti::Build();
    }
    void TearDown() override {
        World::Get().Clear();
        Time::Reset();
    }
    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Frame(kFrame);
    }
    static NavMeshAgent* AddAgent(const char* name, glm::vec3 pos) {
        GameObject* go = World::Get().CreateObject(name);
        // The position is set before the component is added, since tests expect the agent to be on
        // the mesh at this place straight away, without a frame in between.
        go->transform().SetPosition(pos);
        return go->AddComponent<NavMeshAgent>();
    }
    static NavMeshGeometry* geometry_;
    static const NavMeshData* suiteMesh_;
};
NavMeshGeometry* NavTest::geometry_ = nullptr;
const NavMeshData* NavTest::suiteMesh_ = nullptr;

TEST_F(NavTest, GeometryComesFromWalkableCollidersAndObstacles) {
    // Terraces, ramps, beach and sea bed/obstacle boxes; the sea trigger is left out.
    size_t walkable = 0;
    // There is one flag of 0 or 1 for each triangle, so the sum is the number of walkable
    // triangles.
    for (uint8_t w : geometry_->walkable) walkable += w;
    // That is 36 + 4 + 10 = 50 walkable triangles; with two boxes of 12 that are not walkable the
    // total is 74.
    EXPECT_EQ(walkable, 3 * 12 + 2 * 2 + 5 * 2u);
    EXPECT_EQ(geometry_->triangleCount(), walkable + 2 * 12u);
    EXPECT_GT(NavMesh::current()->polygonCount(), 4);
}

TEST_F(NavTest, SamplePositionFindsEachLevelAndRespectsTheDistance) {
    struct Case {
        const char* what;
        glm::vec3 point;
        float maxDistance;
        bool found;
        float y;
    };
    const Case cases[] = {
        {"low terrace", {-22.f, 1.5f, 10.f}, 1.f, true, ti::kLowY},
        {"mid terrace", {5.f, 3.5f, 10.f}, 1.f, true, ti::kMidY},
        {"high terrace", {22.f, 5.5f, -10.f}, 1.f, true, ti::kHighY},
        {"halfway up the first ramp", {-5.f, 2.2f, 0.f}, 1.f, true, 2.f},
        {"too far above the ground", {-22.f, 4.f, 10.f}, 2.f, false, 0.f},
        {"over the sea", {45.f, 0.f, 0.f}, 5.f, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::SamplePosition(c.point, c.maxDistance, hit), c.found);
        EXPECT_EQ(hit.hit, c.found);
        // For places that are not found the y in the table is just a filler.
        if (!c.found) continue;
        EXPECT_NEAR(hit.position.y, c.y, 0.15f);
        EXPECT_LE(hit.distance, c.maxDistance);
    }
    // Inside the obstacle: the nearest mesh point lies outside it by the agent radius.
    NavMeshHit hit;
    // The point is inside the box, 1 m from its side at z = 2, which is the closest way out. The
    // limit of 4 m leaves enough room to reach the mesh beyond the margin.
    ASSERT_TRUE(NavMesh::SamplePosition({-15.f, 1.f, 1.f}, 4.f, hit));
    EXPECT_FALSE(InsideGrownObstacle(hit.position, 0.4f))
        << hit.position.x << " " << hit.position.y << " " << hit.position.z;
    // Out of the box (z = 2) by at least the agent radius, rounded to whole cells.
    EXPECT_GE(hit.position.z, 2.f + 0.45f);
    EXPECT_LE(hit.position.z, 2.f + 1.f);
}

TEST_F(NavTest, PathGoesAroundTheObstacle) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-22.f, 1.f, 0.f}, {-8.f, 1.f, 0.f}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // Start, end and at least one bend; a straight path would have two corners.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -22.f, 0.2f);
    EXPECT_NEAR(path.corners.back().x, -8.f, 0.2f);
    for (const glm::vec3& c : path.corners) EXPECT_FALSE(InsideGrownObstacle(c, 0.4f));
    // No segment crosses the obstacle either: sample along it.
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (int k = 0; k <= 20; ++k) {
            // Takes 21 points on each segment, both ends included. Two corners can lie clear of
            // the box while the line between them cuts through it, which the check of the corners
            // alone would not show.
            glm::vec3 p = glm::mix(path.corners[i - 1], path.corners[i], k / 20.f);
            EXPECT_FALSE(InsideGrownObstacle(p, 0.3f)) << "segment " << i;
        }
    // Longer than the straight 14 m: it has to go 2.5 m out to the side and back.
    EXPECT_GT(path.Length(), 14.5f);
    EXPECT_LT(path.Length(), 18.f);
}

TEST_F(NavTest, PathClimbsTheTerracesByTheRamps) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-20.f, 1.f, 15.f}, {25.f, 5.f, 15.f}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, ti::kHighY, 0.15f);
    // Between the terraces are walls (x = 0 and x = 15) except where the ramps are (|z| < 3):
    // the path must cross each wall line on a ramp.
    for (float wall : {0.f, 15.f}) {
        int crossings = 0;
        for (size_t i = 1; i < path.corners.size(); ++i) {
            const glm::vec3 a = path.corners[i - 1], b = path.corners[i];
            // The product is positive when both ends are on the same side of the wall. From x = 10
            // to x = 20 with the wall at 15 it is -5 * 5 = -25, a crossing, halfway along.
            // Segments with equal x are skipped because the next line divides by the difference.
            if ((a.x - wall) * (b.x - wall) > 0.f || a.x == b.x) continue;
            const float z = glm::mix(a.z, b.z, (wall - a.x) / (b.x - a.x));
            EXPECT_LT(std::abs(z), 3.f) << "crossing x = " << wall;
            ++crossings;
        }
        // At least one, not exactly one: a corner right on the wall line makes the product 0 for
        // both segments that meet there, so the crossing counts twice.
        EXPECT_GE(crossings, 1) << "x = " << wall;
    }
    // The straight distance is about 45.2 m, so the detour from z = 15 to the ramps and back must
    // bring the path above 55.2 m.
    EXPECT_GT(path.Length(), glm::distance(glm::vec3(-20, 1, 15), glm::vec3(25, 5, 15)) + 10.f);
}

// The last check fails only if the call succeeds, the path is complete and it ends on top of the
// box. A path that stops beside the box is accepted.
TEST_F(NavTest, PathToUnreachableOrMissingPlaces) {
    NavMeshPath path;
    // The sea is off the mesh.
    EXPECT_FALSE(NavMesh::CalculatePath({-20.f, 1.f, 0.f}, {60.f, 0.f, 0.f}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(NavMesh::CalculatePath({60.f, 0.f, 0.f}, {-20.f, 1.f, 0.f}, path));
    // The top of the obstacle is not walkable and cannot be reached.
    EXPECT_FALSE(NavMesh::CalculatePath({-20.f, 1.f, 0.f},
                                        ti::kObstacleCenter + glm::vec3(0, 1.5f, 0), path) &&
                 path.status == NavMeshPathStatus::Complete &&
                 std::abs(path.corners.back().y - 4.f) < 0.3f);
}

TEST_F(NavTest, CacheLoadsTheSameMeshAndSurvivesDamage) {
    const std::string dir = FreshDir("cache");
    NavMeshBuildSettings s;
    // Preset to the opposite of the expected answer, so the check below also proves that the call
    // sets it.
    bool fromCache = true;
    auto cold = NavMeshData::BuildCached(*geometry_, s, dir, &fromCache);
    ASSERT_TRUE(cold);
    EXPECT_FALSE(fromCache);
    // The file name comes from a hash over geometry and settings, so a change in either leads to
    // another file instead of a wrong mesh.
    const std::string file = NavMeshData::CachePath(dir, NavMeshData::Hash(*geometry_, s));
    ASSERT_TRUE(fs::exists(file));

    auto warm = NavMeshData::BuildCached(*geometry_, s, dir, &fromCache);
    ASSERT_TRUE(warm);
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(warm->polygonCount(), cold->polygonCount());
    NavMeshPath a, b;
    ASSERT_TRUE(cold->CalculatePath({-22, 1, 0}, {25, 5, 15}, a));
    ASSERT_TRUE(warm->CalculatePath({-22, 1, 0}, {25, 5, 15}, b));
    ASSERT_EQ(a.corners.size(), b.corners.size());
    // Exact equality is meant: a mesh loaded from the cache has to give the very same path as the
    // one that was built.
    for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_EQ(a.corners[i], b.corners[i]);

    // Other settings name another file.
    NavMeshBuildSettings wide = s;
    wide.agentRadius = 1.f;
    EXPECT_NE(NavMeshData::Hash(*geometry_, wide), NavMeshData::Hash(*geometry_, s));

    // A flipped byte in the tile and a cut-off file are both caught and rebuilt.
    const auto size = fs::file_size(file);
    for (int damage = 0; damage < 2; ++damage) {
        SCOPED_TRACE(damage == 0 ? "flipped byte" : "truncated");
        if (damage == 0) {
            // Opened for reading and writing so that the content is kept; output alone would empty
            // the file. The stream closes at the end of this block, which writes the byte out
            // before the cache reads the file.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(size / 2));
            char c = 0;
            f.read(&c, 1);
            // An exclusive or with a value other than zero changes the byte whatever it was.
            c = static_cast<char>(c ^ 0x5a);
            // Reading moved the position on by one, so it has to go back to overwrite the same
            // byte. A file stream also needs a seek between a read and a write.
            f.seekp(static_cast<std::streamoff>(size / 2));
            f.write(&c, 1);
        } else {
            fs::resize_file(file, size / 3);
        }
        // A new capture for each round, so the warning of the first cannot satisfy the check in
        // the second.
        LogCapture log;
        auto again = NavMeshData::BuildCached(*geometry_, s, dir, &fromCache);
        ASSERT_TRUE(again);
        EXPECT_FALSE(fromCache);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged or stale"));
        EXPECT_EQ(again->polygonCount(), cold->polygonCount());
        EXPECT_EQ(fs::file_size(file), size);  // rewritten whole
    }
    fs::remove_all(dir);
}

TEST_F(NavTest, BuildRejectsGeometryWithoutGround) {
    NavMeshGeometry g;
    // One triangle on vertices 0 to 2, marked as not walkable.
    g.Append({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}, false);
    std::string error;
    EXPECT_FALSE(NavMeshData::Build(g, {}, &error));
    EXPECT_EQ(error, "no walkable geometry");
    // Adds a second triangle whose index 7 is beyond the three vertices. Its flag is added too, to
    // keep one flag for each triangle, and is 1 so that missing ground can no longer be the reason
    // for the refusal.
    g.indices.push_back(7);
    g.indices.push_back(0);
    g.indices.push_back(1);
    g.walkable.push_back(1);
    EXPECT_FALSE(NavMeshData::Build(g, {}, &error));
    EXPECT_EQ(error, "triangle index out of range");
}

TEST_F(NavTest, AgentWalksAroundTheObstacleAndStopsAtTheStoppingDistance) {
    NavMeshAgent* agent = AddAgent("Walker", {-22.f, 1.f, 0.f});
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->SetStoppingDistance(1.f);
    ASSERT_TRUE(agent->SetDestination({-8.f, 1.f, 0.f}));
    // SetDestination only accepts the request; the path is there after the next frame. Until then
    // the remaining distance is infinite, so a waiting agent does not look as if it had arrived.
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    RunFrames(1);
    EXPECT_FALSE(agent->pathPending());
    NavMeshPath path;
    agent->GetPath(path);
    EXPECT_GE(path.corners.size(), 3u);
    EXPECT_GT(agent->remainingDistance(), 14.f);

    float minFromObstacle = 1e9f;
    int frames = 0;
    for (; frames < 600 && !agent->arrived(); ++frames) {
        RunFrames(1);
        const glm::vec3 p = agent->transform().position();
        EXPECT_FALSE(InsideGrownObstacle(p, 0.3f));
        minFromObstacle = std::min(minFromObstacle, std::abs(p.z));
    }
    ASSERT_TRUE(agent->arrived());
    EXPECT_LE(agent->remainingDistance(), 1.f);
    // About 15.5 m at 3.5 m/s, with turns and braking.
    EXPECT_GT(frames, 60 * 4);
    EXPECT_LT(frames, 60 * 8);
    RunFrames(60);  // brakes and holds
    const glm::vec3 p = agent->transform().position();
    // The agent is expected to hold about 1 m before the goal, its stopping distance, not on the
    // goal itself.
    EXPECT_NEAR(glm::distance(p, glm::vec3(-8.f, 1.f, 0.f)), 1.f, 0.5f);
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
    // It faces the way it walked: east, +x.
    EXPECT_GT(agent->transform().forward().x, 0.8f);
}

TEST_F(NavTest, AgentSettingsReadFromSceneJson) {
    GameObject* go = World::Get().CreateObject("Authored");
    // Kept inactive while the settings are read, so they are in place before the agent goes onto
    // the mesh on activation.
    go->SetActive(false);
    go->transform().SetPosition({-25.f, 1.f, 10.f});
    auto* agent = static_cast<NavMeshAgent*>(go->AddComponentByName("NavMeshAgent"));
    ASSERT_TRUE(agent);
    Json j = Json::parse(R"({"speed": 5, "angularSpeed": 360, "acceleration": 20,
                             "stoppingDistance": 0.5, "radius": 0.4, "updateRotation": false})");
    Archive ar = Archive::Reader(j, "troop.json");
    ar.ReadRecord(j, *agent);
    ASSERT_TRUE(ar.ok());
    go->SetActive(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->speed(), 5.f);
    EXPECT_EQ(agent->stoppingDistance(), 0.5f);
    EXPECT_FALSE(agent->updateRotation());
    // A negative speed is refused with the field's path.
    Json bad = Json::parse(R"({"speed": -1})");
    Archive br = Archive::Reader(bad, "troop.json");
    br.ReadRecord(bad, *agent);
    ASSERT_FALSE(br.ok());
    EXPECT_EQ(br.errors()[0].path, "speed");
    // The refused value is not stored; the speed read before stays.
    EXPECT_EQ(agent->speed(), 5.f);
}

TEST_F(NavTest, AgentTurnsNoFasterThanItsAngularSpeed) {
    NavMeshAgent* agent = AddAgent("Turner", {-25.f, 1.f, 10.f});
    agent->SetAngularSpeed(90.f);
    agent->transform().SetRotation(glm::angleAxis(0.f, glm::vec3(0, 1, 0)));  // facing +z
    RunFrames(1);
    ASSERT_TRUE(agent->SetDestination({-25.f, 1.f, 0.f}));  // behind it, -z
    RunFrames(30);                                          // 0.5 s: at most 45 degrees
    const glm::vec3 f = agent->transform().forward();
    // The z part of the forward vector is the cosine of the angle to +z. Rounding can take it
    // slightly above 1, where acos gives NaN, hence the clamp. The result has no sign, so the
    // agent may turn either way.
    const float turned = glm::degrees(std::acos(std::clamp(f.z, -1.f, 1.f)));
    EXPECT_GT(turned, 10.f);
    EXPECT_LT(turned, 46.f);
    // Another 3 s, while the half turn needs 2 s at 90 degrees per second. Below -0.9 means within
    // about 26 degrees of -z.
    RunFrames(180);
    EXPECT_LT(agent->transform().forward().z, -0.9f);
}

TEST_F(NavTest, AgentsOffTheMeshAndDestinationsOffTheMesh) {
    NavMeshAgent* swimmer = AddAgent("Swimmer", {50.f, 0.f, 0.f});
    EXPECT_FALSE(swimmer->isOnNavMesh());
    EXPECT_FALSE(swimmer->SetDestination({-20.f, 1.f, 0.f}));
    EXPECT_FALSE(swimmer->hasPath());
    // Warp brings it onto the mesh.
    EXPECT_TRUE(swimmer->Warp({-20.f, 1.3f, 10.f}));
    EXPECT_TRUE(swimmer->isOnNavMesh());
    // Warp puts the agent on the surface of the mesh, not at the height it was given.
    EXPECT_NEAR(swimmer->transform().position().y, ti::kLowY, 0.15f);

    EXPECT_FALSE(swimmer->SetDestination({60.f, 0.f, 0.f}));
    EXPECT_FALSE(swimmer->hasPath());
    // Without a path the distance is 0, unlike the infinity reported while a path is pending.
    EXPECT_EQ(swimmer->remainingDistance(), 0.f);
}

TEST_F(NavTest, StoppedAgentHoldsAndResumes) {
    NavMeshAgent* agent = AddAgent("Pausing", {-25.f, 1.f, 10.f});
    ASSERT_TRUE(agent->SetDestination({-5.f, 1.f, 10.f}));
    RunFrames(60);
    agent->SetIsStopped(true);
    RunFrames(60);  // brake
    // Taken only after a second of braking, since a stopped agent slows down instead of halting at
    // once.
    const glm::vec3 held = agent->transform().position();
    RunFrames(60);
    EXPECT_LT(glm::distance(agent->transform().position(), held), 0.02f);
    EXPECT_TRUE(agent->hasPath());
    agent->SetIsStopped(false);
    // The whole way is 20 m, 5.7 s at 3.5 m/s, and part of it is already done, so 8 s leave time
    // to speed up again.
    RunFrames(60 * 8);
    EXPECT_TRUE(agent->arrived());
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.f);
}

TEST_F(NavTest, FiftyAgentsCrossEachOtherAndReachTheirGoalsWithoutOverlapping) {
    // Two blocks of 25 on the low terrace swap places through each other.
    std::vector<NavMeshAgent*> agents;
    std::vector<glm::vec3> goals;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 25; ++i) {
            const float x0 = side == 0 ? -27.f : -9.f, x1 = side == 0 ? -9.f : -27.f;
            // Five columns 1.6 m apart and, by integer division, five rows 2.4 m apart. On side 0,
            // i = 7 gives dx = 3.2 and z = 8.4: start x = -23.8, goal x = -5.8. Both sides use the
            // same rows, so they meet head-on, and each agent has 18 m to go.
            const float dx = static_cast<float>(i % 5) * 1.6f, z = 6.f + (i / 5) * 2.4f;
            agents.push_back(AddAgent("Crowd", {x0 + (side == 0 ? dx : -dx), 1.f, z}));
            goals.push_back({x1 + (side == 0 ? dx : -dx), 1.f, z});
        }
    // Goals are given only after all agents exist, so that everybody sets off in the same frame.
    for (size_t i = 0; i < agents.size(); ++i) {
        ASSERT_TRUE(agents[i]->isOnNavMesh());
        agents[i]->SetStoppingDistance(0.3f);
        ASSERT_TRUE(agents[i]->SetDestination(goals[i]));
    }
    float closest = 1e9f;
    int frames = 0;
    auto allArrived = [&] {
        for (auto* a : agents)
            if (!a->arrived()) return false;
        return true;
    };
    // Gives up after 3600 frames, one minute of game time; agents that are stuck then show in the
    // count of those that reached their goal.
    for (; frames < 60 * 60 && !allArrived(); ++frames) {
        RunFrames(1);
        for (size_t i = 0; i < agents.size(); ++i)
            for (size_t j = i + 1; j < agents.size(); ++j) {
                glm::vec3 d = agents[i]->transform().position() - agents[j]->transform().position();
                // Height is left out, as overlapping is a matter of x and z. All 1225 pairs are
                // measured after each frame, because a brief overlap would not show at the end.
                closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
            }
    }
    RunFrames(60);
    int reached = 0;
    for (size_t i = 0; i < agents.size(); ++i) {
        glm::vec3 d = agents[i]->transform().position() - goals[i];
        if (std::sqrt(d.x * d.x + d.z * d.z) < 0.8f) ++reached;
    }
    EXPECT_EQ(reached, 50) << "after " << frames << " frames";
    // Two radii are 1 m: centres never come closer than that (a tenth of slack).
    EXPECT_GT(closest, 0.9f) << "closest pair " << closest;
    std::cout << "crossing took " << frames / 60.f << " s, closest pair " << closest << " m\n";
}

TEST_F(NavTest, TimeScaleZeroFreezesAgents) {
    NavMeshAgent* agent = AddAgent("Frozen", {-25.f, 1.f, 10.f});
    ASSERT_TRUE(agent->SetDestination({-5.f, 1.f, 10.f}));
    RunFrames(30);
    Time::SetTimeScale(0.f);
    RunFrames(1);  // the scale applies from the next frame
    const glm::vec3 p = agent->transform().position();
    RunFrames(120);
    // Exact equality: with no game time passing, the position must not change at all.
    EXPECT_EQ(agent->transform().position(), p);
    Time::SetTimeScale(0.1f);
    RunFrames(60);  // 0.1 s of game time: at most 0.35 m
    const float slow = glm::distance(agent->transform().position(), p);
    EXPECT_GT(slow, 0.05f);
    EXPECT_LT(slow, 0.4f);
}

TEST_F(NavTest, AgentHandsOverToAPhysicsBodyAndBack) {
    NavMeshAgent* agent = AddAgent("Troop", {-25.f, 1.f, 10.f});
    GameObject& go = agent->gameObject();
    go.SetLayer(ti::kAttacker);
    auto* capsule = go.AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    auto* body = go.AddComponent<Rigidbody>();
    // A kinematic body is moved by its object and not by forces, which lets the agent steer while
    // the collider goes along.
    body->SetKinematic(true);
    body->SetFreezeRotation(true);
    ASSERT_TRUE(agent->SetDestination({-5.f, 1.f, 10.f}));
    RunFrames(60);
    const float walkedTo = go.transform().position().x;
    EXPECT_GT(walkedTo, -24.f);
    // The kinematic body follows the agent.
    EXPECT_NEAR(body->position().x, walkedTo, 0.1f);

    // Knock-back: agent off, body dynamic, pushed sideways (+z).
    agent->SetEnabled(false);
    // A disabled agent leaves the mesh, so that it does not pull against the body while physics
    // moves it.
    EXPECT_FALSE(agent->isOnNavMesh());
    body->SetKinematic(false);
    body->SetSleepThreshold(body->mass() * 0.125f);
    body->AddForce({0.f, 2.f, 6.f}, ForceMode::Impulse);
    bool slept = false;
    // Waits for the body to come to rest, 10 s at most; the assertion below catches one that never
    // does.
    for (int i = 0; i < 600 && !slept; ++i) {
        RunFrames(1);
        slept = body->IsSleeping();
    }
    ASSERT_TRUE(slept);
    const glm::vec3 rest = go.transform().position();
    EXPECT_GT(rest.z, 11.f);  // it did move
    EXPECT_NEAR(rest.x, walkedTo, 0.5f);

    // Back to the agent at the rest position, and it walks on.
    body->SetKinematic(true);
    agent->SetEnabled(true);
    ASSERT_TRUE(agent->isOnNavMesh());
    // The agent starts again from where the body came to rest, not from the place where it was
    // switched off.
    EXPECT_NEAR(go.transform().position().x, rest.x, 0.05f);
    EXPECT_NEAR(go.transform().position().z, rest.z, 0.05f);
    ASSERT_TRUE(agent->SetDestination({-5.f, 1.f, 10.f}));
    RunFrames(60 * 10);
    EXPECT_TRUE(agent->arrived());
    EXPECT_NEAR(body->position().x, go.transform().position().x, 0.1f);
}

TEST_F(NavTest, AgentPushedIntoTheSeaIsOffTheMeshWhenSwitchedBackOn) {
    NavMeshAgent* agent = AddAgent("Unlucky", {28.f, 5.f, 10.f});
    GameObject& go = agent->gameObject();
    go.SetLayer(ti::kAttacker);
    go.AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
    auto* body = go.AddComponent<Rigidbody>();
    // Has to be off before the push, so that the body alone decides where the object goes.
    agent->SetEnabled(false);
    body->AddForce({15.f, 3.f, 0.f}, ForceMode::Impulse);
    RunFrames(240);
    // More than 2 m under the surface: the sea is only a trigger and does not hold the body up.
    EXPECT_LT(go.transform().position().y, ti::kSeaLevel - 2.f);
    body->SetKinematic(true);
    agent->SetEnabled(true);
    // Switching the agent on does not pull it back to a distant mesh; it just stays off.
    EXPECT_FALSE(agent->isOnNavMesh());
}

TEST_F(NavTest, NewMeshPlacesExistingAgentsAgain) {
    NavMeshAgent* agent = AddAgent("Survivor", {-25.f, 1.f, 10.f});
    ASSERT_TRUE(agent->isOnNavMesh());
    // Built ahead of the release, so it can be made current while the agent still exists.
    std::unique_ptr<NavMeshData> keep = NavMeshData::Build(*geometry_, {});
    NavMesh::ReleaseCurrent();
    // Checked without running a frame: agents lose their place as soon as the mesh is released,
    // and get it back just as directly when the next one is set.
    EXPECT_FALSE(agent->isOnNavMesh());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({-25.f, 1.f, 10.f}, 1.f, hit));
    // From here the current mesh is not the one in suiteMesh_, which makes the next SetUp build
    // the island's mesh again.
    NavMesh::SetCurrent(std::move(keep));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({-20.f, 1.f, 10.f}));
}

TEST_F(NavTest, BuildFromSceneUsesTheCacheTheSecondTime) {
    const std::string dir = FreshDir("scene");
    bool fromCache = true;
    ASSERT_TRUE(NavMesh::BuildFromScene({}, dir, &fromCache));
    EXPECT_FALSE(fromCache);
    ASSERT_TRUE(NavMesh::BuildFromScene({}, dir, &fromCache));
    EXPECT_TRUE(fromCache);
    // Moving the obstacle changes the geometry, so the mesh is built anew.
    GameObject* obstacle = nullptr;
    std::vector<Collider*> all;
    World::Get().FindObjectsOfType<Collider>(all);
    // The obstacle is found by name through its collider, as the island's builder gives no pointer
    // to it here.
    for (Collider* c : all)
        if (c->gameObject().name() == "Obstacle") obstacle = &c->gameObject();
    ASSERT_TRUE(obstacle);
    obstacle->transform().SetPosition({-15.f, 2.5f, 10.f});
    // The moved box changes the geometry hash, so the file in the same directory no longer
    // matches.
    ASSERT_TRUE(NavMesh::BuildFromScene({}, dir, &fromCache));
    EXPECT_FALSE(fromCache);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({-15.f, 1.f, 0.f}, 0.5f, hit));  // the old spot is free
    fs::remove_all(dir);
}

}  // namespace

// The straight path is kept between questions; it must still follow the agent and its
// corridor every frame.
TEST_F(NavTest, PathAndDistanceLeftFollowTheWalkingAgent) {
    NavMeshAgent* agent = AddAgent("Walker", {-22.f, 1.f, 0.f});
    ASSERT_TRUE(agent->SetDestination({-8.f, 1.f, 0.f}));
    RunFrames(1);
    float previous = agent->remainingDistance();
    for (int frame = 0; frame < 120; ++frame) {
        RunFrames(1);
        NavMeshPath path;
        agent->GetPath(path);
        ASSERT_FALSE(path.corners.empty());
        EXPECT_EQ(agent->remainingDistance(), path.Length());
        EXPECT_NEAR(glm::distance(path.corners.front(), agent->transform().position()), 0.f, 1e-3f);
        if (frame % 30 == 29) {
            EXPECT_LT(agent->remainingDistance(), previous - 0.5f);
            previous = agent->remainingDistance();
        }
    }
}

// A walking agent's path is the way from where it stands to its destination: on a short
// route with few turns (the crowd's own steering corners reach the end) and on a long one
// up the terraces (they do not), it matches a path planned afresh from the agent's place,
// give or take the corner it has just turned at.
TEST_F(NavTest, AWalkingAgentsPathIsTheWayFromWhereItStands) {
    struct Route {
        const char* name;
        glm::vec3 from, to;
    };
    const Route routes[] = {
        {"around the obstacle", {-22.f, 1.f, 0.f}, {-8.f, 1.f, 0.f}},
        {"up the terraces", {-20.f, 1.f, 15.f}, {25.f, 5.f, 15.f}},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        World::Get().Clear();
        NavMeshAgent* agent = AddAgent("Walker", route.from);
        ASSERT_TRUE(agent->SetDestination(route.to));
        size_t mostCorners = 0;
        for (int frame = 0; frame < 240 && !agent->arrived(); ++frame) {
            RunFrames(1);
            NavMeshPath walked, planned;
            agent->GetPath(walked);
            ASSERT_TRUE(NavMesh::CalculatePath(agent->transform().position(), route.to, planned));
            // The corner it turned at in the last step may still be on the walked path,
            // a step behind it at most.
            if (walked.corners.size() == planned.corners.size() + 1) {
                EXPECT_LT(glm::distance(walked.corners[1], walked.corners[0]), 0.1f)
                    << "frame " << frame;
                walked.corners.erase(walked.corners.begin() + 1);
            }
            ASSERT_EQ(walked.corners.size(), planned.corners.size()) << "frame " << frame;
            for (size_t i = 0; i < walked.corners.size(); ++i)
                EXPECT_LT(glm::distance(walked.corners[i], planned.corners[i]), 0.05f)
                    << "frame " << frame << ", corner " << i;
            EXPECT_NEAR(agent->remainingDistance(), planned.Length(), 0.05f) << "frame " << frame;
            mostCorners = std::max(mostCorners, walked.corners.size());
        }
        EXPECT_GE(mostCorners, 3u);
    }
}

// The crowd writes an agent back only when it moved: a standing agent's transform keeps its
// version, so nothing that follows the transform redoes its work; a walking one's changes.
TEST_F(NavTest, AStandingAgentsTransformIsLeftAlone) {
    NavMeshAgent* stander = AddAgent("Stander", {-22.f, 1.f, 4.f});
    NavMeshAgent* walker = AddAgent("Walker", {-22.f, 1.f, 0.f});
    ASSERT_TRUE(walker->SetDestination({-8.f, 1.f, 0.f}));
    RunFrames(30);  // the stander settles on the mesh
    const uint64_t standing = stander->transform().version();
    uint64_t walking = walker->transform().version();
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        EXPECT_EQ(stander->transform().version(), standing) << "frame " << i;
        EXPECT_NE(walker->transform().version(), walking) << "frame " << i;
        walking = walker->transform().version();
    }
}

// Standing agents look only as far as they can touch for neighbours, the largest agent
// included: standing agents placed inside each other part, a small one beside a big one
// as well.
TEST_F(NavTest, StandingAgentsPlacedInsideEachOtherPart) {
    struct Pair {
        float radiusA, radiusB, apart;
    };
    const Pair pairs[] = {{0.4f, 0.4f, 0.3f}, {0.3f, 1.f, 0.9f}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.radiusB);
        World::Get().Clear();
        NavMeshAgent* a = AddAgent("A", {-12.f, 1.f, 15.f});
        NavMeshAgent* b = AddAgent("B", {-12.f + pair.apart, 1.f, 15.f});
        a->SetRadius(pair.radiusA);
        b->SetRadius(pair.radiusB);
        a->SetIsStopped(true);  // told to hold still
        b->SetIsStopped(true);
        RunFrames(120);
        glm::vec3 d = a->transform().position() - b->transform().position();
        d.y = 0.f;
        EXPECT_GT(glm::length(d), pair.radiusA + pair.radiusB - 0.05f);
    }
}

// The cheap questions a walking troop asks every frame give what the whole path gives: the
// next corner is the path's second one (or the one just turned at), and "no farther than
// d" is the distance left compared with d, on a short route and on a long one, near the
// end and far from it.
TEST_F(NavTest, TheNextCornerAndTheDistanceCheckAgreeWithTheWholePath) {
    const glm::vec3 routes[][2] = {{{-22.f, 1.f, 0.f}, {-8.f, 1.f, 0.f}},
                                   {{-20.f, 1.f, 15.f}, {25.f, 5.f, 15.f}}};
    for (const auto& route : routes) {
        World::Get().Clear();
        NavMeshAgent* agent = AddAgent("Walker", route[0]);
        glm::vec3 next;
        EXPECT_FALSE(agent->SteeringTarget(next));  // no destination
        ASSERT_TRUE(agent->SetDestination(route[1]));
        EXPECT_FALSE(agent->SteeringTarget(next));  // still planning
        EXPECT_FALSE(agent->RemainingDistanceAtMost(1000.f));
        for (int frame = 0; frame < 1200 && !agent->arrived(); ++frame) {
            RunFrames(1);
            NavMeshPath path;
            agent->GetPath(path);
            ASSERT_GE(path.corners.size(), 2u);
            ASSERT_TRUE(agent->SteeringTarget(next));
            // Or the corner it has just turned at, a step behind it.
            if (next != path.corners[1]) {
                EXPECT_LT(glm::distance(next, path.corners[0]), 0.1f) << "frame " << frame;
            }
            const float left = agent->remainingDistance();
            for (float d : {0.25f, left - 0.01f, left + 0.01f, 3.f, 30.f})
                EXPECT_EQ(agent->RemainingDistanceAtMost(d), left <= d)
                    << "frame " << frame << ", d " << d << ", left " << left;
        }
        EXPECT_TRUE(agent->arrived());
        ASSERT_TRUE(agent->SteeringTarget(next));
        EXPECT_TRUE(agent->RemainingDistanceAtMost(agent->stoppingDistance() + 0.05f));
    }
}

// A crowd has room for NavCrowd::kMaxAgents agents; one more is told it is off the mesh
// and says why, and the ones in the crowd still walk.
TEST_F(NavTest, AnAgentBeyondTheCrowdsRoomIsOffTheMeshAndSaysSo) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < NavCrowd::kMaxAgents; ++i)
        agents.push_back(AddAgent("Many", {-25.f + 0.5f * static_cast<float>(i % 40), 1.f,
                                           -8.f + 0.5f * static_cast<float>(i / 40)}));
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->isOnNavMesh());
    LogCapture log;
    NavMeshAgent* extra = AddAgent("OneTooMany", {-20.f, 1.f, 12.f});
    EXPECT_FALSE(extra->isOnNavMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "The navigation crowd is full"));
    ASSERT_TRUE(agents.front()->SetDestination({-20.f, 1.f, 14.f}));
    RunFrames(5);
    EXPECT_FALSE(agents.front()->pathPending());
}

// Agents held still long enough rest out of the crowd's steps; a walker sent along the
// edge of their block still finds them in its way and steps round them, nobody ends up
// inside anybody, and a resting agent given an order walks off at once.
TEST_F(NavTest, AgentsThatRestStillStandInTheWayAndWakeToAnOrder) {
    std::vector<NavMeshAgent*> standing;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            standing.push_back(AddAgent("Stander", {-14.f + 1.f * col, 1.f, 13.5f + 1.f * row}));
    RunFrames(2);
    for (NavMeshAgent* a : standing) a->SetIsStopped(true);
    RunFrames(60);  // long enough to rest
    NavMeshAgent* walker = AddAgent("Walker", {-20.f, 1.f, 13.f});
    ASSERT_TRUE(walker->SetDestination({-6.f, 1.f, 13.f}));
    float closest = 1e9f;
    for (int i = 0; i < 900 && !walker->arrived(); ++i) {
        RunFrames(1);
        for (NavMeshAgent* a : standing) {
            glm::vec3 d = a->transform().position() - walker->transform().position();
            d.y = 0.f;
            closest = std::min(closest, glm::length(d));
        }
    }
    EXPECT_TRUE(walker->arrived());
    EXPECT_GT(closest, 2.f * 0.5f - 0.15f);  // radii 0.5: touching at most
    NavMeshAgent* mover = standing.front();
    const glm::vec3 from = mover->transform().position();
    mover->SetIsStopped(false);
    ASSERT_TRUE(mover->SetDestination(from + glm::vec3(0.f, 0.f, -4.f)));
    RunFrames(30);
    EXPECT_GT(glm::distance(mover->transform().position(), from), 0.5f);
}
