/*
 * Exercises the generic pool on plain integers, then the pooling of game objects that is built on
 * it. The integer cases use a numbering factory, so an item's value tells when it was made. The
 * object cases take and give back instances through Poolable, while the manager in the world holds
 * the idle ones as its children. Resets and destruction are checked after stepping the world by
 * one frame.
 */
#include "util/Pool.h"
#include "util/PoolManager.h"
#include "util/Poolable.h"

#include "engine/core/Assets.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>

using Core::Utilities::Pool;
using Orvel::Util::Poolable;
using Orvel::Util::PoolManager;

namespace {
// Items are numbered in the order the pool made them.
struct Counter {
    int made = 0;
    std::function<int()> Factory() {
        // The lambda holds a pointer to this counter, so the counter must outlive any pool that
        // may still call it. Each test declares it before the pool for that reason.
        return [this] { return ++made; };
    }
};
}  // namespace

TEST(Pool, GrowsByOneWhenEmpty) {
    Counter c;
    Pool<int> pool(c.Factory());
    EXPECT_TRUE(pool.all().empty());
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.all().size(), 1u);

    // One item is made up front, so the three calls below use it and then grow the pool twice, by
    // one each time.
    Pool<int> withOne(c.Factory(), 1);
    withOne.Get();
    withOne.Get();
    withOne.Get();
    EXPECT_EQ(withOne.all().size(), 3u);
    EXPECT_TRUE(withOne.available().empty());
}

TEST(Pool, LastReturnedIsTakenFirstWithReset) {
    Counter c;
    std::vector<int> resets;
    Pool<int> pool(
        c.Factory(), [&](int i) { resets.push_back(i); }, 2);
    // Both items exist from construction with 2 above 1, so a is 2 and b is 1.
    int a = pool.Get();
    int b = pool.Get();
    pool.Return(a);
    EXPECT_EQ(pool.Get(), a);
    pool.Return(b);
    // A callback passed to Get runs in place of the pool's own reset for that call, so the log
    // ends in -b and the whole of it reads 2, 1, 2, -1.
    EXPECT_EQ(pool.Get([&](int i) { resets.push_back(-i); }), b);
    EXPECT_EQ(a, 2);  // the last made is on top
    EXPECT_EQ(resets, (std::vector<int>{a, b, a, -b}));
}

TEST(Pool, MisuseFails) {
    Counter c;
    Pool<int> pool(c.Factory());
    int item = pool.Get();
    pool.Return(item);
    try {
        pool.Return(item);
        FAIL() << "second return accepted";
    } catch (const std::logic_error& e) {
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Trying to return an item to a pool that does not contain it: ", 0),
                  0u)
            << e.what();
    }
    EXPECT_THROW(pool.Return(99), std::logic_error);
    EXPECT_THROW(Pool<int>(std::function<int()>{}), std::invalid_argument);
    // An item that has been returned still belongs to the pool; 99 was never made by it.
    EXPECT_TRUE(pool.Contains(item));
    EXPECT_FALSE(pool.Contains(99));
}

TEST(Pool, ReturnAllRunsPreReturnOnOutItems) {
    Counter c;
    Pool<int> pool(c.Factory(), 1);
    int a = pool.Get();
    int b = pool.Get();
    int d = pool.Get();
    pool.Return(b);
    std::vector<int> seen;
    pool.ReturnAll([&](int i) { seen.push_back(i); });
    // b was already back, so the callback skips it and sees only the two items still out, in the
    // order they were made.
    EXPECT_EQ(seen, (std::vector<int>{a, d}));
    EXPECT_EQ(pool.available().size(), 3u);
}

namespace {
// Gives each case an empty world, the test data as the only asset root, and a manager that has
// already been through one frame.
class PoolManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        // The asset roots are shared by the whole process, so they are kept here and put back in
        // TearDown for the tests that follow.
        savedRoots = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR});
        // The manager's Start runs in a frame, as in a scene.
        manager = tw::World::Get().CreateObject("PoolManager")->AddComponent<PoolManager>();
        tw::World::Get().Frame(1.f / 60.f);
    }
    void TearDown() override {
        // The world is cleared first, so its objects are gone before the assets are released.
        tw::World::Get().Clear();
        tw::Assets::ReleaseAll();
        tw::Assets::SetRoots(savedRoots);
    }
    // Idle instances hang under the manager, so its child count is the number parked.
    size_t Parked() const { return manager->transform().childCount(); }

    std::vector<std::filesystem::path> savedRoots;
    PoolManager* manager = nullptr;
};
}  // namespace

