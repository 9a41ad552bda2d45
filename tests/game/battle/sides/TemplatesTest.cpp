// The troop and boat templates the configuration names: each builds the object the
// battle code expects.
#include "battle/Boat.h"
#include "util/GeoUtil.h"
#include "config/ConfigRef.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/ModelRenderer.h"
#include "flow/ColliderHelper.h"
#include "troops/Attacker.h"
#include "troops/DefenderCommander.h"
#include "util/Poolable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// CheckTroop compares these with the layer of the "Hit" child, not with that of the root.
constexpr int kDefenderLayer = 8;
constexpr int kAttackerLayer = 9;

class TemplatesTest : public ::testing::Test {
protected:
    // Load errors are reported one by one without stopping; a missing configuration is fatal, and
    // gtest then skips the test body.
    void SetUp() override {
        tw::World::Get().Clear();
        std::vector<tw::SerialError> errors;
        config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_TRUE(config);
    }
    // Objects go before assets, so nothing in the world outlasts the template it was built from.
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Assets::ReleaseAll();
    }

    // Returns null when the template can't be loaded, with the failure already recorded, so
    // callers must check. Templates must be poolable unless their path contains "boats/".
    tw::GameObject* Build(const tw::AssetRef& ref) {
        std::shared_ptr<tw::ObjectTemplate> tmpl = tw::Assets::LoadTemplate(ref);
        EXPECT_TRUE(tmpl) << ref.path;
        if (!tmpl) return nullptr;
        EXPECT_TRUE(Orvel::Util::Poolable::TemplateIsPoolable(*tmpl) ||
                    ref.path.find("boats/") != std::string::npos)
            << ref.path;
        return tw::Instantiate(*tmpl);
    }

    // The troop component of type T on the root, hit by its "Hit" capsule on the layer.
    template <typename T>
    T* CheckTroop(const tw::AssetRef& ref, int layer) {
        SCOPED_TRACE(ref.path);
        tw::GameObject* go = Build(ref);
        if (!go) return nullptr;
        T* troop = go->GetComponent<T>();
        EXPECT_NE(troop, nullptr);
        EXPECT_NE(go->GetComponent<Orvel::Util::Poolable>(), nullptr);
        EXPECT_NE(go->GetComponent<tw::ModelRenderer>(), nullptr);
        EXPECT_NE(go->GetComponent<tw::NavMeshAgent>(), nullptr);
        tw::Transform* hit = go->transform().Find("Hit");
        EXPECT_NE(hit, nullptr);
        // Without the "Hit" child the capsule checks can't run, but the troop found, or null,
        // still goes back to the caller.
        if (!hit || !troop) return troop;
        auto* capsule = hit->gameObject().GetComponent<tw::CapsuleCollider>();
        EXPECT_NE(capsule, nullptr);
        // The link must hold both ways: the troop names this capsule as its collider, and the
        // search from the capsule up through its parents arrives at the same troop.
        EXPECT_EQ(troop->collider(), capsule);
        EXPECT_EQ(hit->gameObject().layer(), layer);
        EXPECT_EQ(ColliderHelper::GetOnParent<Troop>(capsule), troop);
        if (capsule) {
            EXPECT_NEAR(capsule->radius(), 0.4f, 0.05f);
            // Sight rays aim 2 units above the feet: that point must be inside the volume.
            const float top = capsule->center().y + capsule->height() / 2.f;
            const float bottom = capsule->center().y - capsule->height() / 2.f;
            // The root's scale stretches the capsule: centre 1 and height 2 give a top of 2, which
            // fails at scale 1 but passes at 1.1 (2.2). The extra 0.05 keeps the aim point clear
            // of the very edge.
            EXPECT_GT(top * go->transform().localScale().y, 2.05f);
            EXPECT_NEAR(bottom, 0.f, 0.05f);
        }
        return troop;
    }

    std::shared_ptr<GameConfig> config;
};

}  // namespace

