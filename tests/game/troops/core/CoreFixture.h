// A troop as the game builds it (from a pooled template, with the shipped model,
// controller and clips), run by a small brain on the physics test island, whose nav
// mesh is built with the engine's default settings like a battle's.
#pragma once

#include "config/AttackConfig.h"
#include "config/Classify.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "tests/engine/physics/TestIsland.h"
#include "troops/Troop.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/Brain.h"
#include "troops/fsm/State.h"
#include "util/FrequencyAgent.h"
#include "util/PoolHelper.h"
#include "util/PoolManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

using namespace Battle::TroopFSM;
namespace ti = tw::testisland;

// Puts a troop under a small four-state brain and lets a test step game time by hand, a sixtieth
// of a second per frame. The suite builds the nav mesh once; before each test the island is
// rebuilt and the pool manager, template and clips are loaded, and Spawn depends on these. Spawn
// takes a pooled object, places it and hands it a new CoreBrain, whose states subscribe to the
// animator's events. An attack effect sends the brain to its Passive state, and the end of the
// push sends it on according to the type of that effect.
constexpr float kFrame = 1.f / 60.f;

class CoreTestTroop : public Troop {
public:
    std::string KindName() const override { return "Test"; }
};

// The values index both tables of the Passive state in CoreBrain::OnSetup, so a new order here
// needs the same order there. kStun is 1, for example, and picks AnimGroup::Stun with
// MoveMethod::Agent.
enum PassiveSub { kPushBack = 0, kStun = 1, kFlyBack = 2, kGetUp = 3 };

// One state with its tables; it counts the attack-middle events it hears while current.
class CoreState : public State {
public:
    CoreState(EState e, std::vector<AnimGroup> anims, std::vector<MoveMethod> methods)
        : _e(e), _anims(std::move(anims)), _methods(std::move(methods)) {}

    int attackMids = 0;
    int enters = 0;
    // Stays at -1 until a float is injected; a later entry without one leaves the last value in
    // place.
    float injectedStun = -1.f;
    Troop* target = nullptr;

    using State::Guard;

protected:
    // Attackers get each method as a pair of equal halves, so the state moves alike whichever
    // table or half is read. The handlers come last because they need an animator, while the
    // tables do not.
    void OnSetup() override {
        _eState = _e;
        _subStateToAnims = _anims;
        _defenderSubStateToMoveMethods = _methods;
        for (MoveMethod m : _methods) _attackerSubStateToMoveMethods.push_back({m, m});
        TroopAnimator* anim = _troop->Animator();
        if (!anim) return;
        // Every CoreState adds this handler, and WhileCurrent holds the event back from states
        // that are not current. Idle counts events too, but only Attack turns one into a hit.
        anim->attackMid.Add(this, "mid", WhileCurrent([this] {
                                ++attackMids;
                                if (_eState == EState::Attack)
                                    _troop->RequestPerformAttack(*_troopKey, target);
                            }));
        if (_eState == EState::Die)
            anim->dieEnd.Add(this, "end",
                             WhileCurrent([this] { _troop->OnDieAnimEnd(*_troopKey); }));
    }
    void OnApplyInjectData(const InjectPtr& data) override {
        if (float* stun = InjectedAs<float>(data)) injectedStun = *stun;
    }
    void OnEnter() override { ++enters; }

private:
    EState _e;
    std::vector<AnimGroup> _anims;
    std::vector<MoveMethod> _methods;
};

// Idle walks with the agent; Passive is the knock-back state with its four sub-states;
// Die lies still. Effects are handled as the battle brains do.
class CoreBrain : public Brain {
public:
    CoreBrain() : Brain(BrainKind::Defender) {}

    CoreState* idle = nullptr;
    CoreState* attack = nullptr;
    CoreState* passive = nullptr;
    CoreState* die = nullptr;
    // Not owned. OnRigidbodyStop reads it many frames after the hit, so a test must keep the
    // effect alive until the push has ended.
    const AttackEffectUnit* lastEffect = nullptr;
    int rigidbodyStops = 0;
    int startDies = 0;
    bool boat = false;

    bool onBoat() const override { return boat; }

    // PushBackStun also starts as kPushBack: the stun itself follows when the body has come to
    // rest.
    void OnTakeAttackEffect(const AttackEffectUnit* effect) override {
        lastEffect = effect;
        TransitionTo(EState::Passive, effect->type() == AttackEffectType::FlyBack ? kFlyBack
                                                                                  : kPushBack);
    }
    // Reached when a push ends with the troop alive and on the mesh. With no effect recorded it
    // acts as after a plain push and returns to Idle.
    void OnRigidbodyStop() override {
        ++rigidbodyStops;
        switch (lastEffect ? lastEffect->type() : AttackEffectType::PushBack) {
            case AttackEffectType::FlyBack:
                TransitionTo(EState::Passive, kGetUp);
                break;
            case AttackEffectType::PushBackStun:
                // Resistance shortens the stun as it weakens the push: 2 s at a resistance of 0.25
                // becomes 2 * 0.75 = 1.5 s.
                TransitionTo(EState::Passive, kStun, false,
                             MakeInject(lastEffect->stunDuration() *
                                        (1.f - stat()->AttackEffectResistant())));
                break;
            default:
                TransitionTo(EState::Idle);
        }
    }
    void OnStartDie() override {
        ++startDies;
        TransitionTo(EState::Die);
    }

protected:
    void OnSetup() override {
        idle = AddState<CoreState>(EState::Idle, std::vector{AnimGroup::Idle},
                                   std::vector{MoveMethod::Agent});
        attack = AddState<CoreState>(EState::Attack, std::vector{AnimGroup::Attack},
                                     std::vector{MoveMethod::Agent});
        // Entries follow the order of PassiveSub. The two shoves belong to the body, while stun
        // and getting up are back on the agent, which needs the troop to have landed on the mesh.
        passive = AddState<CoreState>(
            EState::Passive,
            std::vector{AnimGroup::PushBack, AnimGroup::Stun, AnimGroup::Fly, AnimGroup::GetUp},
            std::vector{MoveMethod::Rigidbody, MoveMethod::Agent, MoveMethod::Rigidbody,
                        MoveMethod::Agent});
        die = AddState<CoreState>(EState::Die, std::vector{AnimGroup::DieStand},
                                  std::vector{MoveMethod::Manual});
    }
};

