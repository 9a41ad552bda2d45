// An attacker brain hosted by a recording stand-in for its raider: what the brain asks
// for is written down, and what it asks about (enemies, houses, its path) is whatever
// the test sets. Enemies and houses are bare identities: the brain only hands them back.
#pragma once

#include "config/Key.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "troops/AnimEvent.h"
#include "troops/fsm/AttackerAttack.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerDie.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/AttackerIdle.h"
#include "troops/fsm/AttackerPassive.h"
#include "troops/fsm/AttackerRun.h"
#include "troops/fsm/AttackerSkill.h"
#include "troops/fsm/BrainHost.h"
#include "util/GeoUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace raidertest {

using namespace Battle::TroopFSM;

// What the brain can ask about one enemy. hunters goes up and down with the register calls, so a
// value other than 0 after an attack shows an unpaired call.
struct Enemy {
    glm::vec3 position{0.f};
    bool alive = true;
    int hunters = 0;
};

// Plays both host interfaces for one brain. Recorded requests that carry a key are written down
// only when it equals the raider's own, so a request made with a wrong key looks the same as one
// not made. Requests with empty bodies leave no trace.
class FakeRaider : public BrainHost, public AttackerHost {
public:
    // --- BrainHost ---
    ::Side* Side() const override { return nullptr; }
    ::Team* Team() const override { return nullptr; }
    const TroopStatConfig* Stat() const override { return stat.get(); }
    glm::vec3 Position() const override { return position; }
    glm::vec3 Forward() const override { return {0.f, 0.f, 1.f}; }
    const std::string& traceName() const override { return name; }
    ::Troop* AsTroop() override { return nullptr; }
    ::TroopAnimator* Animator() const override { return nullptr; }
    ::AgentHandler* agentHandler() override { return nullptr; }
    tw::Transform* GetBone(tw::HumanBone) const override { return nullptr; }
    // Life is read back from the brain: the raider counts as alive until the brain enters Die, and
    // also while no brain is attached.
    bool IsAlive() const override { return !brain || !brain->InState(EState::Die); }
    int HunterCount() const override { return 0; }
    glm::vec3 ColliderHittable() const override { return position + glm::vec3(0, 2, 0); }
    void RequestChangeAnim(AnimGroup a, const Key& k) override {
        if (k == key) anims.push_back(a);
    }
    void RequestSetTransformParent(tw::Transform*, const Key&) override {}
    void RequestSetPosition(glm::vec3, const Key&, bool) override {}
    void RequestChangeMoveMethod(const Key& k, MoveMethod m) override {
        if (k == key) methods.push_back(m);
    }
    void RequestMoveAgent(const Key& k, glm::vec3 d, float stopRange) override {
        if (k == key) agentMoves.push_back({d, stopRange});
    }
    void RequestMoveAgent(const Key&, const tw::Transform*, float) override {}
    void RequestStopAgent(const Key& k) override {
        if (k == key) ++agentStops;
    }
    void RequestRotationTo(glm::vec3 forward, const Key& k) override {
        if (k == key) rotations.push_back(forward);
    }
    void RequestMoveManual(const Key& k, const std::vector<glm::vec3>& path,
                           std::function<void()> onDone, float customSpeed) override {
        if (k != key) return;
        manualPaths.push_back(path);
        manualSpeeds.push_back(customSpeed);
        // The callback is kept instead of run, so the walk lasts until the test calls manualDone.
        // A new walk replaces the callback of the one before.
        manualDone = std::move(onDone);
    }
    void RequestSetBackwardMode(const Key& k, bool on, float speed) override {
        if (k != key) return;
        backwarding = on;
        // The speed is stored only when the mode goes on, so after it goes off the last speed can
        // still be read.
        if (on) backwardSpeed = speed;
    }
    void RequestPerformAttack(const Key& k, Troop* target) override {
        if (k == key) performedAttacks.push_back(target);
    }
    void StartCastSkill(const SkillParams& params) override {
        // An empty list is recorded as a null target. Otherwise the first parameter must hold a
        // Troop*, as std::get throws on another alternative.
        Troop* target = params.empty() ? nullptr : std::get<Troop*>(params[0]);
        skillCasts.push_back(target);
        // Calls back into the brain before returning, so the skill has started by the time the
        // caller goes on. With castsSkill false the cast is recorded but the brain is not told.
        if (castsSkill && brain) brain->OnSkillStart(target);
    }
    void OnDieAnimEnd(const Key& k) override {
        if (k == key) ++dieAnimEnds;
    }
    void SetAsTargetNotify(Troop*) override {}
    void RemoveAsTargetNotify(Troop*) override {}
    void TrackSequence(tw::Tween) override {}
    void TrackStop(std::function<void()>) override {}

