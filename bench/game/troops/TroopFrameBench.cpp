// One battle frame of whole troops on the physics test island: each with its agent,
// body, animator (the shipped rig and clips) and a brain whose idle state scans the
// other side with the real scans and physics rays on its throttled frames and walks at
// what it finds. Half defenders, half attackers, melee and ranged mixed. The measured
// frame is the whole engine frame: agents, physics, animation and the troops' updates.
// The second argument says whether the two troop lists carry a grid index, as a side's
// list does (1), or are walked whole by every scan (0). The third is how many metres
// part the two front ranks: 27, out of the 12 m scans' reach, so every scan comes back
// empty; or 10, where the front ranks find each other and walk up.
//
// More troops get more ground, not tighter ground: the island is lengthened along z by
// copies of its 40 m strip (terraces, ramps, beach, box), and every strip holds the same
// two armies of 125 at the same spacing and the same distance apart. So 500 troops do
// the work of 250 twice over, which the counters show: scans per frame, targets they
// found, troops walking at the end and pairs of enemies within scan reach.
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

#include <algorithm>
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
    // Summed over the heavy updates of every frame run.
    long long scans = 0, found = 0;
};

constexpr float kScanRange = 12.f;
constexpr float kStripLength = 40.f;
// One strip's armies: each side seven ranks deep and twenty wide, 1.2 m between ranks.
constexpr int kPerRank = 20;
constexpr int kPerStripSide = 125;
constexpr int kRanks = (kPerStripSide + kPerRank - 1) / kPerRank;
constexpr float kRankStep = 1.2f;

// Looks for an enemy on heavy frames and walks at it.
class ScanIdle : public State {
public:
    ScanIdle(Field& field, bool defender, ScanType scan)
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
        Troop* target = scan.ScanTarget(view, kScanRange, glm::vec3(0.f), false);
        ++_field.scans;
        if (target) ++_field.found;
        if (target && !_troop->agentHandler()->isMoving())
            RequestMoveAgent(target->Position(), 1.5f);
    }

private:
    Field& _field;
    bool _defender;
    ScanType _scan;
};

class BenchBrain : public Brain {
public:
    BenchBrain(Field& field, bool defender, ScanType scan)
        : Brain(BrainKind::Defender), _field(field), _defender(defender), _scan(scan) {}

protected:
    void OnSetup() override { AddState<ScanIdle>(_field, _defender, _scan); }

private:
    Field& _field;
    bool _defender;
    ScanType _scan;
};

// The test island's strip again, `offset` further along z. The sea and its bed of the
// test island reach 100 m each way, enough for the strips used here.
void BuildStrip(float dz) {
    ti::AddBox("TerraceLow", {-15.f, -4.5f, dz}, {30.f, 11.f, kStripLength}, ti::kMap, true);
    ti::AddBox("TerraceMid", {7.5f, -3.5f, dz}, {15.f, 13.f, kStripLength}, ti::kMap, true);
    ti::AddBox("TerraceHigh", {22.5f, -2.5f, dz}, {15.f, 15.f, kStripLength}, ti::kMap, true);
    ti::AddQuad("RampLowMid", {-10.f, ti::kLowY, dz - 3.f}, {-10.f, ti::kLowY, dz + 3.f},
                {0.f, ti::kMidY, dz + 3.f}, {0.f, ti::kMidY, dz - 3.f}, ti::kMap);
    ti::AddQuad("RampMidHigh", {5.f, ti::kMidY, dz - 3.f}, {5.f, ti::kMidY, dz + 3.f},
                {15.f, ti::kHighY, dz + 3.f}, {15.f, ti::kHighY, dz - 3.f}, ti::kMap);
    std::vector<glm::vec3> v;
    std::vector<int> idx;
    const int rows = 5;
    for (int r = 0; r <= rows; ++r) {
        const float x = -30.f - 20.f * static_cast<float>(r) / rows;
        const float y = ti::kLowY - 4.f * static_cast<float>(r) / rows;
        v.push_back({x, y, dz - kStripLength / 2.f});
        v.push_back({x, y, dz + kStripLength / 2.f});
    }
    for (int r = 0; r < rows; ++r) {
        const int a = 2 * r, b = a + 1, c = a + 3, d = a + 2;
        idx.insert(idx.end(), {a, d, c, a, c, b});
    }
    ti::AddMesh("Beach", v, idx, ti::kMap);
    ti::AddBox("Obstacle", ti::kObstacleCenter + glm::vec3(0.f, 0.f, dz), ti::kObstacleSize,
               ti::kDefault, false);
}

