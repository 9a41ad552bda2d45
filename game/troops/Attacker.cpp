/*
 * Connects a raiding troop to its brain: commands from outside are forwarded to the brain, and the
 * host methods give the brain its way to move, board, attack, look for targets and notify the
 * team. Setup has to run first, since it creates the brain; without one, the commands to the brain
 * do nothing. The target scans share one route: Opponents supplies the enemies on the field,
 * ViewOf packs them with this troop's position and masks, and a short-lived scan object picks the
 * target. Config, side, team, skeleton and animator may each be absent, and the methods that use
 * them then fall back to a null, empty or default result.
 */
#include "troops/Attacker.h"

#include "battle/Battlefield.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "battle/sides/Side.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/TroopStatConfig.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "flow/AudioService.h"
#include "flow/Shortcut.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/AttackerRun.h"
#include "troops/fsm/AttackerTargetScan.h"
#include "troops/projectiles/Torch.h"
#include "util/GeoUtil.h"
#include "util/PoolHelper.h"

#include <algorithm>
#include <memory>

using Battle::TroopFSM::AttackerBrain;
using Battle::TroopFSM::AttackerRun;
using Battle::TroopFSM::AttackerScanView;
using Battle::TroopFSM::AttackerTargetScan;
using Battle::TroopFSM::EState;
using Battle::TroopFSM::PhysicsScanRays;
using Orvel::Util::GeoUtil;

namespace {
using Scan = AttackerTargetScan<Troop, PhysicsScanRays>;
constexpr float kHeadHeightWithoutSkeleton = 1.7f;
}  // namespace

// The id is stored first because KindConfig looks it up. An unknown kind does not stop the setup:
// the base class then receives a null stat and no animations.
void Attacker::Setup(AttackTeam* attackTeam, AttackerID attackerID, tw::Transform* boatAnchor) {
    _attackerID = attackerID;
    const TroopConfig* kind = KindConfig();
    std::shared_ptr<const TroopAnimConfig> anims;
    if (kind && !kind->animation().empty()) anims = TroopAnimConfig::Load(kind->animation());
    auto brain = std::make_unique<AttackerBrain>(*this);
    // The raw pointer is taken before ownership moves into Troop::Setup. It spares a cast later,
    // and attackerBrain checks it against the brain the base class really holds.
    _attackerBrain = brain.get();
    Troop::Setup(attackTeam, kind ? kind->stat() : nullptr, std::move(anims), std::move(brain));
    // The troop passes on arrivals at points; the end of a chase (a followed target
    // reached) comes from here. A reused raider drops the listener of its last life.
    _agentHandler.onReachDestination.Remove(_targetArrivalToken);
    _targetArrivalToken = _agentHandler.onReachDestination.Add([this] {
        AttackerBrain* brain = attackerBrain();
        // The brain is fetched when the event fires, not captured, so the listener sees the
        // current one. Arrivals in any state other than the enemy chase are ignored here.
        if (brain && brain->InState(EState::Run, static_cast<int>(AttackerRun::ESubState::Enemy)))
            brain->OnReachDestination();
    });
    // Comes last, when the base class already owns the brain and the rest of the troop is set up.
    _attackerBrain->OnBoat(boatAnchor);
}

void Attacker::OffBoat(std::vector<glm::vec3> departPath) {
    if (AttackerBrain* brain = attackerBrain()) brain->OffBoat(std::move(departPath));
}

void Attacker::CommandTargetHouse(House* house, glm::vec3 standPosition) {
    if (AttackerBrain* brain = attackerBrain()) brain->CommandTargetHouse(house, standPosition);
}

// Covers the command and its sound only; the torch itself is taken from the pool and fired in
// RequestAttack.
void Attacker::CommandThrowHouse() {
    if (AttackerBrain* brain = attackerBrain()) brain->CommandThrowHouse();
    const GameConfig* config = Shortcut::Config();
    AudioService* audio = Shortcut::Audio();
    if (config && config->Audio() && audio) {
        const AudioClipRef& clip = config->Audio()->sound.battle.ThrowTorch();
        if (!clip.empty()) audio->PlaySound(clip);
    }
}

// Null both when there is no team and when the team is of another type, so callers need a single
// check.
AttackTeam* Attacker::attackTeam() const {
    return dynamic_cast<AttackTeam*>(_team);
}

// Returns the brain only while the base class still owns that same object. If the base has dropped
// or replaced it, the stored pointer is stale, and the comparison yields null without
// dereferencing it.
AttackerBrain* Attacker::attackerBrain() const {
    return _attackerBrain && _brain.get() == _attackerBrain ? _attackerBrain : nullptr;
}

bool Attacker::onBoat() const {
    const AttackerBrain* brain = attackerBrain();
    return brain && brain->onBoat();
}

std::string Attacker::KindName() const {
    return tw::EnumName(_attackerID);
}

const TroopConfig* Attacker::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_attackerID) : nullptr;
}

