// Every shipped scene file loads without a single error, and holds what the flow needs.
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "engine/core/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "flow/CameraManager.h"
#include "flow/GameManager.h"
#include "flow/LayerHelper.h"
#include "config/GameConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
class SceneContentTest : public ::testing::Test {
protected:
    void SetUp() override { tw::World::Get().Clear(); }
    void TearDown() override { tw::World::Get().Clear(); }
    tw::Scene* Load(const std::string& ref) {
        std::vector<tw::SerialError> errors;
        tw::Scene* s = tw::SceneLoader::LoadScene(tw::AssetRef(ref), &errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        return s;
    }
};
}  // namespace

TEST_F(SceneContentTest, EverySceneLoadsCleanly) {
    int count = 0;
    for (auto& entry :
         std::filesystem::directory_iterator(std::string(TW_CONTENT_DIR) + "/scenes")) {
        std::string file = entry.path().filename().string();
        if (!file.ends_with(".scene.json")) continue;
        SCOPED_TRACE(file);
        EXPECT_NE(Load("scenes/" + file), nullptr);
        tw::World::Get().Clear();
        ++count;
    }
    EXPECT_GE(count, 3);  // splash, home, empty; islands are generated
}

TEST_F(SceneContentTest, HomeCarriesTheWiredPersistentRoot) {
    ASSERT_NE(Load("scenes/home.scene.json"), nullptr);
    GameManager* gm = tw::World::Get().FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_NE(gm->UIManager(), nullptr);
    EXPECT_NE(gm->Wingman(), nullptr);
    EXPECT_NE(gm->Battlefield(), nullptr);
    ASSERT_NE(gm->CameraManager(), nullptr);
    // The fog is drawn once, by the fog camera over the battle view.
    const uint32_t fog = 1u << LayerHelper::fogLayer;
    ASSERT_NE(gm->CameraManager()->MainCamera(), nullptr);
    EXPECT_EQ(gm->CameraManager()->MainCamera()->cullingMask() & fog, 0u);
    ASSERT_NE(gm->CameraManager()->FogCamera(), nullptr);
    EXPECT_EQ(gm->CameraManager()->FogCamera()->cullingMask(), fog);
    // The interface camera draws the interface only, never the world a second time.
    ASSERT_NE(gm->CameraManager()->UICamera(), nullptr);
    EXPECT_EQ(gm->CameraManager()->UICamera()->cullingMask(), 0u);
    ASSERT_NE(gm->Config(), nullptr);
    EXPECT_EQ(gm->Config()->EmptyScene().path, "scenes/empty.scene.json");
    // Every island on the map names a scene that exists, named after its identifier.
    std::vector<IslandMetadata*> islands;
    tw::World::Get().FindObjectsOfType(islands);
    ASSERT_FALSE(islands.empty());
    for (IslandMetadata* m : islands) {
        SCOPED_TRACE(m->IslandId());
        EXPECT_EQ(m->gameObject().name(), "Island-" + m->IslandId());
        // Every island whose description is authored has its scene.
        bool authored = std::filesystem::exists(std::string(TW_CONTENT_DIR) + "/islands/" +
                                                m->IslandId() + ".island.json");
        if (authored) {
            EXPECT_TRUE(tw::Assets::Exists(m->IslandSceneAR()));
        }
    }
}

TEST_F(SceneContentTest, IslandSceneNameMatchesItsIdentifier) {
    tw::Scene* s = Load("scenes/islands/c1-island-01.scene.json");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), "Island-c1-island-01");
    Island* island = tw::World::Get().FindObjectOfType<Island>();
    ASSERT_NE(island, nullptr);
    EXPECT_NE(island->Sea(), nullptr);
}