class TroopFrame {
public:
    TroopFrame(int count, bool indexed, float apart) {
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
        const int perSide = (count + 1) / 2;
        const int strips = (perSide + kPerStripSide - 1) / kPerStripSide;
        for (int strip = 1; strip < strips; ++strip) BuildStrip(kStripLength * strip);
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
        // On every strip two armies facing each other across the low terrace and the mid
        // terrace, seven ranks deep; the attackers' front rank on the mid terrace's edge.
        for (int i = 0; i < count; ++i) {
            const bool defender = i % 2 == 0;
            const int k = i / 2;
            const int strip = k / kPerStripSide;
            const int rank = (k % kPerStripSide) / kPerRank;
            const int file = (k % kPerStripSide) % kPerRank;
            const float attackRear = 13.f;
            const float attackFront = attackRear - kRankStep * (kRanks - 1);
            const float x = defender ? attackFront - apart - kRankStep * (kRanks - 1 - rank)
                                     : attackRear - kRankStep * rank;
            const float y = defender ? ti::kLowY : ti::kMidY;
            const float z = -18.f + 1.8f * file + kStripLength * strip;
            // One in four ranged, the same ones on every strip.
            const bool ranged = (k % kPerStripSide) % 4 == 0;
            Spawn({x, y, z}, defender, ranged ? ScanType::Range : ScanType::Melee);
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
    void ResetCounts() { field_.scans = field_.found = 0; }
    // Per frame over `frames` frames, and the state the last frame left.
    void Report(benchmark::State& state, long long frames) const {
        const double n = static_cast<double>(std::max(1LL, frames));
        state.counters["troops"] = static_cast<double>(field_.defenders.size() +
                                                       field_.attackers.size());
        state.counters["scans_per_frame"] = static_cast<double>(field_.scans) / n;
        state.counters["found_per_frame"] = static_cast<double>(field_.found) / n;
        int walking = 0;
        long long inReach = 0;
        auto count = [&](const std::vector<Troop*>& mine, const std::vector<Troop*>& theirs) {
            for (const Troop* t : mine) {
                if (t->agentHandler()->isMoving()) ++walking;
                for (const Troop* e : theirs)
                    if (glm::distance(t->Position(), e->Position()) <= kScanRange) ++inReach;
            }
        };
        count(field_.defenders, field_.attackers);
        count(field_.attackers, field_.defenders);
        state.counters["walking"] = walking;
        state.counters["enemies_in_reach"] = static_cast<double>(inReach);
    }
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
    TroopFrame frame(static_cast<int>(state.range(0)), state.range(1) != 0,
                     static_cast<float>(state.range(2)));
    frame.ResetCounts();
    for (auto _ : state) frame.Frame();
    frame.Report(state, state.iterations());
}
BENCHMARK(BM_TroopFrame)
    ->ArgsProduct({{250, 500}, {0, 1}, {27, 10}})
    ->ArgNames({"troops", "indexed", "apart"})
    ->Unit(benchmark::kMillisecond)
    // The same ten seconds of game time at every size: troops in reach walk up, and
    // the state a frame finds depends on how many frames came before.
    ->Iterations(600);

void BM_TroopUpdates(benchmark::State& state) {
    TroopFrame frame(static_cast<int>(state.range(0)), state.range(1) != 0,
                     static_cast<float>(state.range(2)));
    frame.ResetCounts();
    for (auto _ : state) frame.TroopUpdates();
    frame.Report(state, state.iterations());
}
BENCHMARK(BM_TroopUpdates)
    ->ArgsProduct({{250, 500}, {0, 1}, {27, 10}})
    ->ArgNames({"troops", "indexed", "apart"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

}  // namespace

TW_COMPONENT(BenchTroop)
