// A fresh world with the game's physics layers, a pool manager, flat ground on the map
// layer at height 0, and two sides whose troops are real Troop objects (no brain): enough
// for projectiles and mines to fly, touch, hurt and go back to their pools.
#pragma once

#include "battle/sides/DefenseTeam.h"
#include "battle/sides/Side.h"
#include "battle/sides/Team.h"
#include "config/AttackConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "flow/BattleTrace.h"
#include "flow/LayerHelper.h"
#include "troops/DefenderCommander.h"
#include "troops/Troop.h"
#include "util/PoolHelper.h"
#include "util/PoolManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Its empty OnAllTeamDie and ClearBattle keep a test running after the last troop of a side falls;
// no battle logic answers from here.
class TestSide : public Side {
public:
    // Only the id is known at construction. The opponent comes later through SetOpponent, because
    // both sides must exist before they can point at each other.
    explicit TestSide(SideID id) { PrepareBattle(nullptr, nullptr, id); }
    void SetOpponent(Side* other) { opponentSide = other; }
    // The co_return makes this a coroutine, so awaiting it gives a task that ends without doing
    // any work.
    tw::Task<> ClearBattle() override { co_return; }
    void OnAllTeamDie() override {}
};

// A plain soldier: its hit capsule on a child, on its side's layer.
class TestTroop : public Troop {
public:
    // The leading :: picks the global Team class, whatever the name Team may mean inside Troop.
    void SetupWith(::Team* team, const TroopStatConfig* stat) {
        Setup(team, stat, nullptr, nullptr);
    }
    std::string KindName() const override { return "TestTroop"; }
};

// MakeBody adds it as a component without arguments, so team and stats arrive afterwards through
// SetupWith.
class TestCommander : public DefenderCommander {
public:
    void SetupWith(DefenseTeam* team, const TroopStatConfig* stat) {
        SetupDefender(team, DefenderID::Commander, stat);
    }
};

// Troops and projectiles get the addresses of the teams, stat and attack held here, so those
// members must outlive the world's objects. They do, because TearDown clears the world before the
// members are destroyed.
class ProjectileFixture : public ::testing::Test {
protected:
    // RunSeconds and RunUntil turn seconds into frames with their own 60, so a change of this step
    // must be made there too.
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr float kHealth = 100.f;