class TroopCoreTest : public ::testing::Test {
protected:
    // Clearing first keeps objects left by other suites out of the geometry the mesh is built
    // from. The mesh outlives the second Clear, so SetUp rebuilds just the island.
    static void SetUpTestSuite() {
        tw::World::Get().Clear();
        tw::Physics::ResetLayers();
        ti::Build();
        std::string error;
        // The settings a battle builds its mesh with.
        auto mesh =
            tw::NavMeshData::Build(tw::NavMeshGeometry::FromScene(), tw::NavMeshBuildSettings{}, &error);
        ASSERT_TRUE(mesh) << error;
        tw::NavMesh::SetCurrent(std::move(mesh));
        tw::World::Get().Clear();
    }
    static void TearDownTestSuite() { tw::NavMesh::ReleaseCurrent(); }

    void SetUp() override {
        tw::World::Get().Clear();
        tw::Time::Reset();
        // Troops draw their gait and attack at random; a fixed seed makes a failing run repeat.
        tw::Random::Seed(99);
        tw::Physics::ResetLayers();
        savedRoots_ = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR, TW_CONTENT_DIR, TW_GENERATED_DIR});
        ti::Build();
        tw::World::Get().CreateObject("Frequency")->AddComponent<Orvel::Util::FrequencyUpdate>();
        pools_ = tw::World::Get().CreateObject("Pools")->AddComponent<Orvel::Util::PoolManager>();
        Frame();
        template_ = tw::Assets::LoadTemplate(tw::AssetRef("templates/core-troop.template.json"));
        ASSERT_TRUE(template_);
        anims_ = TroopAnimConfig::Load(tw::AssetRef("anim/defender-militia.anim.json"));
        ASSERT_TRUE(anims_);
        stat_.SetClassify(Classify(SideID::Defense, DefenderID::Militia, EnumNone<CommanderID>(),
                                   EnumNone<AttackerID>()));
        // Health is 50, defence 3 and resistance 0, so a hit of 10 costs 7.
        stat_.SetCore(50.f, 1.f, 3.f, 0.f);
        stat_.move().SetSpeeds({4.f, 4.f}, {3.f, 3.f}, {5.f, 5.f});
    }
    // Tweens go first, since their callbacks refer to locals of the finished test.
    void TearDown() override {
        tw::TweenManager::KillAll();
        tw::World::Get().Clear();
        tw::Assets::ReleaseAll();
        TroopAnimConfig::ReleaseAll();
        tw::Assets::SetRoots(savedRoots_);
        tw::Time::Reset();
    }

    static void Frame() { tw::World::Get().Frame(kFrame); }
    // Rounds to the nearest frame, so a quotient a hair under 12 for 0.2 s still runs 12 frames.
    static void RunSeconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) Frame();
    }
    // Frames until the condition holds, at most `seconds` of them.
    static bool RunUntil(const std::function<bool()>& done, float seconds = 15.f) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame); i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        // The last frame may have met the condition, so it is tested once more.
        return done();
    }

    // A troop from the pool, set up at `at` with a fresh brain and, unless asked
    // otherwise, idle (so walking with the agent).
    CoreTestTroop* Spawn(glm::vec3 at, const TroopStatConfig* stat = nullptr, bool enterIdle = true) {
        tw::GameObject* go = Orvel::Util::Poolable::TryGetPoolable(template_);
        auto* troop = go ? go->GetComponent<CoreTestTroop>() : nullptr;
        // ASSERT_NE cannot be used in a function that returns a value, hence the check and the
        // early return.
        EXPECT_NE(troop, nullptr);
        if (!troop) return nullptr;
        // Detached from the pool before it is placed, so that the position does not hang on a
        // parent.
        troop->transform().SetParent(nullptr);
        troop->transform().SetPosition(at);
        auto brain = std::make_unique<CoreBrain>();
        troop->Setup(nullptr, stat ? stat : &stat_, anims_, std::move(brain));
        if (enterIdle) Brain(troop)->TransitionTo(EState::Idle);
        return troop;
    }
    // Valid for troops made by Spawn, whose brain is a CoreBrain; the result is null once the
    // troop is back in the pool.
    static CoreBrain* Brain(Troop* troop) { return static_cast<CoreBrain*>(troop->brain()); }

    std::vector<std::filesystem::path> savedRoots_;
    Orvel::Util::PoolManager* pools_ = nullptr;
    std::shared_ptr<tw::ObjectTemplate> template_;
    std::shared_ptr<const TroopAnimConfig> anims_;
    TroopStatConfig stat_;
};

}  // namespace coretest