// The target is expected as the first parameter. The result is null when the list is empty, when
// the first entry holds another type, or when the stored pointer is itself null.
Troop* Attacker::SkillTarget(const SkillParams& param) {
    if (param.empty()) return nullptr;
    Troop* const* target = std::get_if<Troop*>(&param[0]);
    return target ? *target : nullptr;
}

// The clip depends on the class given by the troop's stat, so a troop without a stat stays silent,
// as does one whose class has no attack clip.
void Attacker::PlayAttackSound() const {
    const GameConfig* config = Shortcut::Config();
    AudioService* audio = Shortcut::Audio();
    if (!config || !config->Audio() || !audio || !_stat) return;
    const TroopsSoundConfig* troops = config->Audio()->sound.troops.get();
    const AudioClipRef* clip = troops ? troops->GetTroop(_stat->Classify()).Attack() : nullptr;
    if (clip && !clip->empty()) audio->PlaySound(*clip);
}

// ---- AttackerHost

void Attacker::RequestMoveAgentToTarget(const Key& key, Troop* target, float stopRange) {
    if (target) RequestMoveAgent(key, &target->transform(), stopRange);
}

void Attacker::RequestBoard(const Key& key, tw::Transform* boatAnchor) {
    // With a foreign key or no anchor, both the parent and the position stay as they are.
    if (key != _selfKey || !boatAnchor) return;
    RequestSetTransformParent(boatAnchor, key);
    RequestSetPosition(glm::vec3(0.f), key, true);
}

void Attacker::RequestGoAshore(const Key& key) {
    if (key != _selfKey) return;
    const Battlefield* battlefield = _side ? _side->Battlefield() : nullptr;
    tw::Transform* holder = battlefield && battlefield->UnitsHolder()
                                ? &battlefield->UnitsHolder()->transform()
                                : nullptr;
    // If the battlefield or its units holder is absent, the request is still made, with a null
    // parent.
    RequestSetTransformParent(holder, key);
}

glm::vec3 Attacker::AgentVelocity() const {
    return _agentHandler.velocity();
}

float Attacker::AgentSpeed() const {
    return _agentHandler.speed();
}

// Corners are handed out only for a path that reaches its destination; a partial or invalid path
// gives nullopt, so a caller cannot mistake its last corner for the goal.
std::optional<std::vector<glm::vec3>> Attacker::AgentCompletePath() const {
    const tw::NavMeshPath path = _agentHandler.path();
    if (path.status != tw::NavMeshPathStatus::Complete) return std::nullopt;
    return path.corners;
}

// The head's height above the troop's own position, not above the world's zero: a head at 3.6 on a
// troop standing at 2.0 gives 1.6. A low value means the body is lying down.
float Attacker::HeadHeight() const {
    tw::Transform* head = GetBone(tw::HumanBone::Head);
    // Without a skeleton there is nothing lying down: count it as standing.
    return head ? head->position().y - Position().y : kHeadHeightWithoutSkeleton;
}

float Attacker::RangeAttack() const {
    return _realtimeStat.rangeAttack();
}

float Attacker::RangeChase() const {
    return _realtimeStat.rangeChase();
}

float Attacker::RangeSight() const {
    return _realtimeStat.rangeSight();
}

void Attacker::RequestAttack(const Key& key, House* house) {
    if (key != _selfKey || !house) return;
    const GameConfig* config = Shortcut::Config();
    if (!config) return;
    // The pool may return nothing, in which case no torch is thrown and nothing is reported.
    if (Torch* torch = Orvel::Util::PoolHelper::GetPoolableObject<Torch>(config->TorchPrefab()))
        torch->SetupAndFire(this, house);
}

// Hands out addresses of events inside the animator, so they must not be used after the animator
// is gone. The values are matched by position, so their order must follow the fields of the
// struct.
Battle::TroopFSM::AttackerAnimEvents Attacker::AnimEvents() {
    if (!_animator) return {};
    return {&_animator->attackMid, &_animator->attackEnd, &_animator->getUpEnd,
            &_animator->dieEnd};
}

void Attacker::OnRunDepartDone() {
    if (AttackTeam* team = attackTeam()) team->OnTroopDepartDone(this);
}

void Attacker::OnStartWaitingAttackHouse() {
    if (AttackTeam* team = attackTeam()) team->OnTroopStartWaitingAttackHouse(this);
}

void Attacker::OnStopWaitingAttackHouse() {
    if (AttackTeam* team = attackTeam()) team->OnTroopStopWaitingAttackHouse(this);
}

namespace {
// The troop must not be null; callers test that first. An inactive parent also counts as off the
// field, not just the troop's own switch.
bool OnField(const Troop* troop) {
    return troop->gameObject().activeInHierarchy();
}
}  // namespace

// Stricter than the troop's own IsAlive: a living troop whose object is inactive is no valid
// target either.
bool Attacker::IsTargetAlive(const Troop* target) const {
    return target && target->IsAlive() && OnField(target);
}

