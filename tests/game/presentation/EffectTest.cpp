/*
 * Plays effects from small test templates and follows an instance from the pool into the scene and
 * back. EffectHelper takes an instance, places it and plays its sound; a one-shot then returns
 * when its particle system reports a stop, a looping one when StopLoopEffect is called. The world,
 * the asset cache, the asset roots, the clock and the audio records are global, so the fixture
 * sets them up before a test and puts them back after it. The hub template must be instantiated
 * and one frame run before an effect is played.
 */
#include "presentation/EffectHelper.h"
#include "presentation/EffectUnit.h"

#include "config/PresentationConfig.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "flow/GameManager.h"
#include "util/PoolManager.h"
#include "util/Poolable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a configuration by reading JSON through the archive, with the type passed as its integer
// value. The check is an EXPECT because an ASSERT returns without a value, which a function with a
// result does not allow.
EffectUnitConfig UnitConfig(const std::string& prefab, EffectType type,
                            const std::string& sound = "") {
    EffectUnitConfig config;
    tw::Json json = {{"_prefab", prefab}, {"_type", static_cast<int>(type)}, {"_sound", sound}};
    tw::Archive ar = tw::Archive::Reader(json, "effects.json");
    ar.Value(config);
    EXPECT_TRUE(ar.ok());
    return config;
}

// The persistent root reduced to what effects use: the game manager, the service hub with
// its audio, and the pool manager.
class EffectTest : public ::testing::Test {
protected:
    // The order matters: the new roots are set before the hub is loaded by its relative path, and
    // the cache is emptied in between so that a template loaded under the old roots is not reused.
    void SetUp() override {
        tw::World::Get().Clear();
        tw::Time::Reset();
        tw::AudioDevice::ClearRecords();
        savedRoots = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR, TW_CONTENT_DIR, TW_GENERATED_DIR});
        tw::Assets::ReleaseAll();
        auto hub = tw::Assets::LoadTemplate(tw::AssetRef("templates/hub.template.json"));
        ASSERT_TRUE(hub);
        tw::Instantiate(*hub);
        tw::World::Get().Frame(1.f / 60.f);  // the pool manager starts
        ASSERT_TRUE(GameManager::Ins());
        ASSERT_TRUE(Orvel::Util::PoolManager::instanceExists());
    }
    // Undoes SetUp: the objects go before the templates they were made from, and the saved roots
    // come back once the cache is empty.
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Assets::ReleaseAll();
        tw::Assets::SetRoots(savedRoots);
        tw::AudioDevice::ClearRecords();
        tw::Time::Reset();
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) tw::World::Get().Frame(1.f / 60.f);
    }
    // Counts the parked instances in the pool that owns this unit, so 0 means all of them are out.
    // It also gives 0 when the unit has no pool at all, so a test that relies on a pool being
    // there has to check that separately.
    static size_t Available(EffectUnit* unit) {
        auto* p = unit->GetComponent<Orvel::Util::Poolable>();
        return p && p->pool ? p->pool->available().size() : 0;
    }
    // Counts the one-shot plays of a clip since SetUp cleared the records. Plays of another kind
    // or of another clip are left out.
    int OneShots(const std::string& clip) const {
        int n = 0;
        for (const tw::PlayRecord& r : tw::AudioDevice::records())
            if (r.kind == tw::PlayKind::OneShot && r.clip == clip) ++n;
        return n;
    }

    std::vector<std::filesystem::path> savedRoots;
    // The member initialisers run when the fixture is constructed, before SetUp has changed the
    // roots. That works because they merely store the template paths; a template is loaded when an
    // effect is played.
    const EffectUnitConfig once =
        UnitConfig("templates/once.template.json", EffectType::Once, "audio/sfx/hit.ogg");
    const EffectUnitConfig loop = UnitConfig("templates/loop.template.json", EffectType::Loop);
};

