/*
 * Pins down the helpers for enum indexes, paths, lists and transforms, the filling in of missing
 * enum keys, and the weighted random pick. Cases that tally random draws seed the shared generator
 * first, so their counts repeat from run to run. Error reports are checked through a log capture,
 * which has to exist before the call that logs. The placement case works in the global world and
 * clears it before and after.
 */
#include "util/OrvelExtensions.h"
#include "util/RandomUtil.h"
#include "util/SerializableDictionary.h"

#include "config/Identifiers.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using Orvel::Util::RandomUtil;

TEST(OrvelExtensions, IndexFollowsAscendingValues) {
    EXPECT_EQ(OvIndex(ChestID::Gem), 0);
    EXPECT_EQ(OvIndex(ChestID::Item), 1);
    EXPECT_EQ(OvIndex(ChestID::Commander), 2);
    // A number that is no declared value gives -1, whether it lies below or above the declared
    // ones.
    EXPECT_EQ(OvIndex(static_cast<ChestID>(-1)), -1);
    EXPECT_EQ(OvIndex(static_cast<ChestID>(1500)), -1);
    EXPECT_EQ(OvIndex(WindowID::Settings), 12);
    EXPECT_EQ(OvIndex(WindowID::Debug), 13);
}

TEST(OrvelExtensions, SampleDistanceAlongCorners) {
    std::vector<glm::vec3> path{{0, 0, 0}, {10, 0, 0}, {10, 0, 5}};
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-5f; };
    // Distances beyond either end clamp to it: -2 gives the first corner and 100 the last.
    EXPECT_TRUE(near(OvSampleDistance(path, -2.f), {0, 0, 0}));
    EXPECT_TRUE(near(OvSampleDistance(path, 0.f), {0, 0, 0}));
    EXPECT_TRUE(near(OvSampleDistance(path, 4.f), {4, 0, 0}));
    EXPECT_TRUE(near(OvSampleDistance(path, 10.f), {10, 0, 0}));
    // The first leg is 10 long, so 12.5 leaves 2.5 to walk along the second.
    EXPECT_TRUE(near(OvSampleDistance(path, 12.5f), {10, 0, 2.5f}));
    EXPECT_TRUE(near(OvSampleDistance(path, 100.f), {10, 0, 5}));
    // Coinciding corners (a zero-length segment) are walked over.
    std::vector<glm::vec3> doubled{{0, 0, 0}, {0, 0, 0}, {0, 0, 4}};
    EXPECT_TRUE(near(OvSampleDistance(doubled, 1.f), {0, 0, 1}));
}

TEST(OrvelExtensions, RandomElementAndEmptyList) {
    tw::Random::Seed(11);
    std::vector<int> list{4, 5, 6};
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 300; ++i) {
        const int* e = OvRandomElement(list);
        ASSERT_NE(e, nullptr);
        ++seen[static_cast<size_t>(*e - 4)];
    }
    // An even pick gives about 100 of the 300 draws to each element, so 50 leaves wide room for
    // chance.
    for (int n : seen) EXPECT_GT(n, 50);
    tw::LogCapture log;
    EXPECT_EQ(OvRandomElement(std::vector<int>{}), nullptr);
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "OvRandomElement fail because the list is empty!"));
}

TEST(OrvelExtensions, FillContainsClone) {
    std::vector<int> list{1, 2};
    // Filling a vector also sets its length, here from two to three, and the size check after
    // cloning relies on that.
    EXPECT_EQ(OvFill(list, 3, 7), (std::vector<int>{7, 7, 7}));
    std::array<float, 3> arr{1, 2, 3};
    OvFill(arr, 0.5f);
    EXPECT_EQ(arr, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    std::vector<ItemID> items{ItemID::Bomb};
    EXPECT_TRUE(OvContains(items, ItemID::Bomb));
    EXPECT_FALSE(OvContains(items, ItemID::Mines));
    auto clone = OvShallowClone(list);
    clone.push_back(1);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(OvGround({1, 2, 3}), glm::vec3(1, 0, 3));
}

TEST(OrvelExtensions, SetupKeepsWorldPlacementUnderParent) {
    tw::World::Get().Clear();
    tw::GameObject* parent = tw::World::Get().CreateObject("Parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    tw::GameObject* child = tw::World::Get().CreateObject("Child");
    // The placement is given in world space. Under a parent at x = 10 with scale 2, the local
    // position has to become (-4.5, 1, 1.5).
    OvSetup(child->transform(), {1, 2, 3}, glm::quat(1, 0, 0, 0), &parent->transform());
    EXPECT_EQ(child->transform().parent(), &parent->transform());
    EXPECT_LT(glm::length(child->transform().position() - glm::vec3(1, 2, 3)), 1e-4f);
    tw::World::Get().Clear();
}

TEST(NormalizeHelper, AddsMissingValuesOnly) {
    Orvel::Util::SerializableDictionary<CurrencyID, int> wallet;
    wallet.Add(CurrencyID::Gem, 40);
    NormalizeHelper::NormalizeEnumInt<CurrencyID>(wallet, 0);
    EXPECT_EQ(wallet.Count(), 2);
    EXPECT_EQ(wallet.Get(CurrencyID::Gem), 40);
    EXPECT_EQ(wallet.Get(CurrencyID::Coin), 0);
}

TEST(RandomUtil, WeightWalk) {
    EXPECT_EQ(RandomUtil::ElementForDraw({0.f, 1.f}, 0.f), 0);  // only an exact 0 picks it
    EXPECT_EQ(RandomUtil::ElementForDraw({0.f, 1.f}, 0.3f), 1);
    // The running sums are 2, 3 and 4, and a draw equal to a sum belongs to that element: 2 gives
    // 0, 2.5 gives 1 and 4 gives 2.
    EXPECT_EQ(RandomUtil::ElementForDraw({2.f, 1.f, 1.f}, 2.f), 0);
    EXPECT_EQ(RandomUtil::ElementForDraw({2.f, 1.f, 1.f}, 2.5f), 1);
    EXPECT_EQ(RandomUtil::ElementForDraw({2.f, 1.f, 1.f}, 4.f), 2);
    tw::LogCapture log;
    // An empty list also answers 0, so the logged error is what tells it from a real pick.
    EXPECT_EQ(RandomUtil::RandomElementWithWeight({}), 0);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Can't find random element in this list"));
}

TEST(RandomUtil, DrawsFollowWeights) {
    tw::Random::Seed(5);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 4000; ++i)
        ++seen[static_cast<size_t>(RandomUtil::RandomElementWithWeight({1.f, 0.f, 3.f}))];
    EXPECT_EQ(seen[1], 0);
    // Weight 3 out of a total of 4 should take about 3000 of the 4000 draws.
    EXPECT_NEAR(seen[2] / 4000.0, 0.75, 0.05);
}