    // --- AttackerHost ---
    void RequestMoveAgentToTarget(const Key& k, Troop* target, float stopRange) override {
        if (k == key) targetMoves.push_back({target, stopRange});
    }
    void RequestBoard(const Key& k, tw::Transform* anchor) override {
        if (k == key) boardedAt.push_back(anchor);
    }
    void RequestGoAshore(const Key& k) override {
        if (k == key) ++wentAshore;
    }
    glm::vec3 AgentVelocity() const override { return velocity; }
    float AgentSpeed() const override { return agentSpeed; }
    // Empty until a test sets path, which tells the brain that the agent has no complete path.
    std::optional<std::vector<glm::vec3>> AgentCompletePath() const override { return path; }
    float HeadHeight() const override { return headHeight; }
    // The three ranges come from the current statistics, so a test changes them through the JSON
    // it gives to Board.
    float RangeAttack() const override { return stat->range().attack(); }
    float RangeChase() const override { return stat->range().chase(); }
    float RangeSight() const override { return stat->range().sight(); }
    void RequestAttack(const Key& k, House* house) override {
        if (k == key) torches.push_back(house);
    }
    // Hands out the addresses of the raider's own events, which a test then raises itself. The
    // raider must therefore outlive a brain that listens to them.
    AttackerAnimEvents AnimEvents() override { return {&attackMid, &attackEnd, &getUpEnd, &dieEnd}; }
    void OnRunDepartDone() override { ++departDone; }
    void OnStartWaitingAttackHouse() override { ++startedWaiting; }
    void OnStopWaitingAttackHouse() override { ++stoppedWaiting; }
    bool IsTargetAlive(const Troop* t) const override { return EnemyOf(t).alive; }
    glm::vec3 TargetPosition(const Troop* t) const override { return EnemyOf(t).position; }
    void RegisterAsHunter(Troop* t) override { ++EnemyOf(t).hunters; }
    void UnregisterAsHunter(Troop* t) override { --EnemyOf(t).hunters; }
    std::vector<glm::vec3> LivingEnemiesWithin(float range, bool strict) const override {
        std::vector<glm::vec3> out;
        for (const Enemy& e : enemies) {
            const int c = Orvel::Util::GeoUtil::DistanceCompare(position, e.position, range);
            // A comparison of zero, an enemy right at the range, counts only when strict is false.
            // Dead enemies are left out either way.
            if (e.alive && (strict ? c < 0 : c <= 0)) out.push_back(e.position);
        }
        return out;
    }
    Troop* MeleeScanTarget(float range) override { return Scanned("melee", range); }
    Troop* MeleeCombativeScanTarget(float range) override { return Scanned("combative", range); }
    Troop* RangeScanTarget(float range) override { return Scanned("range", range); }
    // The second argument is neither used nor recorded; only the range can be checked afterwards.
    Troop* SkillScanTarget(float range, glm::vec2) override { return Scanned("skill", range); }
    std::optional<glm::vec3> NearestInlinePikeCentroid() const override { return pikeCentroid; }
    // True as well when no house has been entered in houseAlive, so a test that needs a standing
    // house must add one first.
    bool AllHousesDestroyed() const override {
        for (const auto& [h, alive] : houseAlive)
            if (alive) return false;
        return true;
    }
    // A house that is not in the map counts as destroyed, in line with the check above.
    bool IsHouseAlive(const House* h) const override {
        auto it = houseAlive.find(h);
        return it != houseAlive.end() && it->second;
    }
    glm::vec3 HouseCenter(const House*) const override { return houseCenter; }

