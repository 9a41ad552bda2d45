// One battle frame of whole troops on the physics test island: each with its agent,
// body, animator (the shipped rig and clips) and a brain whose idle state scans the
// other side with the real scans and physics rays on its throttled frames and walks at
// what it finds. Half defenders, half attackers, melee and ranged mixed. The measured
// frame is the whole engine frame: agents, physics, animation and the troops' updates.
// The second argument says whether the two troop lists carry a grid index, as a side's
// list does (1), or are walked whole by every scan (0).
#include "config/Classify.h"
#include "config/TroopStatConfig.h"
#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ModelRenderer.h"
#include "tests/engine/physics/TestIsland.h"
#include "troops/Troop.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/Brain.h"
#include "troops/fsm/DefenderTargetScan.h"
#include "troops/fsm/PhysicsScanRays.h"
#include "troops/fsm/State.h"
#include "troops/fsm/TroopGrid.h"
#include "util/FrequencyAgent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

using namespace Battle::TroopFSM;
namespace ti = tw::testisland;

namespace {

constexpr float kFrame = 1.f / 60.f;

class BenchTroop : public Troop {
public:
    std::string KindName() const override { return "Bench"; }
};

struct Field {
    std::vector<Troop*> defenders, attackers;
};

// Looks for an enemy on heavy frames and walks at it.
class ScanIdle : public State {
public:
    ScanIdle(const Field& field, bool defender, ScanType scan)
        : _field(field), _defender(defender), _scan(scan) {}

protected:
    void OnSetup() override {
        _eState = EState::Idle;
        _subStateToAnims = {AnimGroup::Idle};
        _defenderSubStateToMoveMethods = {MoveMethod::Agent};
        _attackerSubStateToMoveMethods = {{MoveMethod::Agent, MoveMethod::Agent}};
    }
    void OnUpdate(bool heavy) override {
        if (!heavy) return;
        const auto& enemies = _defender ? _field.attackers : _field.defenders;
        DefenderScanView<Troop> view;
        view.opponents = std::span<Troop* const>(enemies);
        view.position = _troop->Position();
        view.hittable = _troop->ColliderHittable();
        view.leftHand = view.hittable;
        const int enemyMask = 1 << (_defender ? ti::kAttacker : ti::kDefender);
        view.enemyMapMask = enemyMask | (1 << ti::kMap);
        view.mapMask = 1 << ti::kMap;
        view.scanType = _scan;
        PhysicsScanRays rays;
        DefenderTargetScan<Troop, PhysicsScanRays> scan(rays);
        Troop* target = scan.ScanTarget(view, 12.f, glm::vec3(0.f), false);
        if (target && !_troop->agentHandler()->isMoving())
            RequestMoveAgent(target->Position(), 1.5f);
    }

private:
    const Field& _field;
    bool _defender;
    ScanType _scan;
};

class BenchBrain : public Brain {
public:
    BenchBrain(const Field& field, bool defender, ScanType scan)
        : Brain(BrainKind::Defender), _field(field), _defender(defender), _scan(scan) {}

protected:
    void OnSetup() override { AddState<ScanIdle>(_field, _defender, _scan); }

private:
    const Field& _field;
    bool _defender;
    ScanType _scan;
};

class TroopFrame {
public:
    TroopFrame(int count, bool indexed) {
        if (indexed) {
            indexes_.push_back(std::make_unique<TroopIndex<Troop>>(field_.defenders));
            indexes_.push_back(std::make_unique<TroopIndex<Troop>>(field_.attackers));
        }
        tw::World& w = tw::World::Get();
        w.Clear();
        tw::Time::Reset();
        tw::Random::Seed(5);
        tw::Physics::ResetLayers();
        tw::Assets::SetRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
        ti::Build();
        std::string error;
        tw::NavMesh::SetCurrent(tw::NavMeshData::Build(tw::NavMeshGeometry::FromScene(),
                                                       tw::NavMeshBuildSettings{}, &error));
        w.CreateObject("Frequency")->AddComponent<Orvel::Util::FrequencyUpdate>();
        anims_ = TroopAnimConfig::Load(tw::AssetRef("anim/defender-militia.anim.json"));
        stats_.resize(2);
        for (int side = 0; side < 2; ++side) {
            stats_[side].SetClassify(Classify(side ? SideID::Attack : SideID::Defense,
                                              side ? EnumNone<DefenderID>() : DefenderID::Militia,
                                              EnumNone<CommanderID>(),
                                              side ? AttackerID::Militia : EnumNone<AttackerID>()));
            stats_[side].move().SetSpeeds({4.f, 4.5f}, {3.f, 3.5f}, {5.f, 5.5f});
        }
        // Two armies facing each other across the low terrace and the mid terrace.
        for (int i = 0; i < count; ++i) {
            const bool defender = i % 2 == 0;
            const int k = i / 2;
            const int perRow = 20;
            const float x = defender ? -28.f + 1.2f * (k / perRow) : 13.f - 1.2f * (k / perRow);
            const float y = defender ? ti::kLowY : ti::kMidY;
            const float z = -18.f + 1.8f * (k % perRow);
            Spawn({x, y, z}, defender, (k % 4 == 0) ? ScanType::Range : ScanType::Melee);
        }
        // Settle: agents placed, the first scans and walks begun.
        for (int i = 0; i < 32; ++i) w.Frame(kFrame);
    }
    ~TroopFrame() {
        tw::World::Get().Clear();
        tw::NavMesh::ReleaseCurrent();
        TroopAnimConfig::ReleaseAll();
        tw::Assets::ReleaseAll();
    }

