// The island sea keeps drifting while the battle is slowed for a selection.
#include "../flow/FlowFixture.h"

#include "presentation/SeaDrift.h"

#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SeaDriftOffset, WrapsEachAxisWhereTheTextureRepeats) {
    glm::vec2 offset{0.f};
    // Each step moves x by 0.03125 and y by -0.046875, both exact in binary, so 80 additions build
    // up no rounding error.
    for (int i = 0; i < 80; ++i) offset = SeaDrift::NextOffset(offset, 0.125f, {0.25f, -0.375f});
    // 10 s: x has run 2.5 tiles, y -3.75; each keeps its sign.
    EXPECT_FLOAT_EQ(offset.x, 0.5f);
    // The remainder keeps the sign of the travel, as with std::fmod; wrapping by floor would give
    // 0.25 here.
    EXPECT_FLOAT_EQ(offset.y, -0.75f);
}

class SeaDriftTest : public FlowFixture {};

TEST_F(SeaDriftTest, TheIslandSeaDriftsOnRealTimeInItsOwnMaterialWhileTheBattleIsSlowed) {
    BootToHome();
    HomeToBattle();
    std::vector<SeaDrift*> seas;
    tw::World::Get().FindObjectsOfType(seas, true);
    // Fatal, because the next line indexes the first element.
    ASSERT_EQ(seas.size(), 1u);
    SeaDrift* sea = seas[0];
    auto* renderer = sea->gameObject().GetComponent<tw::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    RunFrames(2);
    const auto shared = tw::Material::Load(tw::AssetRef("materials/island-sea.material.json"));
    ASSERT_NE(shared, nullptr);
    // With one material for both, the drift would be written into the loaded asset and the zero
    // offset expected of it at the end would fail.
    EXPECT_NE(renderer->sharedMaterial().get(), shared.get());

    tw::Time::SetTimeScale(0.1f);
    // Read after the slowdown, so the whole measured span runs at a tenth of game speed.
    const glm::vec2 before = sea->offset();
    RunFrames(60);  // one real second
    tw::Time::SetTimeScale(1.f);
    const glm::vec2 moved = sea->offset() - before;
    EXPECT_GT(glm::length(moved), 0.005f);
    EXPECT_EQ(renderer->sharedMaterial()->mainTextureOffset(), sea->offset());
    EXPECT_EQ(shared->mainTextureOffset(), glm::vec2(0.f));  // as authored
}