    // --- identities ---
    Troop* EnemyId(size_t i) { return reinterpret_cast<Troop*>(&enemySlots.at(i)); }
    // The pointer is just the address of a slot and must not be dereferenced. Indexes above 3
    // throw, and the house still has to be entered in houseAlive to count as standing.
    House* HouseId(size_t i) { return reinterpret_cast<House*>(&houseSlots.at(i)); }
    // The new enemy's place in enemies is also its slot number, so entries must not be removed or
    // reordered. There are 16 slots, and a seventeenth enemy makes the lookup throw.
    Troop* AddEnemy(glm::vec3 at) {
        enemies.push_back({at});
        return EnemyId(enemies.size() - 1);
    }
    // Turns an identity back into its index by pointer difference: the address of the third slot
    // minus the start gives 2. Only pointers from this raider's own EnemyId may be passed.
    Enemy& EnemyOf(const Troop* t) {
        return enemies.at(static_cast<size_t>(reinterpret_cast<const Slot*>(t) - enemySlots.data()));
    }
    const Enemy& EnemyOf(const Troop* t) const {
        return enemies.at(static_cast<size_t>(reinterpret_cast<const Slot*>(t) - enemySlots.data()));
    }

    // What the scans answer, by kind ("melee", "combative", "range", "skill"); a scan
    // not set finds nothing. Every scan is recorded with its range.
    std::map<std::string, Troop*> scanResults;
    std::vector<std::pair<std::string, float>> scans;

    // Setup hands this key to the brain, and the recording requests compare against it.
    Key key{777};
    std::string name = "Militia#1";
    std::shared_ptr<TroopStatConfig> stat = std::make_shared<TroopStatConfig>();
    AttackerBrain* brain = nullptr;
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    float agentSpeed = 4.f;
    float headHeight = 1.7f;
    bool castsSkill = true;
    std::optional<std::vector<glm::vec3>> path;
    std::optional<glm::vec3> pikeCentroid;
    std::vector<Enemy> enemies;
    std::map<const House*, bool> houseAlive;
    glm::vec3 houseCenter{0.f, 0.f, 10.f};
    AnimEvent attackMid, attackEnd, getUpEnd, dieEnd;

    // The records from here on grow in call order and are not cleared by the fixture, so they also
    // hold whatever was asked during Board or Land. A test that wants only later requests has to
    // clear them or compare with an earlier count.
    std::vector<AnimGroup> anims;
    std::vector<MoveMethod> methods;
    std::vector<std::pair<glm::vec3, float>> agentMoves;
    std::vector<std::pair<Troop*, float>> targetMoves;
    int agentStops = 0;
    std::vector<glm::vec3> rotations;
    std::vector<std::vector<glm::vec3>> manualPaths;
    std::vector<float> manualSpeeds;
    // Empty until a manual walk has been requested with the right key; Land relies on this to see
    // that the brain asked for one.
    std::function<void()> manualDone;
    bool backwarding = false;
    float backwardSpeed = 0.f;
    std::vector<tw::Transform*> boardedAt;
    int wentAshore = 0;
    std::vector<Troop*> performedAttacks;
    std::vector<House*> torches;
    std::vector<Troop*> skillCasts;
    int dieAnimEnds = 0;
    int departDone = 0;
    int startedWaiting = 0;
    int stoppedWaiting = 0;

private:
    // Exists to give each identity an address of its own; the contents are not read.
    struct Slot {
        char c;
    };
    // Shared by the four scans. The range is recorded but does not filter, so a configured target
    // is returned however far away it stands.
    Troop* Scanned(const char* kind, float range) {
        // Recorded before the lookup, so scans that find nothing are listed too.
        scans.emplace_back(kind, range);
        auto it = scanResults.find(kind);
        return it == scanResults.end() ? nullptr : it->second;
    }
    std::array<Slot, 16> enemySlots{};
    std::array<Slot, 4> houseSlots{};
};