// Without a target the troop's own position is returned, so a distance measured to it comes out as
// zero.
glm::vec3 Attacker::TargetPosition(const Troop* target) const {
    return target ? target->Position() : Position();
}

void Attacker::RegisterAsHunter(Troop* target) {
    if (target) target->SetAsTargetNotify(this);
}

void Attacker::UnregisterAsHunter(Troop* target) {
    if (target) target->RemoveAsTargetNotify(this);
}

// The span points either into the side's own list or into a buffer of this troop that a later call
// may refill, so use it at once and do not store it. Null entries can remain: {A, null, B} with
// both on the field is returned unchanged, while with B inactive the result is {A}. Callers must
// therefore test each entry.
std::span<Troop* const> Attacker::Opponents() const {
    const ::Side* opponent = _side ? _side->OpponentSide() : nullptr;
    if (!opponent) return {};
    const std::vector<Troop*>& all = opponent->troops();
    // The side's list keeps its grid for the scans; a copy only while someone is away.
    if (std::all_of(all.begin(), all.end(), [](const Troop* t) { return !t || OnField(t); }))
        return all;
    _onFieldOpponents.clear();
    for (Troop* t : all)
        if (t && OnField(t)) _onFieldOpponents.push_back(t);
    return _onFieldOpponents;
}

// Without a hand bone, a point 1.5 above the troop's position stands in for it.
glm::vec3 Attacker::LeftHand() const {
    tw::Transform* hand = GetBone(tw::HumanBone::LeftHand);
    return hand ? hand->position() : Position() + glm::vec3(0.f, 1.5f, 0.f);
}

// Returns copies of the positions, which do not follow the enemies afterwards. The flag decides
// the border case: an enemy for which the comparison gives 0, exactly at the range, is included
// normally and left out when strict.
std::vector<glm::vec3> Attacker::LivingEnemiesWithin(float range, bool strict) const {
    std::vector<glm::vec3> out;
    const glm::vec3 at = Position();
    for (const Troop* enemy : Opponents()) {
        if (!enemy || !enemy->IsAlive()) continue;
        const int c = GeoUtil::DistanceCompare(at, enemy->Position(), range);
        if (strict ? c < 0 : c <= 0) out.push_back(enemy->Position());
    }
    return out;
}

namespace {
// Gathers what a scan needs to know about the troop. The view only refers to the opponents, so it
// must not outlive the span passed in. Without a brain the masks keep the view's defaults.
AttackerScanView<Troop> ViewOf(const Attacker& a, std::span<Troop* const> opponents,
                               glm::vec3 leftHand) {
    AttackerScanView<Troop> v;
    v.opponents = opponents;
    v.position = a.Position();
    v.hittable = a.ColliderHittable();
    v.leftHand = leftHand;
    v.onBoat = a.onBoat();
    if (const auto* brain = a.attackerBrain()) {
        v.enemyMask = brain->enemyMask;
        v.enemyMapMask = brain->enemyMapMask;
        v.mapMask = brain->mapMask;
    }
    return v;
}
}  // namespace

// This scan and the three below build a fresh view on each call, so positions and opponents are
// current; only the ray helper is kept between calls.
Troop* Attacker::MeleeScanTarget(float range) {
    return Scan(_rays).MeleeScanTarget(ViewOf(*this, Opponents(), LeftHand()), range);
}

Troop* Attacker::MeleeCombativeScanTarget(float range) {
    return Scan(_rays).MeleeCombativeScanTarget(ViewOf(*this, Opponents(), LeftHand()), range);
}

Troop* Attacker::RangeScanTarget(float range) {
    return Scan(_rays).RangeScanTarget(ViewOf(*this, Opponents(), LeftHand()), range);
}

Troop* Attacker::SkillScanTarget(float range, glm::vec2 yDistanceRange) {
    return Scan(_rays).SkillScanTarget(ViewOf(*this, Opponents(), LeftHand()), range,
                                       yDistanceRange);
}

// The cast also covers a missing side, since casting a null pointer gives null. Only pike teams
// are asked for, and nullopt means that none was found.
std::optional<glm::vec3> Attacker::NearestInlinePikeCentroid() const {
    const auto* defense = dynamic_cast<const DefenseSide*>(_side ? _side->OpponentSide() : nullptr);
    if (!defense) return std::nullopt;
    const DefenseTeam* pikes = defense->GetNearestInlineTeam(Position(), DefenderID::Pike);
    if (!pikes) return std::nullopt;
    return pikes->GetCentroid();
}

// A missing island answers false, so an absent side or island is never taken for a finished raid.
bool Attacker::AllHousesDestroyed() const {
    const Island* island = _side ? _side->island() : nullptr;
    return island && island->AllHouseDestroyed();
}

bool Attacker::IsHouseAlive(const House* house) const {
    return house && house->isAlive();
}

glm::vec3 Attacker::HouseCenter(const House* house) const {
    return house ? house->center() : Position();
}

TW_COMPONENT(Attacker)
