// One battle frame of brains that scan on their throttled frames: half attackers looking
// for defenders, half defenders looking for attackers, melee and ranged mixed. Rays are
// box tests against a few walls and the troops' bodies, so the numbers show the brains
// and the scans, not the physics engine. The second argument says whether the two troop
// lists carry a grid index, as a side's list does (1), or are walked whole (0).
#include "config/Key.h"
#include "engine/base/Time.h"
#include "engine/core/World.h"
#include "troops/fsm/AttackerTargetScan.h"
#include "troops/fsm/Brain.h"
#include "troops/fsm/BrainHost.h"
#include "troops/fsm/DefenderTargetScan.h"
#include "troops/fsm/State.h"
#include "troops/fsm/TroopGrid.h"
#include "tests/game/troops/fsm/HostStub.h"
#include "util/FrequencyAgent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace Battle::TroopFSM;

namespace {

// Fills a field with stub troops, each with a brain holding a single scanning state, and times one
// update of them all. BM_BrainFrame places the troops and shares their side lists through World;
// each timed pass then steps the clock, refreshes the throttle and updates the brains. A state
// scans only on a heavy update and sends its rays to Walls. The troops do not move after setup, so
// the ground cells are filled once.
constexpr int kDefender = 1 << 1, kAttacker = 1 << 2, kMap = 1 << 3;

// The move and animation requests do nothing, so a troop stays at the position it was given and
// its cell in Walls stays right.
struct BenchTroop : fsmtest::HostStub {
    glm::vec3 Position() const override { return pos; }
    const std::string& traceName() const override { return name; }
    void RequestChangeAnim(AnimGroup, const Key&) override {}
    void RequestChangeMoveMethod(const Key&, MoveMethod) override {}
    void RequestMoveAgent(const Key&, glm::vec3, float) override {}
    void RequestStopAgent(const Key&) override {}

    bool IsAlive() const override { return true; }
    // Two units up lies inside the 2.5 high box that FirstTroopHit gives a body, so a ray aimed
    // here ends within its target.
    glm::vec3 ColliderHittable() const override { return pos + glm::vec3(0, 2, 0); }
    int HunterCount() const override { return hunters; }
    bool onBoat() const { return false; }

    glm::vec3 pos{0.f};
    int layer = kDefender;
    int hunters = 0;
    std::string name = "Bench";
    Key key{7};
    Orvel::Util::FrequencyAgent agent;
    std::unique_ptr<Brain> brain;
};

struct Walls {
    static constexpr float kCell = 4.f;
    static constexpr int kCells = 32;  // a 128 x 128 field
    std::vector<std::pair<glm::vec3, glm::vec3>> boxes;
    // A broad phase as a physics engine has: bodies by ground cell.
    std::vector<std::vector<const BenchTroop*>> grid =
        std::vector<std::vector<const BenchTroop*>>(kCells * kCells);

    // Positions off the field fall into the edge cells, which keeps the index in range: 67 gives
    // cell 16, and -10 gives 0.
    static int Cell(float v) { return std::clamp(static_cast<int>(v / kCell), 0, kCells - 1); }
    // Files the troop under its present position, so it must be placed first; a later move would
    // not be noticed.
    void Insert(const BenchTroop* t) {
        grid[Cell(t->pos.x) * kCells + Cell(t->pos.z)].push_back(t);
    }