TEST_F(EffectTest, PlaysFromThePoolAtTheLiftedSourceWithItsSound) {
    tw::GameObject* holder = tw::World::Get().CreateObject("Holder");
    // The parent stands at x = 10 so that the two readings of the position differ: 1 is the world
    // position asked for, 11 would be an offset from the parent.
    holder->transform().SetPosition({10.f, 0.f, 0.f});
    EffectUnit* unit = EffectHelper::PlayVFX(once, &holder->transform(), {1.f, 2.f, 3.f});
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->gameObject().activeInHierarchy());
    EXPECT_EQ(unit->transform().parent(), &holder->transform());
    glm::vec3 p = unit->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1.f);
    EXPECT_FLOAT_EQ(p.y, 2.f + EffectHelper::kLift);
    EXPECT_FLOAT_EQ(p.z, 3.f);
    EXPECT_EQ(unit->effectType(), EffectType::Once);
    ASSERT_NE(unit->particleSystem(), nullptr);
    EXPECT_EQ(unit->particleSystem()->particleCount(), 3);  // the burst, once
    // Shows that the instance came through a pool; Available() alone could not tell this from an
    // empty pool.
    EXPECT_NE(unit->GetComponent<Orvel::Util::Poolable>()->pool, nullptr);
    EXPECT_EQ(OneShots("audio/sfx/hit.ogg"), 1);
}

TEST_F(EffectTest, ForwardOverloadTurnsTheEffectAndWithoutABattleHasNoParent) {
    // Here the second vector is a direction to face. The template faces +z, so an effect turned to
    // +x must have x near 1 and z near 0.
    EffectUnit* unit = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->transform().parent(), nullptr);
    glm::vec3 f = unit->transform().forward();
    EXPECT_NEAR(f.x, 1.f, 1e-5f);
    EXPECT_NEAR(f.z, 0.f, 1e-5f);
}

TEST_F(EffectTest, OnceEffectGoesBackToItsPoolWhenItsParticlesEnd) {
    EffectUnit* unit = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    ASSERT_NE(unit, nullptr);
    // The pool's one instance is in use, so nothing is parked yet.
    EXPECT_EQ(Available(unit), 0u);
    RunFrames(30);  // 0.5 s: the 0.2 s particles are long gone
    EXPECT_FALSE(unit->gameObject().activeSelf());
    EXPECT_FALSE(unit->inUse());
    EXPECT_EQ(Available(unit), 1u);
    // A parked instance is moved under the pool manager, so it no longer hangs on whatever it was
    // played on.
    EXPECT_EQ(unit->transform().parent(), &Orvel::Util::PoolManager::Ins()->transform());
}

TEST_F(EffectTest, OnceEffectReportedStoppedTwiceIsPooledOnce) {
    EffectUnit* unit = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    ASSERT_NE(unit, nullptr);
    tw::ParticleSystem* ps = unit->particleSystem();
    ps->Stop(true);  // reports at once: nothing is alive
    EXPECT_EQ(Available(unit), 1u);
    // Someone replays the parked system; its second report must not return it again
    // (the pool refuses a second return with an exception).
    ps->Play();
    EXPECT_NO_THROW(ps->Stop(true));
    // The callback is also called directly, without the particle system, and must be just as
    // harmless for a unit that is already parked.
    EXPECT_NO_THROW(unit->OnParticleSystemStopped());
    EXPECT_EQ(Available(unit), 1u);
    // The next use is the same instance, and it comes back again after its own stop.
    EffectUnit* again = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    EXPECT_EQ(again, unit);
    EXPECT_EQ(Available(unit), 0u);
    RunFrames(30);
    EXPECT_EQ(Available(unit), 1u);
}

