// The effects the game configuration names, checked on the real content.
#include "presentation/EffectHelper.h"
#include "presentation/EffectUnit.h"

#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "util/PoolManager.h"
#include "util/Poolable.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Loads the real configuration and lists its effects under their field names, so that a failure
// can say which entry is wrong. The list holds plain pointers into the configuration, which the
// `config` member keeps alive for as long as the test runs.
class EffectContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::Time::Reset();
        tw::Assets::ReleaseAll();
        std::vector<tw::SerialError> errors;
        config = GameConfig::Load(tw::AssetRef("config/game-config.json"), errors);
        // A fatal failure in SetUp keeps the test body from running, so the tests use `config` and
        // the list without checking them again.
        ASSERT_TRUE(config);
        ASSERT_TRUE(config->EffectsConfig());
        const EffectsConfig& e = *config->EffectsConfig();
        effects = {{"_houseBurn", &e.HouseBurn()},
                   {"_houseExplosive", &e.HouseExplosive()},
                   {"_waterSplashSmall", &e.WaterSplashSmall()},
                   {"_waterSplashLarge", &e.WaterSplashLarge()},
                   {"_bombExplosive", &e.BombExplosive()},
                   {"_mineExplosive", &e.MineExplosive()},
                   {"_lastHitBleeding", &e.LastHitBleeding()},
                   {"_skillInfantryGrounding", &e.SkillInfantryGrounding()},
                   {"_skillPikeTrail", &e.SkillPikeTrail()},
                   {"_skillDualWielderGrounding", &e.SkillDualWielderGrounding()},
                   {"_itemWarhammerGrounding", &e.ItemWarhammerGrounding()}};
    }
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Assets::ReleaseAll();
        tw::Time::Reset();
    }
    std::shared_ptr<GameConfig> config;
    std::vector<std::pair<const char*, const EffectUnitConfig*>> effects;
};

TEST_F(EffectContentTest, EveryEffectIsAPooledParticleTemplateWithItsSound) {
    for (auto [field, unit] : effects) {
        SCOPED_TRACE(field);
        std::vector<tw::SerialError> errors;
        auto tmpl = tw::Assets::LoadTemplate(unit->Prefab(), &errors);
        ASSERT_TRUE(tmpl) << (errors.empty() ? unit->Prefab().path : errors[0].ToString());
        EXPECT_TRUE(Orvel::Util::Poolable::TemplateIsPoolable(*tmpl));
        // This instance is made directly and not taken from a pool, so the test has to destroy it
        // itself at the end of the round.
        tw::GameObject* instance = tw::Instantiate(*tmpl);
        tw::ParticleSystem* root = instance->GetComponent<tw::ParticleSystem>();
        ASSERT_NE(root, nullptr) << "the root carries the system whose stop is reported";
        std::vector<tw::ParticleSystem*> all;
        instance->GetComponentsInChildren(all, true);
        for (tw::ParticleSystem* ps : all) {
            // Cheap on a phone: a handful of particles per system.
            EXPECT_LE(ps->settings().maxParticles, 24);
            EXPECT_EQ(ps->settings().looping, unit->Type() == EffectType::Loop);
            // A one-shot goes back to its pool when the root stops, so nothing below it
            // may outlive the root.
            if (unit->Type() == EffectType::Once && ps != root) {
                // The worst case on both sides is compared: the longest life below against the
                // shortest life of the root. With a root of 0.5 to 0.8 s, a child of up to 0.5 s
                // passes and one of up to 0.6 s fails.
                EXPECT_LE(ps->settings().lifetimeMax, root->settings().lifetimeMin);
            }
        }
        if (!unit->Sound().empty()) {
            EXPECT_TRUE(tw::Assets::Exists(unit->Sound())) << unit->Sound().path;
        }
        tw::GameObject::Destroy(instance);
    }
}

TEST_F(EffectContentTest, EveryOneShotEffectComesBackToItsPool) {
    tw::World::Get().CreateObject("PoolManager")->AddComponent<Orvel::Util::PoolManager>();
    // One frame lets the pool manager start before the first effect asks it for an instance.
    tw::World::Get().Frame(1.f / 60.f);
    for (auto [field, unit] : effects) {
        SCOPED_TRACE(field);
        // A new capture per effect ties a logged error to the effect named in the trace.
        tw::LogCapture log;
        EffectUnit* played = EffectHelper::PlayVFX(*unit, {0.f, 0.f, 0.f});
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
        // At most 300 frames of 1/60 s, which is 5 s. A one-shot leaves the loop as soon as it is
        // back, while a looping effect has to last through all of them.
        for (int i = 0; i < 60 * 5 && played->inUse(); ++i) tw::World::Get().Frame(1.f / 60.f);
        if (unit->Type() == EffectType::Once) {
            EXPECT_FALSE(played->inUse()) << "still out after 5 s";
        } else {
            EXPECT_TRUE(played->inUse());
            // Stopping by hand is what ends a looping effect, and it takes effect at once, without
            // another frame.
            played->StopLoopEffect();
            EXPECT_FALSE(played->inUse());
        }
    }
}

}  // namespace