    // Clips the segment against the box one axis at a time and returns the fraction of the way
    // from a to b at which it enters, or nothing on a miss. Going from x = 0 to 10 against a box
    // from 4 to 5 gives 0.4 if the other axes overlap there. A start inside the box gives 0.
    static std::optional<float> Enter(glm::vec3 mn, glm::vec3 mx, glm::vec3 a, glm::vec3 b) {
        const glm::vec3 d = b - a;
        float t0 = 0.f, t1 = 1.f;
        for (int i = 0; i < 3; ++i) {
            // The segment hardly moves along this axis, so dividing by d[i] would be useless: it
            // either lies between the two faces all the way or misses.
            if (std::abs(d[i]) < 1e-9f) {
                if (a[i] < mn[i] || a[i] > mx[i]) return std::nullopt;
                continue;
            }
            float u = (mn[i] - a[i]) / d[i], v = (mx[i] - a[i]) / d[i];
            // Travelling in the negative direction meets the far face first, so the two fractions
            // come out reversed.
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            if (t0 > t1) return std::nullopt;
        }
        return t0;
    }
    // Like a physics broad phase, only bodies near the segment are tested.
    const BenchTroop* FirstTroopHit(glm::vec3 a, glm::vec3 b, int mask) const {
        // Enter returns fractions from 0 to 1, so 2 stands for no hit yet.
        float best = 2.f;
        const BenchTroop* hit = nullptr;
        for (auto& [mn, mx] : boxes)
            if (auto t = Enter(mn, mx, a, b); t && *t < best) best = *t, hit = nullptr;
        // The margin of 1 is wider than a body's half width of 0.4, so a body centred in the next
        // cell is still found. A segment ending at x = 7.8 also searches cell 2, where a troop at
        // 8.1 reaches back to 7.7.
        const glm::vec3 lo = glm::min(a, b) - 1.f, hi = glm::max(a, b) + 1.f;
        for (int cx = Cell(lo.x); cx <= Cell(hi.x); ++cx)
            for (int cz = Cell(lo.z); cz <= Cell(hi.z); ++cz)
                for (const BenchTroop* tr : grid[cx * kCells + cz]) {
                    if (!(mask & tr->layer)) continue;
                    const glm::vec3 mn = tr->pos - glm::vec3(0.4f, 0, 0.4f),
                                    mx = tr->pos + glm::vec3(0.4f, 2.5f, 0.4f);
                    // A troop must be strictly nearer than the best wall or troop so far. If a
                    // wall is nearest, hit stays null, the same answer as for an empty path.
                    if (auto t = Enter(mn, mx, a, b); t && *t < best) best = *t, hit = tr;
                }
        return hit;
    }
    // Only walls are tested here; troops never block this ray.
    bool AnyHit(glm::vec3 a, glm::vec3 b, int) const {
        for (auto& [mn, mx] : boxes)
            if (Enter(mn, mx, a, b)) return true;
        return false;
    }
};

struct World {
    // Plain pointers: the troops are owned by the vector in BM_BrainFrame.
    std::vector<BenchTroop*> all, attackers, defenders;
    Walls walls;
};

class ScanState : public State {
public:
    // Both scanners are built on the same walls, but a state uses only the one for its side.
    ScanState(World& w, bool attacker, ScanType type)
        : _w(w), _attacker(attacker), _type(type), _a(w.walls), _d(w.walls) {}
    BenchTroop* target = nullptr;
    int scans = 0;

protected:
    void OnSetup() override {
        _eState = EState::Idle;
        _subStateToAnims = {AnimGroup::Idle};
        _defenderSubStateToMoveMethods = {MoveMethod::Agent};
        _attackerSubStateToMoveMethods = {{MoveMethod::Agent, MoveMethod::Manual}};
    }
    void OnUpdate(bool heavy) override {
        // Leaving before the counter means that scans counts real scans, not updates.
        if (!heavy) return;
        ++scans;
        const glm::vec3 p = _troop->Position();
        if (_attacker) {
            AttackerScanView<BenchTroop> v;
            v.opponents = _w.defenders;
            v.position = p;
            v.hittable = p + glm::vec3(0, 2, 0);
            v.leftHand = p + glm::vec3(0, 1.5f, 0);
            v.enemyMask = kDefender;
            v.enemyMapMask = kDefender | kMap;
            v.mapMask = kMap;
            v.scanType = _type;
            // Ranged troops search out to 14 units and melee troops to 6, on both sides.
            target = _a.ScanSkillOrNormal(v, _type == ScanType::Range ? 14.f : 6.f).target;
        } else {
            DefenderScanView<BenchTroop> v;
            v.opponents = _w.attackers;
            v.position = p;
            v.hittable = p + glm::vec3(0, 2, 0);
            v.leftHand = p + glm::vec3(0, 1.5f, 0);
            v.enemyMapMask = kAttacker | kMap;
            v.mapMask = kMap;
            v.scanType = _type;
            target = _d.ScanTarget(v, _type == ScanType::Range ? 14.f : 6.f, glm::vec3(0), false);
        }
    }

private:
    World& _w;
    bool _attacker;
    ScanType _type;
    AttackerTargetScan<BenchTroop, Walls> _a;
    DefenderTargetScan<BenchTroop, Walls> _d;
};

class BenchBrain : public Brain {
public:
    BenchBrain(World& w, bool attacker, ScanType type)
        : Brain(attacker ? BrainKind::Attacker : BrainKind::Defender),
          _w(w),
          _attacker(attacker),
          _type(type) {}

protected:
    void OnSetup() override { AddState<ScanState>(_w, _attacker, _type); }

private:
    World& _w;
    bool _attacker;
    ScanType _type;
};

void BM_BrainFrame(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    tw::World::Get().Clear();
    tw::Time::Reset();
    // No world frame runs in this benchmark, so the timed loop has to refresh the throttle itself.
    auto* throttle =
        tw::World::Get().CreateObject("Frequency")->AddComponent<Orvel::Util::FrequencyUpdate>();

    // Declared before the troops so that it outlives their brains, whose states keep references to
    // it.
    World w;
    std::vector<std::unique_ptr<BenchTroop>> troops;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<BenchTroop>();
        const bool attacker = i % 2 == 1;
        // Two overlapping crowds on a 60 x 40 field, a few walls between them.
        t->pos = glm::vec3((i * 37 % 60) + (attacker ? 8.f : 0.f), 0.f, (i * 53 % 40));
        t->layer = attacker ? kAttacker : kDefender;
        t->hunters = i % 3;
        (attacker ? w.attackers : w.defenders).push_back(t.get());
        w.all.push_back(t.get());
        troops.push_back(std::move(t));
    }
    for (const BenchTroop* t : w.all) w.walls.Insert(t);
    // Nothing here calls the indexes: they only have to stay alive during the loop, while the
    // scans are handed just the lists.
    std::vector<std::unique_ptr<TroopIndex<BenchTroop>>> indexes;
    if (st.range(1) != 0) {
        indexes.push_back(std::make_unique<TroopIndex<BenchTroop>>(w.attackers));
        indexes.push_back(std::make_unique<TroopIndex<BenchTroop>>(w.defenders));
    }
    for (int k = 0; k < 6; ++k)
        w.walls.boxes.push_back({{10.f * k + 4, 0, 5}, {10.f * k + 5, 4, 12}});
    for (int i = 0; i < n; ++i) {
        BenchTroop& t = *troops[i];
        // Sides alternate with i and types change every two, so each side is half melee, half
        // ranged: 0 is a melee defender, 1 a melee attacker, 2 a ranged defender, 3 a ranged
        // attacker.
        const ScanType type = i % 4 < 2 ? ScanType::Melee : ScanType::Range;
        t.brain = std::make_unique<BenchBrain>(w, t.layer == kAttacker, type);
        t.brain->Setup(t, t.key);
        t.agent.StartListen();
        t.brain->TransitionTo(EState::Idle, 0);
    }

    long long scans = 0;
    for (auto _ : st) {
        // The clock steps first so that the throttle sees the new frame's number before the agents
        // are asked whether their troop may scan.
        tw::Time::BeginFrame(1.f / 60.f);
        throttle->Refresh(tw::Time::frameCount());
        for (auto& t : troops) t->brain->OnUpdate(t->agent.IsAllow());
    }
    // Read before the troops are cleared, as the counters go with the brains. The cast holds
    // because ScanState is the only state BenchBrain adds.
    for (auto& t : troops) scans += static_cast<ScanState*>(t->brain->allStates()[0].get())->scans;
    st.counters["scans/frame"] = static_cast<double>(scans) / static_cast<double>(st.iterations());
    // Taken down in order: the indexes before the troops their lists point at, and the troops with
    // their agents before the world destroys the throttle.
    indexes.clear();
    troops.clear();
    tw::World::Get().Clear();
}

}  // namespace

BENCHMARK(BM_BrainFrame)
    ->ArgsProduct({{250, 500}, {0, 1}})
    ->ArgNames({"troops", "indexed"})
    ->Unit(benchmark::kMicrosecond);