// Statistics from JSON, as a kind's file writes them.
inline std::shared_ptr<TroopStatConfig> StatFrom(const char* json) {
    auto stat = std::make_shared<TroopStatConfig>();
    const tw::Json node = tw::Json::parse(json);
    tw::Archive ar = tw::Archive::Reader(node, "stat.json");
    ar.Value(*stat);
    // An archive error fails the running test without stopping it, and the statistics are returned
    // with whatever was read.
    for (const auto& e : ar.errors()) ADD_FAILURE() << e.ToString();
    return stat;
}

// Holds one brain and its raider. Board or Land must come first in a test, since the update and
// state helpers use the brain without checking that it exists.
class RaiderTest : public ::testing::Test {
protected:
    using Idle = AttackerIdle::ESubState;
    using Run = AttackerRun::ESubState;
    using Attack = AttackerAttack::ESubState;
    using Passive = AttackerPassive::ESubState;
    using Die = AttackerDie::ESubState;

    void SetUp() override {
        // Game time is shared by the whole process, so it is reset before and after each test to
        // keep one test's clock out of the next.
        tw::Time::Reset();
        // A fixed seed gives each test the same random sequence on every run.
        tw::Random::Seed(99);
    }
    void TearDown() override { tw::Time::Reset(); }

    // Builds the brain for the raider's current statistics, boarded at a seat.
    void Board(const char* statJson = "{}") {
        // The statistics go in before the brain is built and set up, so that it cannot start from
        // the previous ones.
        raider.stat = StatFrom(statJson);
        brain = std::make_unique<AttackerBrain>(raider);
        // Linked only once the brain exists; until then IsAlive and StartCastSkill go without the
        // new brain.
        raider.brain = brain.get();
        brain->Setup(raider, raider.key);
        brain->OnBoat(nullptr);
        // Moves the clock on without an update, so the brain's first OnUpdate is left to the test.
        NextFrame();
    }
    // Boarded, sent ashore along a path and arrived.
    void Land(const char* statJson = "{}") {
        Board(statJson);
        brain->OffBoat({{0, 0, 1}, {0, 0, 4}});
        // A failed assertion leaves Land but not the test that called it. The check also protects
        // the next line, as calling an empty function throws.
        ASSERT_TRUE(raider.manualDone);
        raider.manualDone();
        // Nothing walks here, so the position is set by hand to the path's last point, after the
        // brain has been told of the arrival.
        raider.position = {0, 0, 4};
        NextFrame();
    }
    static void NextFrame(float seconds = 1.f / 60.f) { tw::Time::BeginFrame(seconds); }
    // Frames of game time, each update heavy or not.
    void Advance(float seconds, bool heavy = false) {
        // Rounds to the nearest frame: 0.03 seconds is 1.8 frames and runs 2, while 0.005 seconds
        // is 0.3 and runs none.
        const int frames = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // Time moves before the update, so each OnUpdate sees a new frame.
            NextFrame();
            brain->OnUpdate(heavy);
        }
    }
    // A single frame, heavy by default, whereas Advance runs light updates unless told otherwise.
    void Update(bool heavy = true) {
        NextFrame();
        brain->OnUpdate(heavy);
    }
    bool In(EState s, int sub) const { return brain->InState(s, sub); }
    // Takes the scoped sub-state enums, which do not convert to int by themselves; the overload
    // above is for plain numbers.
    template <typename E>
    bool In(EState s, E sub) const {
        return brain->InState(s, static_cast<int>(sub));
    }

    // Declared before the brain, so it is destroyed after it and the references the brain was
    // given stay valid to the end.
    FakeRaider raider;
    std::unique_ptr<AttackerBrain> brain;
};

}  // namespace raidertest
