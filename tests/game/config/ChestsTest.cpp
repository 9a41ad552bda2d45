/*
 * Checks how a chest's weights become draw chances, how one number picks an entry from a weight
 * list, and what the chest and wave settings hold when fresh or read from JSON. The chest tests
 * fill a ChestConfig in memory, pass it two ownership callbacks and compare the ids and percents
 * that come back, which run in parallel. The draw tests hand RandomUtil a fixed number to pin the
 * boundaries, and one draws at random. The reading tests go through tw::Archive and look at its
 * error list afterwards.
 */
#include "config/ChestsConfig.h"
#include "config/WavesConfig.h"
#include "util/RandomUtil.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Orvel::Util::RandomUtil;

// Takes the draw as an argument, so the edges of the walk can be tested without randomness.
int PickWeightedIndex(std::vector<float> weights, float r) {
    return RandomUtil::ElementForDraw(weights, r);
}

ChestConfig ItemChest(std::initializer_list<std::pair<ItemID, float>> weights) {
    ChestConfig chest;
    chest.SetChestID(ChestID::Item);
    // A fresh chest already holds nine items; left in, they would take part of every share
    // expected below.
    chest.Items().Clear();
    for (auto& [id, w] : weights) chest.Items().Set(id, w);
    return chest;
}

ChestOwnership Owning(std::set<ItemID> items, std::set<CommanderID> commanders = {}) {
    // The sets are captured by copy because the parameters die when this function returns, while
    // the callbacks are called later.
    return {[items](ItemID id) { return items.count(id) > 0; },
            [commanders](CommanderID id) { return commanders.count(id) > 0; }};
}

void ExpectPercents(const ChestDrawTable& t, std::vector<float> expected) {
    // The size check must stop this helper, or the loop below could index past the end of the
    // percents.
    ASSERT_EQ(t.percents.size(), expected.size());
    float sum = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(t.percents[i], expected[i], 1e-6) << "entry " << i;
        sum += t.percents[i];
    }
    // A table that sums to 1 leaves no gap for a draw to fall through. An all-zero table cannot
    // pass here, so that case is compared directly.
    EXPECT_NEAR(sum, 1, 1e-5);
}

TEST(Chests, PercentsFollowWeightsWhenNothingOrEverythingIsOwned) {
    ChestConfig chest = ItemChest({{ItemID::Warhammer, 10}, {ItemID::Bomb, 30}});
    ChestDrawTable none = chest.GetIDQuantitysPercents(Owning({}));
    EXPECT_EQ(none.ids, (std::vector<int>{1, 3}));
    ExpectPercents(none, {0.25f, 0.75f});
    // With everything owned there is no unowned entry to take the remainder, so plain weights
    // apply again: 10 / 40 and 30 / 40.
    ExpectPercents(chest.GetIDQuantitysPercents(Owning({ItemID::Warhammer, ItemID::Bomb})),
                   {0.25f, 0.75f});
}

TEST(Chests, OwnedEntriesGetTheFixedShare) {
    ChestConfig chest = ItemChest({{ItemID::Warhammer, 10}, {ItemID::Bomb, 30}});
    // The owned Warhammer gets 0.02 whatever its weight, and the Bomb takes the remaining 0.98.
    ExpectPercents(chest.GetIDQuantitysPercents(Owning({ItemID::Warhammer})), {0.02f, 0.98f});

    ChestConfig commanders;
    commanders.SetChestID(ChestID::Commander);
    commanders.Commanders().Clear();
    for (int i = 0; i < 5; ++i) commanders.Commanders().Set(EnumAt<CommanderID>(3 + i), 7);
    auto table = commanders.GetIDQuantitysPercents(
        Owning({}, {CommanderID::Commander0, CommanderID::Commander2}));
    EXPECT_EQ(table.ids, (std::vector<int>{1000, 2000, 3000, 4000, 5000}));
    // Two owned commanders take 0.02 each. The other 0.96 is split by weight among three equal
    // entries, 0.32 each.
    ExpectPercents(table, {0.02f, 0.32f, 0.02f, 0.32f, 0.32f});
}

TEST(Chests, GemChestsIgnoreOwnershipAndKeepAuthoredOrder) {
    ChestConfig gems;
    gems.SetChestID(ChestID::Gem);
    // The key is the gem quantity and the value its weight. The larger key goes in first, so a
    // sorted result would fail the test.
    gems.Gems().Set(50, 1);
    gems.Gems().Set(5, 3);
    auto table = gems.GetIDQuantitysPercents(Owning({ItemID::Bomb}, {CommanderID::Commander0}));
    EXPECT_EQ(table.ids, (std::vector<int>{50, 5}));
    ExpectPercents(table, {0.25f, 0.75f});
}

TEST(Chests, FreshTablesAndOddChests) {
    ChestConfig fresh;
    EXPECT_EQ(fresh.Items().Count(), 9);
    EXPECT_EQ(fresh.Commanders().Count(), 16);
    EXPECT_FLOAT_EQ(fresh.Items()[ItemID::LuckyGem], 10);
    EXPECT_EQ(fresh.Gems().Count(), 0);

    ChestConfig unknown;
    unknown.SetChestID(static_cast<ChestID>(4000));
    auto empty = unknown.GetIDQuantitysPercents(Owning({}));
    EXPECT_TRUE(empty.ids.empty());
    EXPECT_TRUE(empty.percents.empty());

    // All weights zero: nothing to share, and no division by zero.
    ChestConfig zero = ItemChest({{ItemID::Bomb, 0}, {ItemID::Mines, 0}});
    auto zeros = zero.GetIDQuantitysPercents(Owning({ItemID::Bomb}));
    // The owned Bomb gets 0 as well, not the fixed 0.02.
    EXPECT_EQ(zeros.percents, (std::vector<float>{0, 0}));
}