TEST_F(PoolManagerTest, TemplateInstancesAreRecycled) {
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("templates/pooled.template.json"));
    ASSERT_TRUE(tmpl);
    tw::GameObject* a = Poolable::TryGetPoolable(tmpl);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeSelf());
    Poolable* pa = a->GetComponent<Poolable>();
    ASSERT_NE(pa->pool, nullptr);
    EXPECT_EQ(pa->pool->all().size(), 3u);  // the template's capacity
    EXPECT_EQ(manager->poolCount(), 1u);

    // Giving back switches the instance off and moves it under the manager. Taking again reuses
    // it, so the pool stays at three.
    Poolable::TryPool(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(&a->transform().parent()->gameObject(), &manager->gameObject());
    EXPECT_EQ(Poolable::TryGetPoolable(tmpl), a);  // the one just parked comes back
    EXPECT_EQ(pa->pool->all().size(), 3u);
}

TEST_F(PoolManagerTest, ResetForgetsPoolsAndDestroysParked) {
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("templates/pooled.template.json"));
    tw::GameObject* out = Poolable::TryGetPoolable(tmpl);
    out->transform().SetParent(nullptr);  // in the scene, as a spawned troop
    // The pool made three instances and one is out, which leaves two.
    EXPECT_EQ(Parked(), 2u);
    manager->RequestReset();
    tw::World::Get().Frame(1.f / 60.f);
    EXPECT_EQ(Parked(), 0u);
    EXPECT_EQ(manager->poolCount(), 0u);
    // What was out no longer has a pool: giving it back destroys it.
    EXPECT_EQ(out->GetComponent<Poolable>()->pool, nullptr);
    // Counted after the reset, so that the difference below shows the loss of this one object
    // alone.
    size_t before = tw::World::Get().objectCount();
    Poolable::TryPool(out);
    tw::World::Get().Frame(1.f / 60.f);
    EXPECT_EQ(tw::World::Get().objectCount(), before - 1);
}

TEST_F(PoolManagerTest, PlainTemplatesAndNoManagerMeanPlainCopies) {
    auto plain = tw::Assets::LoadTemplate(tw::AssetRef("templates/plain.template.json"));
    tw::GameObject* rock = Poolable::TryGetPoolable(plain);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetComponent<Poolable>(), nullptr);
    EXPECT_EQ(manager->poolCount(), 0u);

    auto pooled = tw::Assets::LoadTemplate(tw::AssetRef("templates/pooled.template.json"));
    // The fixture's manager pointer must not be used from here on.
    tw::GameObject::Destroy(&manager->gameObject());
    tw::World::Get().Frame(1.f / 60.f);
    tw::GameObject* arrow = Poolable::TryGetPoolable(pooled);
    ASSERT_NE(arrow, nullptr);
    // The copy still carries its Poolable, but with no pool set, and that is the state in which
    // TryPool destroys the object.
    EXPECT_EQ(arrow->GetComponent<Poolable>()->pool, nullptr);
    size_t before = tw::World::Get().objectCount();
    Poolable::TryPool(arrow);  // destroyed, not parked
    tw::World::Get().Frame(1.f / 60.f);
    EXPECT_EQ(tw::World::Get().objectCount(), before - 1);
}

TEST_F(PoolManagerTest, LiveTemplateObjectPools) {
    tw::GameObject* prefab = tw::World::Get().CreateObject("Spear");
    prefab->AddComponent<Poolable>()->initialPoolCapacity = 2;
    tw::GameObject* a = Poolable::TryGetPoolable(*prefab);
    tw::GameObject* b = Poolable::TryGetPoolable(*prefab);
    tw::GameObject* c = Poolable::TryGetPoolable(*prefab);
    EXPECT_NE(a, prefab);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // The capacity of 2 covers a and b; the third request made one more.
    EXPECT_EQ(a->GetComponent<Poolable>()->pool->all().size(), 3u);
    Poolable::TryPool(b);
    EXPECT_EQ(Poolable::TryGetPoolable(*prefab), b);
}

TEST_F(PoolManagerTest, DestroyedInstanceLeavesItsPool) {
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("templates/pooled.template.json"));
    tw::GameObject* a = Poolable::TryGetPoolable(tmpl);
    // Taken before the destruction, because the component that holds this pointer goes with its
    // object while the pool stays.
    auto* pool = a->GetComponent<Poolable>()->pool;
    tw::GameObject::Destroy(a);  // gone with its scene, never given back
    tw::World::Get().Frame(1.f / 60.f);
    // Three were made at the start, and the destroyed one has dropped out.
    EXPECT_EQ(pool->all().size(), 2u);
    manager->RequestReset();  // must not touch the destroyed one
    tw::World::Get().Frame(1.f / 60.f);
    EXPECT_EQ(manager->poolCount(), 0u);
}