    // World, scheduler, tweens, time and physics layers are shared by the whole process, so they
    // are reset before anything is built on them.
    void SetUp() override {
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        tw::TweenManager::KillAll();
        tw::Time::Reset();
        // The reset has to come before LayerHelper::Setup, or it would wipe the layers just set
        // up.
        tw::Physics::ResetLayers();
        LayerHelper::Setup();
        // A fixed seed makes random draws repeat from run to run.
        tw::Random::Seed(1234);
        BattleTrace::Capture();
        scene = tw::World::Get().CreateScene("ProjectileTest");
        tw::World::Get().SetActiveScene(scene);
        pools = tw::World::Get().CreateObject("Pools")->AddComponent<Orvel::Util::PoolManager>();
        RunFrames(1);  // the manager starts by clearing every pool

        attackSide = std::make_unique<TestSide>(SideID::Attack);
        defenseSide = std::make_unique<TestSide>(SideID::Defense);
        attackSide->SetOpponent(defenseSide.get());
        defenseSide->SetOpponent(attackSide.get());
        attackTeam.Setup(attackSide.get());
        // The qualified call runs Team's own Setup and bypasses anything DefenseTeam may declare
        // under that name.
        defenseTeam.Team::Setup(defenseSide.get());
        stat.SetCore(kHealth, 1.f, 0.f, 0.f);
        // One hit takes 10 of 100 health, so a troop survives several hits and a second, unwanted
        // hit shows as 80 instead of 90. These whole numbers are exact in float, which lets tests
        // compare with EXPECT_EQ.
        attack.SetDamage(10.f);
        attack.SetProjectileSpeed(12.f);
    }
    void TearDown() override {
        BattleTrace::Close();
        tw::TweenManager::KillAll();
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        tw::Time::Reset();
        tw::Physics::ResetLayers();
    }

    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) tw::World::Get().Frame(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30.5, cut to 30. Without it, a product
    // just below a whole number would lose a frame.
    static void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }
    // Frames until the condition holds, at most `seconds`; true when it did.
    static bool RunUntil(const std::function<bool()>& done, float seconds = 10.f) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // With 0.5 s there are at most 30 frames and 31 tests, which matters when the condition
        // itself moves things.
        for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
            if (done()) return true;
            tw::World::Get().Frame(kFrame);
        }
        // Catches a condition that the last frame made true.
        return done();
    }

    void MakeGround() {
        tw::GameObject* ground = tw::World::Get().CreateObject("Ground");
        ground->SetLayer(LayerHelper::mapLayer);
        // The box is 1 high and centred at -0.5, which puts its top at height 0.
        ground->transform().SetPosition({0.f, -0.5f, 0.f});
        ground->AddComponent<tw::BoxCollider>()->SetSize({300.f, 1.f, 300.f});
    }

    // A box on the map layer (a wall, a rock).
    tw::GameObject* MakeWall(glm::vec3 center, glm::vec3 size) {
        tw::GameObject* wall = tw::World::Get().CreateObject("Wall");
        wall->SetLayer(LayerHelper::mapLayer);
        // The position is the box's centre: a wall 3 high stands on the ground at y = 1.5.
        wall->transform().SetPosition(center);
        wall->AddComponent<tw::BoxCollider>()->SetSize(size);
        return wall;
    }

    template <typename T>
    T* MakeBody(const std::string& name, glm::vec3 position, int layer) {
        tw::GameObject* go = tw::World::Get().CreateObject(name);
        // As in the shipped troops: the body on Default, the hit volume on the side's layer
        // (the troop keeps the two apart, so nothing on Default can hit it).
        go->SetLayer(0);
        go->transform().SetPosition(position);
        go->AddComponent<tw::NavMeshAgent>();
        auto* body = go->AddComponent<tw::Rigidbody>();
        // Kinematic, so gravity and contacts do not move the troop and it stays where the test
        // puts it.
        body->SetKinematic(true);
        T* troop = go->AddComponent<T>();
        // As a child, the hit volume follows the troop when a test moves it.
        tw::GameObject* hit = tw::World::Get().CreateObject("Hit", &go->transform());
        hit->SetLayer(layer);
        auto* capsule = hit->AddComponent<tw::CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
        // Half of the height 1.8, so the capsule reaches from the troop's feet at 0 up to 1.8.
        capsule->SetCenter({0.f, 0.9f, 0.f});
        tw::GameObject* look = tw::World::Get().CreateObject("Look", &go->transform());
        look->AddComponent<tw::MeshRenderer>();
        return troop;
    }

    TestTroop* MakeAttacker(glm::vec3 position) {
        auto* t = MakeBody<TestTroop>("Raider", position, LayerHelper::attackerLayer);
        // Setup runs only after MakeBody has added the hit and look children, so the troop is
        // complete by then.
        t->SetupWith(&attackTeam, &stat);
        return t;
    }
    TestTroop* MakeDefender(glm::vec3 position) {
        auto* t = MakeBody<TestTroop>("Guard", position, LayerHelper::defenderLayer);
        t->SetupWith(&defenseTeam, &stat);
        return t;
    }
    TestCommander* MakeCommander(glm::vec3 position) {
        auto* c = MakeBody<TestCommander>("Commander", position, LayerHelper::defenderLayer);
        c->SetupWith(&defenseTeam, &stat);
        return c;
    }

    // An instance of a shipped template, taken from its pool.
    template <typename T>
    T* Take(const std::string& templatePath) {
        auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef{templatePath});
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A failure
        // is recorded and null returned, so callers assert the result before using it.
        EXPECT_TRUE(tmpl) << templatePath;
        if (!tmpl) return nullptr;
        tw::GameObject* go = Orvel::Util::Poolable::TryGetPoolable(tmpl);
        T* item = go ? go->GetComponent<T>() : nullptr;
        EXPECT_TRUE(item) << templatePath;
        return item;
    }

    // Parked in its pool: inactive under the pool manager.
    bool Pooled(const tw::Component* c) const {
        // Both conditions count: an object that is merely inactive, or parked under another
        // parent, is not pooled.
        return !c->gameObject().activeSelf() && c->transform().parent() == &pools->transform();
    }

    static std::vector<nlohmann::json> Events(const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (const std::string& line : BattleTrace::Lines()) {
            auto j = nlohmann::json::parse(line);
            // A line without "ev" reads as an empty string and is skipped. Matches keep the order
            // of the trace.
            if (j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }

    static constexpr const char* kArrow = "templates/projectiles/arrow.template.json";
    static constexpr const char* kAxe = "templates/projectiles/axe.template.json";
    static constexpr const char* kSpear = "templates/projectiles/spear.template.json";
    static constexpr const char* kTorch = "templates/projectiles/torch.template.json";
    static constexpr const char* kBomb = "templates/projectiles/bomb.template.json";
    static constexpr const char* kMine = "templates/projectiles/mine.template.json";

    tw::Scene* scene = nullptr;
    Orvel::Util::PoolManager* pools = nullptr;
    std::unique_ptr<TestSide> attackSide;
    std::unique_ptr<TestSide> defenseSide;
    // Declared after the sides, so the teams are destroyed before the sides they were set up with.
    Team attackTeam;
    DefenseTeam defenseTeam;
    TroopStatConfig stat;
    AttackConfig attack;
};