    void Frame() { tw::World::Get().Frame(kFrame); }
    // Only the troops' own per-frame work (handlers, brains, scans), the engine's parts
    // (agents, physics, animation) left out; the throttle still moves on each frame.
    // The engine's frame count stands still here, so the grids are marked for the
    // rebuild that each new frame brings.
    void TroopUpdates() {
        Orvel::Util::FrequencyUpdate::Ins()->Refresh(++_frame);
        for (auto& index : indexes_) index->MarkChanged();
        for (Troop* t : field_.defenders) t->Update();
        for (Troop* t : field_.attackers) t->Update();
    }

private:
    void Spawn(glm::vec3 at, bool defender, ScanType scan) {
        tw::World& w = tw::World::Get();
        tw::GameObject* go = w.CreateObject(defender ? "Defender" : "Attacker");
        go->transform().SetPosition(at);
        auto* agent = go->AddComponent<tw::NavMeshAgent>();
        agent->SetStoppingDistance(0.25f);
        auto* body = go->AddComponent<tw::CapsuleCollider>();
        body->SetCenter({0.f, 0.9f, 0.f});
        auto* rb = go->AddComponent<tw::Rigidbody>();
        rb->SetKinematic(true);
        rb->SetFreezeRotation(true);
        go->AddComponent<tw::ModelRenderer>()->SetModel(tw::AssetRef("models/troop.model.json"));
        go->AddComponent<tw::Animator>()->LoadController(
            tw::AssetRef("anim/troop/troop.controller.json"));
        go->AddComponent<TroopAnimator>();
        tw::GameObject* hit = w.CreateObject("Hit", &go->transform());
        hit->SetLayer(defender ? ti::kDefender : ti::kAttacker);
        hit->AddComponent<tw::CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        auto* troop = go->AddComponent<BenchTroop>();
        troop->Setup(nullptr, &stats_[defender ? 0 : 1], anims_,
                     std::make_unique<BenchBrain>(field_, defender, scan));
        troop->brain()->TransitionTo(EState::Idle);
        (defender ? field_.defenders : field_.attackers).push_back(troop);
    }

    Field field_;
    std::vector<std::unique_ptr<TroopIndex<Troop>>> indexes_;
    long long _frame = 1000;
    std::vector<TroopStatConfig> stats_;
    std::shared_ptr<const TroopAnimConfig> anims_;
};

void BM_TroopFrame(benchmark::State& state) {
    TroopFrame frame(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) frame.Frame();
    state.counters["troops"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TroopFrame)
    ->ArgsProduct({{250, 500}, {0, 1}})
    ->ArgNames({"troops", "indexed"})
    ->Unit(benchmark::kMillisecond);

void BM_TroopUpdates(benchmark::State& state) {
    TroopFrame frame(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) frame.TroopUpdates();
    state.counters["troops"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TroopUpdates)
    ->ArgsProduct({{250, 500}, {0, 1}})
    ->ArgNames({"troops", "indexed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

TW_COMPONENT(BenchTroop)