TEST_F(EffectTest, ReusedInstanceGetsBackItsFirstScaleAndRotation) {
    EffectUnit* unit = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->firstScale(), glm::vec3(2.f));  // the template's scale
    // Leaves a changed scale behind, as a user of the effect might. The next play must undo it.
    unit->transform().SetLocalScale(glm::vec3(5.f));
    EffectUnit* turned = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
    ASSERT_NE(turned, nullptr);
    // Two plays without a return in between need two instances, which is why two are parked after
    // the 30 frames below.
    ASSERT_NE(turned, unit);  // the first one is still out
    RunFrames(30);
    ASSERT_EQ(Available(unit), 2u);
    // Last returned is taken first: `turned`, then `unit`.
    EffectUnit* a = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    EffectUnit* b = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    // Both instances are needed for the checks that follow, but either order is accepted. The
    // checks use `unit` and `turned`, not `a` and `b`.
    ASSERT_TRUE((a == unit && b == turned) || (a == turned && b == unit));
    // Back to the template's 2, not the 5 set above.
    EXPECT_EQ(unit->transform().localScale(), glm::vec3(2.f));
    glm::vec3 f = turned->transform().forward();
    EXPECT_NEAR(f.z, 1.f, 1e-5f);  // the template's facing, not the last user's
    // Replayed from the start, not left finished.
    EXPECT_EQ(unit->particleSystem()->particleCount(), 3);
    EXPECT_TRUE(unit->particleSystem()->isPlaying());
}

TEST_F(EffectTest, LoopEffectStaysUntilItsOwnerStopsIt) {
    EffectUnit* unit = EffectHelper::PlayVFX(loop, {0.f, 0.f, 0.f});
    ASSERT_NE(unit, nullptr);
    RunFrames(300);  // 5 s of a 0.5 s cycle
    EXPECT_TRUE(unit->gameObject().activeSelf());
    EXPECT_EQ(Available(unit), 0u);
    // Even a stop report does not send a looping effect back.
    unit->OnParticleSystemStopped();
    EXPECT_EQ(Available(unit), 0u);
    unit->StopLoopEffect();
    EXPECT_FALSE(unit->gameObject().activeSelf());
    EXPECT_EQ(Available(unit), 1u);
    EXPECT_NO_THROW(unit->StopLoopEffect());  // an owner stopping twice changes nothing
    EXPECT_EQ(Available(unit), 1u);
}

TEST_F(EffectTest, StopLoopEffectLeavesAOnceEffectAlone) {
    EffectUnit* unit = EffectHelper::PlayVFX(once, {0.f, 0.f, 0.f});
    ASSERT_NE(unit, nullptr);
    // The call is meant for looping effects. A one-shot keeps playing and still goes back through
    // its own particle stop.
    unit->StopLoopEffect();
    EXPECT_TRUE(unit->gameObject().activeSelf());
    EXPECT_EQ(Available(unit), 0u);
}

TEST_F(EffectTest, TemplateNotLoadedByTheBattleIsLoadedAtOnce) {
    // SetUp emptied the cache and loaded just the hub, so this template is not in memory yet. The
    // play has to load it itself and leaves it cached, as the last line checks.
    EXPECT_EQ(tw::Assets::GetLoadedTemplate(tw::AssetRef("templates/loop.template.json")), nullptr);
    EXPECT_NE(EffectHelper::PlayVFX(loop, {0.f, 0.f, 0.f}), nullptr);
    EXPECT_NE(tw::Assets::GetLoadedTemplate(tw::AssetRef("templates/loop.template.json")), nullptr);
}

TEST_F(EffectTest, UnusableTemplatesAreLoggedAndGiveNull) {
    struct Case {
        EffectUnitConfig config;
        const char* message;
    };
    const Case cases[] = {
        {UnitConfig("templates/missing.template.json", EffectType::Once),
         "Effect template templates/missing.template.json is missing"},
        {UnitConfig("templates/no-particles.template.json", EffectType::Once),
         "Effect template templates/no-particles.template.json has no particle system"},
        {UnitConfig("", EffectType::Once), "Effect configuration names no template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new capture per case, so a message from an earlier case cannot satisfy a later one.
        tw::LogCapture log;
        EXPECT_EQ(EffectHelper::PlayVFX(c.config, {0.f, 0.f, 0.f}), nullptr);
        EXPECT_TRUE(log.Contains(tw::LogLevel::Error, c.message));
    }
    // The refused instance went back to its pool rather than staying in the scene.
    EXPECT_EQ(Orvel::Util::PoolManager::Ins()->transform().childCount(), 1u);
}

}  // namespace
