/*
 * Follows a template through the asset loader, from request through cache to release, using a
 * small test data folder. GetAsset returns a task that a real load completes only as the world
 * runs frames, so Await runs frames until it is done; GetInstantAsset answers only from what is
 * already loaded. The world and the asset roots are global, so the fixture saves the roots,
 * replaces them and puts them back.
 */
#include "flow/AssetLoader.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {
class AssetLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        saved = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR});
        loader.Setup();
    }
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Assets::ReleaseAll();
        tw::Assets::SetRoots(saved);
    }
    template <typename T>
    T Await(tw::Task<T>& task) {
        // The limit of 100 frames turns a load that never completes into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 100 && !task.IsCompleted(); ++i) tw::World::Get().Frame(1.f / 60.f);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    std::vector<std::filesystem::path> saved;
    AssetLoader loader;
    const tw::AssetRef rock{"templates/rock.template.json"};
};
}  // namespace

TEST_F(AssetLoaderTest, LoadsOnceThenServesFromCache) {
    EXPECT_EQ(loader.GetInstantAsset(rock), nullptr);  // never loaded: never loads
    auto task = loader.GetAsset(rock);
    EXPECT_FALSE(task.IsCompleted());  // a real load takes a frame
    auto tmpl = Await(task);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->name(), "Rock");
    EXPECT_EQ(loader.GetInstantAsset(rock), tmpl);
    auto again = loader.GetAsset(rock);
    EXPECT_TRUE(again.IsCompleted());  // cached: at once
    EXPECT_EQ(again.Result(), tmpl);
}

TEST_F(AssetLoaderTest, FailedLoadLogsAndStoresNothing) {
    tw::LogCapture log;
    tw::AssetRef missing("templates/missing.template.json");
    auto task = loader.GetAsset(missing);
    EXPECT_EQ(Await(task), nullptr);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "AssetReference failed to load."));
    EXPECT_EQ(loader.GetInstantAsset(missing), nullptr);
    // A failed load must not leave an empty entry behind in the cache.
    EXPECT_EQ(loader.loadedCount(), 0u);
}

TEST_F(AssetLoaderTest, ReleaseForgetsAndUnknownReleaseDoesNothing) {
    auto task = loader.GetAsset(rock);
    Await(task);
    loader.RequestReleaseAsset(tw::AssetRef("templates/never.template.json"));
    EXPECT_EQ(loader.loadedCount(), 1u);
    loader.RequestReleaseAsset(rock);
    EXPECT_EQ(loader.GetInstantAsset(rock), nullptr);
    // Releasing has to reach the engine's own store of templates too, not just the loader's record
    // of them.
    EXPECT_EQ(tw::Assets::GetLoadedTemplate(rock), nullptr);
    loader.Setup();
    EXPECT_EQ(loader.loadedCount(), 0u);
}
