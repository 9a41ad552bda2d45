/*
 * Checks the formation tables, which give standing points inside a 5 by 5 area for a team size and
 * a facing. Four tables, one per facing, are indexed by team size (0 to 18) and then by point, and
 * a separate list names the commander's point. The fixture builds them before each test because
 * the lookups read shared static data.
 */
#include "battle/GatherAreaAnchor.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

void ExpectPoint(glm::vec3 p, float x, float z) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, 0.f, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

class GatherAreaAnchorTest : public ::testing::Test {
protected:
    void SetUp() override { GatherAreaAnchor::Setup(); }
};

}  // namespace

TEST_F(GatherAreaAnchorTest, EveryTeamSizeHasThatManyPointsAndItsCommanderAmongThem) {
    // Indexed by team size: size 9 has its commander at point 4, size 13 at point 9. Size 0 still
    // reads as 0 although its list has no point 0.
    const int expectedCommander[19] = {0, 0, 1, 2, 3,  3,  3,  3,  4, 4,
                                       6, 6, 6, 9, 10, 10, 10, 10, 10};
    for (int n = 0; n < GatherAreaAnchor::kSizes; ++n) {
        SCOPED_TRACE(n);
        for (const auto* table :
             {&GatherAreaAnchor::upAnchors(), &GatherAreaAnchor::leftAnchors(),
              &GatherAreaAnchor::rightAnchors(), &GatherAreaAnchor::downAnchors()}) {
            // Ends the test on a mismatch, because indexing with n below would run past a shorter
            // table.
            ASSERT_EQ(table->size(), 19u);
            EXPECT_EQ((*table)[n].size(), static_cast<size_t>(n));
            for (const glm::vec3& p : (*table)[n]) {
                EXPECT_GE(p.x, -1e-5f);
                EXPECT_LE(p.x, 5.f + 1e-5f);
                EXPECT_GE(p.z, -1e-5f);
                EXPECT_LE(p.z, 5.f + 1e-5f);
            }
        }
        EXPECT_EQ(GatherAreaAnchor::commanderIndexs()[n], expectedCommander[n]);
    }
    // The commander of the biggest formation stands at (3.1, 2.5).
    ExpectPoint(GatherAreaAnchor::upAnchors()[18][10], 3.1f, 2.5f);
    ExpectPoint(GatherAreaAnchor::upAnchors()[13][9], 2.5f, 1.9f);
}

TEST_F(GatherAreaAnchorTest, TurnedTablesMapTheFrontPointsAboutTheAreaCentre) {
    // The size-2 front point (1.6, 4) facing left is (1, 1.6), facing right (4, 3.4).
    ExpectPoint(GatherAreaAnchor::upAnchors()[2][0], 1.6f, 4.f);
    ExpectPoint(GatherAreaAnchor::leftAnchors()[2][0], 1.f, 1.6f);
    ExpectPoint(GatherAreaAnchor::rightAnchors()[2][0], 4.f, 3.4f);
    // Every point: left (5 - z, x), right (z, 5 - x), back the half turn (5 - x, 5 - z).
    for (int n = 0; n < GatherAreaAnchor::kSizes; ++n) {
        for (size_t i = 0; i < GatherAreaAnchor::upAnchors()[n].size(); ++i) {
            glm::vec3 p = GatherAreaAnchor::upAnchors()[n][i];
            ExpectPoint(GatherAreaAnchor::leftAnchors()[n][i], 5.f - p.z, p.x);
            ExpectPoint(GatherAreaAnchor::rightAnchors()[n][i], p.z, 5.f - p.x);
            // The half turn is the left turn done twice: (1.6, 4) goes to (1, 1.6) and then to
            // (3.4, 1).
            ExpectPoint(GatherAreaAnchor::downAnchors()[n][i], 5.f - p.x, 5.f - p.z);
        }
    }
}

TEST_F(GatherAreaAnchorTest, TheArrowPicksTheTableAndAnyOtherDirectionFacesBack) {
    struct Case {
        glm::vec3 arrow;
        const GatherAreaAnchor::Table* table;
    };
    // The match is by squared distance: 1.000001 is off by 1e-6, or 1e-12 squared, and passes;
    // 1.001 is off by 1e-3, or 1e-6 squared, and falls through to the back table.
    const Case cases[] = {
        {{0.f, 0.f, 1.f}, &GatherAreaAnchor::upAnchors()},
        {{0.f, 0.f, 1.000001f}, &GatherAreaAnchor::upAnchors()},  // within 1e-10 squared
        {{-1.f, 0.f, 0.f}, &GatherAreaAnchor::leftAnchors()},
        {{1.f, 0.f, 0.f}, &GatherAreaAnchor::rightAnchors()},
        {{0.f, 0.f, -1.f}, &GatherAreaAnchor::downAnchors()},
        {{0.7f, 0.f, 0.7f}, &GatherAreaAnchor::downAnchors()},
        {{0.f, 0.f, 2.f}, &GatherAreaAnchor::downAnchors()},  // not normalised: not forward
        {{0.f, 0.f, 1.001f}, &GatherAreaAnchor::downAnchors()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arrow.x << "," << c.arrow.y << "," << c.arrow.z);
        auto [points, commander] = GatherAreaAnchor::GetTeamAnchors(c.arrow, 9);
        // Compares addresses, so the result must be the table's own entry and not a copy with
        // equal points.
        EXPECT_EQ(points, &(*c.table)[9]);
        EXPECT_EQ(commander, 4);
    }
}

TEST_F(GatherAreaAnchorTest, ATeamSizeOutsideTheTablesGetsNoPointsAndAnError) {
    tw::LogCapture log;
    auto [points, commander] = GatherAreaAnchor::GetTeamAnchors(glm::vec3(0, 0, 1), 19);
    // A size past the last entry, 18, yields an empty list instead of null, so a caller can loop
    // over the result unchecked.
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->empty());
    EXPECT_EQ(commander, 0);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "19"));
}

TEST_F(GatherAreaAnchorTest, BuildingTheTablesAgainGivesTheSameTables) {
    // `auto` drops the reference and copies the table, so the rebuild cannot alter what it is
    // compared with.
    auto before = GatherAreaAnchor::leftAnchors();
    GatherAreaAnchor::Setup();
    ASSERT_EQ(before.size(), GatherAreaAnchor::leftAnchors().size());
    for (size_t n = 0; n < before.size(); ++n)
        EXPECT_EQ(before[n], GatherAreaAnchor::leftAnchors()[n]);
}
