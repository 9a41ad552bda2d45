/*
 * Checks how layer numbers become bit masks, and that after Setup() the shared static masks equal
 * the combinations built by hand from the single layers.
 */
#include "flow/LayerHelper.h"

#include <gtest/gtest.h>

TEST(LayerHelper, LayerNumbersWrapAtThirtyTwo) {
    EXPECT_EQ(LayerHelper::LayerToMask(0), 1);
    EXPECT_EQ(LayerHelper::LayerToMask(5), 32);
    // 33 wraps to 33 - 32 = 1, and 1 << 1 is 2.
    EXPECT_EQ(LayerHelper::LayerToMask(33), 2);
    // Bit 31 is the sign bit, so the mask is a negative int.
    EXPECT_EQ(LayerHelper::LayerToMask(31), static_cast<int>(0x80000000u));
}

TEST(LayerHelper, MasksCombineTheNamedLayers) {
    LayerHelper::Setup();
    int def = LayerHelper::LayerToMask(LayerHelper::NameToLayer("Default"));
    int defender = LayerHelper::LayerToMask(LayerHelper::defenderLayer);
    int attacker = LayerHelper::LayerToMask(LayerHelper::attackerLayer);
    int map = LayerHelper::LayerToMask(LayerHelper::mapLayer);
    // Distinct layers, each a single bit.
    EXPECT_EQ(__builtin_popcount(def | defender | attacker | map), 4);
    EXPECT_EQ(LayerHelper::defenderMask, defender);
    EXPECT_EQ(LayerHelper::attackerMask, attacker);
    EXPECT_EQ(LayerHelper::mapMask, map);
    EXPECT_EQ(LayerHelper::defaultMask, def);
    EXPECT_EQ(LayerHelper::mapDefaultMask, map | def);
    EXPECT_EQ(LayerHelper::defenderMapMask, defender | map);
    EXPECT_EQ(LayerHelper::defenderMapDefaultMask, defender | map | def);
    EXPECT_EQ(LayerHelper::attackerMapMask, attacker | map);
    // An unknown name yields -1, so a value of 0 or more means the layer was found.
    EXPECT_GE(LayerHelper::homeStageLayer, 0);
    EXPECT_EQ(LayerHelper::NameToLayer("NoSuchLayer"), -1);
}