TEST(Chests, NegativeWeightsAreReportedWhenRead) {
    // Keys and values pair up by position, so -4 belongs to key 3, the Bomb.
    tw::Json json = tw::Json::parse(
        R"({"_chestID": 2000, "_items": {"m_keys": [1, 3], "m_values": [10, -4]}})");
    ChestConfig chest;
    tw::Archive ar = tw::Archive::Reader(json, "config/chests/chest-item.json");
    ar.Value(chest);
    ASSERT_EQ(ar.errors().size(), 1u);
    EXPECT_EQ(ar.errors()[0].path, "_items");
    EXPECT_NE(ar.errors()[0].message.find("Bomb"), std::string::npos);
}

TEST(Chests, GetChestByPosition) {
    ChestsConfig chests;
    for (ChestID id : EnumValues<ChestID>()) {
        auto c = std::make_shared<ChestConfig>();
        c->SetChestID(id);
        chests.chestConfigs.emplace_back(c);
    }
    EXPECT_EQ(chests.GetChest(ChestID::Gem).chestID(), ChestID::Gem);
    EXPECT_EQ(chests.GetChest(ChestID::Commander).chestID(), ChestID::Commander);
    EXPECT_THROW(chests.GetChest(EnumNone<ChestID>()), std::out_of_range);
    // Once its entry is gone, asking for the Commander chest throws instead of handing back
    // another chest.
    chests.chestConfigs.pop_back();
    EXPECT_THROW(chests.GetChest(ChestID::Commander), std::out_of_range);
}

TEST(WeightedDraw, WalkCases) {
    const std::vector<float> half = {0.5f, 0.5f};
    EXPECT_EQ(PickWeightedIndex(half, 0.5f), 0);  // ties go to the earlier entry
    EXPECT_EQ(PickWeightedIndex(half, 0.50001f), 1);
    EXPECT_EQ(PickWeightedIndex(half, 0.f), 0);
    EXPECT_EQ(PickWeightedIndex(half, 1.f), 1);
    const std::vector<float> skewed = {0.f, 0.3f, 0.7f};
    EXPECT_EQ(PickWeightedIndex(skewed, 0.f), 0);  // r = 0 meets a zero weight
    EXPECT_EQ(PickWeightedIndex(skewed, 0.0001f), 1);
    // The running totals are 0, 0.3 and 1.0; the first to reach 0.31 is the third.
    EXPECT_EQ(PickWeightedIndex(skewed, 0.31f), 2);
}

TEST(WeightedDraw, FallingOffTheEndLogsAndGivesTheFirst) {
    tw::LogCapture log;
    const std::vector<float> w = {0.2f, 0.3f};
    // The weights add up to only 0.5, so no running total reaches 0.9.
    EXPECT_EQ(PickWeightedIndex(w, 0.9f), 0);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Can't find random element in this list"));
    log.Clear();
    // An empty list also gives 0, which is no valid index into it, so a caller must check for
    // emptiness first.
    EXPECT_EQ(PickWeightedIndex({}, 0.f), 0);
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 1);
}

TEST(WeightedDraw, RandomDrawsStayInsideAndSkipZeroWeights) {
    // These weights sum to 4, not 1, so the random draw has to cope with weights that are not
    // normalised. About 1000 and 3000 hits are expected for the two non-zero entries.
    const std::vector<float> w = {0.f, 1.f, 0.f, 3.f};
    int counts[4] = {};
    tw::LogCapture log;
    for (int i = 0; i < 4000; ++i) ++counts[RandomUtil::RandomElementWithWeight(w)];
    EXPECT_EQ(counts[2], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[3], counts[1]);  // three times the weight
    EXPECT_LE(counts[0], 2);          // only an exact r = 0
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
}

TEST(Waves, QuantityOutsideOneToTwelveIsAnError) {
    struct Case {
        int quantity;
        bool ok;
    };
    for (Case c :
         {Case{0, false}, Case{1, true}, Case{12, true}, Case{13, false}, Case{-1, false}}) {
        tw::Json json = {{"quantity", c.quantity}, {"attackerId", 4000}};
        WaveConfig wave;
        tw::Archive ar = tw::Archive::Reader(json, "scenes/island.scene.json");
        ar.Value(wave);
        EXPECT_EQ(ar.ok(), c.ok) << c.quantity;
        // A refused quantity leaves the default of 6 in place, and the attacker id is still read.
        EXPECT_EQ(wave.Quantity(), c.ok ? c.quantity : 6);
        EXPECT_EQ(wave.AttackerId(), AttackerID::Huscarl);
        if (!c.ok) {
            EXPECT_EQ(ar.errors()[0].path, "quantity");
        }
    }
}

TEST(Waves, FreshWaveDefaults) {
    WaveConfig w;
    EXPECT_FALSE(w.IsFinal());
    EXPECT_FLOAT_EQ(w.Delay(), 1);
    EXPECT_EQ(w.AttackerId(), AttackerID::Militia);
    EXPECT_EQ(w.Quantity(), 6);
    EXPECT_FLOAT_EQ(w.BoatSpeed(), 10);
    EXPECT_EQ(w.DepartureLocation(), glm::vec3(30, 0, 30));
    EXPECT_EQ(w.DockingLocation(), glm::vec3(19, 0, 19));
    EXPECT_FLOAT_EQ(w.WaitOtherTeam(), 0);
}

}  // namespace
