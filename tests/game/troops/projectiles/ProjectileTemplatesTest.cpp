// The shipped projectile templates: every one the game configuration names loads
// through the asset loader, pools, and carries its kind with the tunables it ships with.
#include "ProjectileFixture.h"

#include "config/GameConfig.h"
#include "engine/core/Assets.h"
#include "flow/AssetLoader.h"
#include "troops/projectiles/Arrow.h"
#include "troops/projectiles/Axe.h"
#include "troops/projectiles/Bomb.h"
#include "troops/projectiles/Mine.h"
#include "troops/projectiles/ProjectileTemplates.h"
#include "troops/projectiles/Spear.h"
#include "troops/projectiles/Torch.h"

// Covers the path a projectile takes in play: load the templates, pull a pooled instance, read its
// components, release.
TEST_F(ProjectileFixture, EveryConfiguredProjectileTemplateLoadsAndPools) {
    std::vector<tw::SerialError> errors;
    auto config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors);
    ASSERT_TRUE(config);
    AssetLoader loader;
    loader.Setup();
    auto load = ProjectileTemplates::LoadAll(loader, *config);
    // Loading finishes over later frames, so the test keeps running until it completes, up to the
    // limit of 5. GetInstantAsset below depends on this wait.
    ASSERT_TRUE(RunUntil([&] { return load.IsCompleted(); }, 5.f));
    const auto refs = ProjectileTemplates::Refs(*config);
    ASSERT_EQ(refs.size(), 6u);

    // Takes one instance from the pool for a reference. A bad template records a failure with its
    // path instead of stopping, so one run reports them all; the assertion on the six pointers
    // then stops the test before a null is used.
    auto take = [&](const tw::AssetRef& ref) -> tw::GameObject* {
        auto tmpl = loader.GetInstantAsset(ref);
        EXPECT_TRUE(tmpl) << ref.path;
        if (!tmpl) return nullptr;
        EXPECT_TRUE(Orvel::Util::Poolable::TemplateIsPoolable(*tmpl)) << ref.path;
        return Orvel::Util::Poolable::TryGetPoolable(tmpl);
    };
    tw::GameObject* arrow = take(config->ArrowPrefab());
    tw::GameObject* torch = take(config->TorchPrefab());
    tw::GameObject* axe = take(config->AxePrefab());
    tw::GameObject* spear = take(config->SpearPrefab());
    tw::GameObject* bomb = take(config->BombPrefab());
    tw::GameObject* mine = take(config->MinePrefab());
    ASSERT_TRUE(arrow && torch && axe && spear && bomb && mine);
    EXPECT_TRUE(arrow->GetComponent<Arrow>());
    EXPECT_TRUE(torch->GetComponent<Torch>());
    EXPECT_TRUE(axe->GetComponent<Axe>());
    EXPECT_TRUE(spear->GetComponent<Spear>());
    // Bomb and mine also pin a shipped number: retuning the explosive range in either template
    // means changing the 5 here.
    EXPECT_EQ(bomb->GetComponent<Bomb>()->explosiveRange(), 5.f);
    EXPECT_EQ(mine->GetComponent<Mine>()->explosiveRange(), 5.f);
    // Flight is computed: bodies only report contacts, through trigger volumes.
    for (tw::GameObject* go : {arrow, torch, axe, spear, bomb, mine}) {
        auto* body = go->GetComponent<tw::Rigidbody>();
        ASSERT_TRUE(body) << go->name();
        EXPECT_TRUE(body->isKinematic()) << go->name();
        ASSERT_TRUE(go->GetComponent<tw::Collider>()) << go->name();
        EXPECT_TRUE(go->GetComponent<tw::Collider>()->isTrigger()) << go->name();
    }
    ProjectileTemplates::ReleaseAll(loader, *config);
    // After the release an instant lookup must come back empty; the bomb stands in for the six.
    EXPECT_FALSE(loader.GetInstantAsset(config->BombPrefab()));
}
