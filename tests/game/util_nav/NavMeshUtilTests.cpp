/*
 * Checks the walkability queries against a navigation mesh built once from the test island. Suite
 * setup builds the island, makes a mesh from that scene and installs it as the current one. The
 * cases share that mesh, so the one that releases it must install an equal one before it ends.
 */
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "game/util/NavMeshUtil.h"
#include "tests/engine/physics/TestIsland.h"

#include <gtest/gtest.h>

using Orvel::Util::NavMeshUtil;
namespace ti = tw::testisland;

namespace {

class NavMeshUtilTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tw::World::Get().Clear();
        tw::Physics::ResetLayers();
        ti::Build();
        auto mesh = tw::NavMeshData::Build(tw::NavMeshGeometry::FromScene(), {});
        ASSERT_TRUE(mesh);
        tw::NavMesh::SetCurrent(std::move(mesh));
        // The queries need only the installed mesh, so the objects it was built from can go.
        tw::World::Get().Clear();
    }
    static void TearDownTestSuite() { tw::NavMesh::ReleaseCurrent(); }
};

TEST_F(NavMeshUtilTest, WalkableWithinTheDistanceOnly) {
    struct Case {
        const char* what;
        glm::vec3 source;
        float maxDistance;
        bool walkable;
    };
    // The reach is measured from the source point: from 1.5 m above the terrace, 2 finds the mesh
    // and 1 does not.
    const Case cases[] = {
        {"standing on the low terrace", {-22.f, 1.f, 10.f}, 0.5f, true},
        {"1.5 m above it, reach 2", {-22.f, 2.5f, 10.f}, 2.f, true},
        {"1.5 m above it, reach 1", {-22.f, 2.5f, 10.f}, 1.f, false},
        {"in the sea off the cliff", {40.f, 0.f, 0.f}, 3.f, false},
        {"fallen to the sea bed", {35.f, -10.f, 0.f}, 2.f, false},
        {"inside the obstacle", {-15.f, 1.f, 0.f}, 1.f, false},
        {"a negative reach", {-22.f, 1.f, 10.f}, -1.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NavMeshUtil::IsWalkable(c.source, c.maxDistance), c.walkable);
    }
}

TEST_F(NavMeshUtilTest, NearestWalkableOrTheSourceItself) {
    const glm::vec3 above{-22.f, 2.f, 10.f};
    const glm::vec3 near = NavMeshUtil::GetNearestWalkable(above, 2.f);
    // The point drops straight down: x and z stay put and only the height changes to that of the
    // terrace.
    EXPECT_NEAR(near.x, -22.f, 0.05f);
    EXPECT_NEAR(near.z, 10.f, 0.05f);
    EXPECT_NEAR(near.y, ti::kLowY, 0.15f);
    // Off the cliff: nothing within reach gives back the very point asked about.
    const glm::vec3 sea{40.f, -3.f, 0.f};
    EXPECT_EQ(NavMeshUtil::GetNearestWalkable(sea, 3.f), sea);
    // Beside the cliff edge, the nearest point is back on the high terrace.
    const glm::vec3 edge = NavMeshUtil::GetNearestWalkable({31.f, 5.f, 0.f}, 3.f);
    EXPECT_LT(edge.x, 30.f);
    EXPECT_NEAR(edge.y, ti::kHighY, 0.15f);
}

TEST_F(NavMeshUtilTest, WithoutAMeshNothingIsWalkable) {
    // The replacement is built before the current mesh is released. The lambda clears the world
    // again once the geometry has been gathered.
    auto keep = tw::NavMeshData::Build(
        [] {
            ti::Build();
            auto g = tw::NavMeshGeometry::FromScene();
            tw::World::Get().Clear();
            return g;
        }(),
        {});
    tw::NavMesh::ReleaseCurrent();
    const glm::vec3 p{-22.f, 1.f, 10.f};
    EXPECT_FALSE(NavMeshUtil::IsWalkable(p, 5.f));
    EXPECT_EQ(NavMeshUtil::GetNearestWalkable(p, 5.f), p);
    tw::NavMesh::SetCurrent(std::move(keep));
    // The same point now passes, which shows that the refusal above came from the missing mesh and
    // not from the place.
    EXPECT_TRUE(NavMeshUtil::IsWalkable(p, 5.f));
}

}  // namespace