TEST_F(TemplatesTest, EveryCommanderTemplateIsALargerDefenderCommander) {
    const TroopsAssetConfig& assets = *config->TroopsAsset();
    // A fixed count keeps an empty or shortened list from passing simply because the loop has
    // little to check.
    ASSERT_EQ(assets.commandersAR().size(), 16u);
    for (const tw::AssetRef& ref : assets.commandersAR()) {
        DefenderCommander* commander = CheckTroop<DefenderCommander>(ref, kDefenderLayer);
        // CheckTroop may return null after recording its failure, so the scale is read only from a
        // commander that exists.
        if (commander) {
            EXPECT_GT(commander->transform().lossyScale().y, 1.f) << ref.path;
        }
    }
}

TEST_F(TemplatesTest, EveryClassTemplateIsADefender) {
    const TroopsAssetConfig& assets = *config->TroopsAsset();
    // Militia is checked at level 1 only, the three other classes at levels 1 to 3, which makes
    // ten templates.
    std::vector<tw::AssetRef> refs = {assets.GetDefenderAR(DefenderID::Militia, 1)};
    for (DefenderID c : {DefenderID::Infantry, DefenderID::Archer, DefenderID::Pike})
        for (int level = 1; level <= 3; ++level) refs.push_back(assets.GetDefenderAR(c, level));
    for (const tw::AssetRef& ref : refs) {
        Defender* defender = CheckTroop<Defender>(ref, kDefenderLayer);
        // A search for Defender would accept a commander too, since DefenderCommander derives from
        // it; the cast rules that out. A null defender passes here, having failed in CheckTroop
        // already.
        EXPECT_EQ(dynamic_cast<DefenderCommander*>(defender), nullptr) << ref.path;
    }
}

TEST_F(TemplatesTest, EveryRaiderTemplateIsAnAttacker) {
    const TroopsAssetConfig& assets = *config->TroopsAsset();
    ASSERT_EQ(assets.attackersAR().size(), 7u);
    for (const tw::AssetRef& ref : assets.attackersAR()) CheckTroop<Attacker>(ref, kAttackerLayer);
}

TEST_F(TemplatesTest, EachBoatSeatsTheLargestCrewOfItsSize) {
    // Indexed like BoatARs(), so the configuration must list the boats from the smallest crew to
    // the largest.
    const int largestCrew[] = {2, 4, 8, 12};
    ASSERT_EQ(config->BoatARs().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const tw::AssetRef& ref = config->BoatARs()[i];
        SCOPED_TRACE(ref.path);
        tw::GameObject* go = Build(ref);
        ASSERT_NE(go, nullptr);
        Boat* boat = go->GetComponent<Boat>();
        ASSERT_NE(boat, nullptr);
        EXPECT_EQ(static_cast<int>(boat->seatCount()), largestCrew[i]);
        // Every seat is its own object on the boat.
        std::vector<tw::Transform*> seats;
        // The loop runs to the expected crew, not to seatCount(), so a boat with too few seats
        // stops at the null check.
        for (int s = 0; s < largestCrew[i]; ++s) {
            tw::Transform* seat = boat->GetSailorSeat(s);
            ASSERT_NE(seat, nullptr);
            EXPECT_TRUE(seat->IsChildOf(go->transform()));
            // Two seat numbers leading to the same transform would put two sailors in one place.
            EXPECT_EQ(std::count(seats.begin(), seats.end(), seat), 0);
            seats.push_back(seat);
        }
        // The outline surrounds every seat and lies behind the prow; the prow is ahead.
        const std::vector<glm::vec3> outline = boat->BorderPolygon();
        // Fewer than three corners enclose no area, so the seat checks below would mean nothing.
        ASSERT_GE(outline.size(), 3u);
        for (tw::Transform* seat : seats)
            EXPECT_TRUE(Orvel::Util::GeoUtil::IsPointInPolygon(seat->position(), outline));
        EXPECT_GT(boat->prowPosition().z, seats.front()->position().z);
        EXPECT_NE(boat->boatVFX(), nullptr);
        // The shared ram values, not the defaults of a missing file.
        EXPECT_NE(&boat->config(), BoatConfig::Defaults().get());
    }
}
