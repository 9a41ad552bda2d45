/*
 * Turns team orders, hits and arrivals into state changes for one defender. An order is stored in
 * the gather or retreat fields and carried out by a move to Run; while the troop is in flight only
 * the fields and _orderWhileFlying are set, and the end of the knock-back, skill or item picks the
 * order up through BackToGatherArea. A hit enters Passive, and OnRigidbodyStop chooses what
 * follows from the effect kept in _lastAttackEffect. The scans pack the troop and its opponents
 * into a view for DefenderTargetScan to search.
 */
#include "troops/fsm/DefenderBrain.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/sides/DefenseTeam.h"
#include "battle/sides/Side.h"
#include "config/AttackConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Transform.h"
#include "troops/AgentHandler.h"
#include "troops/Attacker.h"
#include "troops/Defender.h"
#include "troops/fsm/DefenderAttack.h"
#include "troops/fsm/DefenderDie.h"
#include "troops/fsm/DefenderIdle.h"
#include "troops/fsm/DefenderItem.h"
#include "troops/fsm/DefenderPassive.h"
#include "troops/fsm/DefenderRun.h"
#include "troops/fsm/DefenderSkill.h"
#include "troops/fsm/DefenderTargetScan.h"
#include "troops/fsm/PhysicsScanRays.h"
#include "util/GeoUtil.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <utility>

namespace Battle::TroopFSM {

namespace {

int Sub(auto e) {
    return static_cast<int>(e);
}

}  // namespace

DefenderBrain::DefenderBrain() : Brain(BrainKind::Defender) {}

DefenderBrain::~DefenderBrain() = default;

void DefenderBrain::OnSetup() {
    // Null for a host that is not a whole troop, so code that uses _defender has to check it.
    _defender = troop() ? dynamic_cast<Defender*>(troop()->AsTroop()) : nullptr;
    _idle = AddState<DefenderIdle>();
    _run = AddState<DefenderRun>();
    _attack = AddState<DefenderAttack>();
    _skill = AddState<DefenderSkill>();
    _item = AddState<DefenderItem>();
    _passive = AddState<DefenderPassive>();
    _die = AddState<DefenderDie>();
    // Resetting the order fields here, and not only in their initialisers, means a repeated setup
    // starts without an old order, effect or rest point.
    _completeGather = false;
    _gatherArea = nullptr;
    _gatherAreaAnchor = glm::vec3(0.f);
    _retreatHouse = nullptr;
    _orderWhileFlying = false;
    _lastAttackEffect = nullptr;
    _restPosition = glm::vec3(0.f);

    // Defenders live under the battlefield's units holder, like the attackers ashore.
    const ::Battlefield* battlefield = side() ? side()->Battlefield() : nullptr;
    if (battlefield && battlefield->UnitsHolder() && troop() && troopKey())
        troop()->RequestSetTransformParent(&battlefield->UnitsHolder()->transform(), *troopKey());
}

const TroopExtraAI::Defender* DefenderBrain::DefenderExtraAI() const {
    const auto* team = dynamic_cast<const DefenseTeam*>(this->team());
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    // Without a defence team or a member entry, the base brain's settings apply.
    if (stat && stat->Member()) return &stat->Member()->ExtraAI().defender();
    return Brain::DefenderExtraAI();
}

float DefenderBrain::OnAnchorDistance() const {
    // The agent stops within its stopping distance of the anchor and calls that arrived;
    // a tighter test would send a troop that has just arrived running again, for ever.
    const AgentHandler* agent = troop() ? troop()->agentHandler() : nullptr;
    const float stopRange = agent ? agent->defaultStopRange() : 0.f;
    // A stopping distance of 0.5 gives 0.6; without an agent the result is 0.1.
    return std::max(kOnAnchorDistance, stopRange + kOnAnchorDistance);
}

glm::vec3 DefenderBrain::gatherPosition() const {
    if (!_gatherArea) return troop() ? troop()->Position() : glm::vec3(0.f);
    // The anchor is added as a plain offset in world axes, so it does not turn with the area.
    return _gatherArea->position() + _gatherAreaAnchor;
}

glm::vec3 DefenderBrain::gatherCenter() const {
    if (!_gatherArea) return troop() ? troop()->Position() : glm::vec3(0.f);
    // The anchor is left out on purpose of the sum: troops of one area guard around the same
    // point, wherever each of them stands.
    return _gatherArea->center();
}

bool DefenderBrain::OnLeash(const Attacker* target) const {
    // Accepting null lets callers pass a scan result straight in.
    if (!target || !target->IsAlive() || !troop() || !_defender) return false;
    const glm::vec3 home = gatherCenter();
    const float chase = _defender->RealtimeStat().rangeChase();
    // The target is measured by its distance from home, but the height test uses the troop's own
    // position. A target exactly at the chase range is already off the leash.
    return Orvel::Util::GeoUtil::DistanceCompare(home, target->Position(), chase) < 0 &&
           std::abs(troop()->Position().y - home.y) < DefenderRun::tooFarFromHomeHeight;
}

bool DefenderBrain::FlyingAbout() const {
    // Stun and GetUp are left out: they move by agent, so an order given then can start the run at
    // once.
    if (InState(EState::Passive, {Sub(DefenderPassive::ESubState::PushBack),
                                  Sub(DefenderPassive::ESubState::FlyBack)}))
        return true;
    // In the air on a leap: the skill or item lands it and then takes it to its area.
    return (InState(EState::Skill) || InState(EState::Item)) && _defender && _defender->InHop();
}

// A null area is stored too, and cancels any retreat, but starts no move; the troop carries on
// until BackToGatherArea finds no area and leaves it idle.
void DefenderBrain::GatherTo(GatherArea* gatherArea, glm::vec3 anchor) {
    _retreatHouse = nullptr;
    _gatherArea = gatherArea;
    _gatherAreaAnchor = anchor;
    // A body in flight cannot walk: switching it to its agent mid-air froze it there, off
    // the mesh (a knocked body then died; a leaper hung in the air for ever). The order
    // waits for the troop to be on its feet again.
    if (gatherArea && FlyingAbout())
        _orderWhileFlying = true;
    else if (gatherArea)
        TransitionTo(EState::Run, Sub(DefenderRun::ESubState::Gather), false,
                     MakeInject(std::make_pair(gatherArea, anchor)));
    // A new order means the troop is no longer home. Until it is marked gathered again,
    // DefenderAttack does not start chases from its delay.
    _completeGather = false;
}

void DefenderBrain::RetreatTo(House* house) {
    // Null only cancels the retreat. The gather area is kept, so the troop has somewhere to return
    // to once the retreat is over.
    _retreatHouse = house;
    if (!house) return;
    if (FlyingAbout()) {
        _orderWhileFlying = true;
        return;
    }
    TransitionTo(EState::Run, Sub(DefenderRun::ESubState::House), false, MakeInject(house));
}

void DefenderBrain::ResumeAfterKnockBack() {
    if (_orderWhileFlying) {
        // The flag only says that an order is waiting; the order itself is in the gather and
        // retreat fields. Of several orders given during one flight, the latest is therefore the
        // one carried out.
        _orderWhileFlying = false;
        BackToGatherArea();
        return;
    }
    TransitionTo(EState::Idle, Sub(DefenderIdle::ESubState::Idle));
}

void DefenderBrain::OnSkillStart() {
    TransitionTo(EState::Skill, Sub(DefenderSkill::ESubState::Cast));
}

void DefenderBrain::OnSkillStop() {
    // DefenderSkill may already have been left through a hit or death, and going home from there
    // would cut that state short.
    if (!InState(EState::Skill)) return;
    // An order that came during a leap is carried out by going back to the area now.
    _orderWhileFlying = false;
    BackToGatherArea();
}

void DefenderBrain::OnCastItemStart(ItemID itemID, InjectPtr injectData) {
    switch (itemID) {
        case ItemID::Warhammer:
            TransitionTo(EState::Item, Sub(DefenderItem::ESubState::Warhammer), false,
                         std::move(injectData));
            return;
        case ItemID::Bomb:
            TransitionTo(EState::Item, Sub(DefenderItem::ESubState::Bomb), false,
                         std::move(injectData));
            return;
        case ItemID::Mines:
            TransitionTo(EState::Item, Sub(DefenderItem::ESubState::Mines), false,
                         std::move(injectData));
            return;
        default:
            break;
    }
    throw std::logic_error(fmt::format("Not implement for {0}", itemID));
}

void DefenderBrain::OnCastItemStop() {
    if (!InState(EState::Item)) return;
    _orderWhileFlying = false;
    BackToGatherArea();
}

// The checks run in order of priority: death, a retreat still in force, already at home, no area,
// and last the run to the anchor.
void DefenderBrain::BackToGatherArea() {
    if (InState(EState::Die)) return;
    // Knocked about on its way into a house: the way in is still the order while the
    // team retreats there.
    if (_retreatHouse) {
        const DefenseTeam* team = _defender ? _defender->defenseTeam() : nullptr;
        // The stored house counts only while the team is still retreating to that same house;
        // otherwise it is forgotten and the gather area applies again.
        if (team && team->state() == DefenseTeam::State::Retreat &&
            team->house() == _retreatHouse) {
            TransitionTo(EState::Run, Sub(DefenderRun::ESubState::House), false,
                         MakeInject(_retreatHouse));
            return;
        }
        _retreatHouse = nullptr;
    }
    // Only an idle troop may stay put. From any other state the call has to lead to a transition,
    // even on the anchor, or the troop would remain in an attack or skill that is over.
    if (InState(EState::Idle) && troop()) {
        const glm::vec3 here = troop()->Position();
        if (Orvel::Util::GeoUtil::DistanceCompare(here, gatherPosition(), OnAnchorDistance()) <= 0)
            return;
        // The rest position belongs to the last arrival, so it counts only while the current order
        // is complete. With a tolerance of 0.6, a troop pushed to rest 2.0 from its anchor stays
        // there while within 0.6 of that spot.
        if (_completeGather &&
            Orvel::Util::GeoUtil::DistanceCompare(here, _restPosition, OnAnchorDistance()) <= 0)
            return;
    }
    if (!_gatherArea) {
        // Never ordered anywhere (or the order had no area): stand where it is.
        TransitionTo(EState::Idle, Sub(DefenderIdle::ESubState::Idle));
        return;
    }
    TransitionTo(EState::Run, Sub(DefenderRun::ESubState::Gather), false,
                 MakeInject(std::make_pair(_gatherArea, _gatherAreaAnchor)));
}

void DefenderBrain::OnStartDie() {
    const DefenderDie::ESubState sub = [&] {
        if (!troop()) return DefenderDie::ESubState::Lying;
        const tw::Transform* head = troop()->GetBone(tw::HumanBone::Head);
        if (!head) return DefenderDie::ESubState::Standing;
        // With the feet at height 3, a head at 4.6 is 1.6 above them and gives Standing; a head at
        // 3.3 gives Lying. A troop without a head bone counts as standing.
        return head->position().y - troop()->Position().y > kStandingHeadHeight
                   ? DefenderDie::ESubState::Standing
                   : DefenderDie::ESubState::Lying;
    }();
    TransitionTo(EState::Die, Sub(sub));
}

void DefenderBrain::OnTakeAttackEffect(const AttackEffectUnit* attackEffect) {
    if (!attackEffect) return;
    // Stored before the transition because OnRigidbodyStop reads its type, and for a stun its
    // duration, when the body comes to rest. The pointer is not owned, so the effect has to
    // outlive the knock-back.
    _lastAttackEffect = attackEffect;
    switch (attackEffect->type()) {
        case AttackEffectType::PushBack:
        case AttackEffectType::PushBackStun:
            // Both kinds push in the same way; they part only when the body stops, where one
            // resumes and the other is stunned.
            TransitionTo(EState::Passive, Sub(DefenderPassive::ESubState::PushBack), true);
            return;
        case AttackEffectType::FlyBack:
            TransitionTo(EState::Passive, Sub(DefenderPassive::ESubState::FlyBack), true);
            return;
    }
}

void DefenderBrain::OnRigidbodyStop() {
    // A body that stops after the troop has died or moved on must not pull it out of its new
    // state.
    if (!InState(EState::Passive) || !_lastAttackEffect) return;
    switch (_lastAttackEffect->type()) {
        case AttackEffectType::FlyBack:
            TransitionTo(EState::Passive, Sub(DefenderPassive::ESubState::GetUp));
            return;
        case AttackEffectType::PushBackStun: {
            const float resistance = stat() ? stat()->AttackEffectResistant() : 0.f;
            // Resistance shortens the stun in proportion: 2 seconds at 0.25 become 1.5, and at 1
            // the stun lasts 0 and ends on its next update.
            TransitionTo(EState::Passive, Sub(DefenderPassive::ESubState::Stun), false,
                         MakeInject(_lastAttackEffect->stunDuration() * (1.f - resistance)));
            return;
        }
        case AttackEffectType::PushBack:
            ResumeAfterKnockBack();
            return;
    }
}

void DefenderBrain::OnMoveArrived() {
    // Arrivals matter only to Run and to the mine carrier; in other states they are dropped.
    if (InState(EState::Run)) {
        _run->OnArrived();
        return;
    }
    if (InState(EState::Item, Sub(DefenderItem::ESubState::Mines))) _item->OnMinesArrived();
}

Attacker* DefenderBrain::ScanTarget(float range, glm::vec3 customSource,
                                    bool meleeScanOnBoat) const {
    // Without settings the defender scans as melee. The boat flag has no effect on a ranged scan.
    const ScanType type = extraAI() ? extraAI()->scanType() : ScanType::Melee;
    switch (type) {
        case ScanType::Range:
            return RangeScanTarget(range, customSource);
        // Commanders and infantry are authored as combative; a defender still looks for
        // the nearest attacker it can reach, as every melee defender does.
        case ScanType::MeleeCombative:
        case ScanType::Melee:
            return MeleeScanTarget(range, customSource, meleeScanOnBoat);
    }
    throw std::logic_error(fmt::format("Not implement for {0}", type));
}

namespace {

// Gathers what one scan needs. The opponents are a span over the side's own list, not a copy, so
// the view must not outlive a change to that list. The host is used unchecked, which is why both
// scans test troop() first.
DefenderScanView<Troop> ViewOf(const DefenderBrain& brain) {
    DefenderScanView<Troop> v;
    const ::Side* opponents = brain.side() ? brain.side()->OpponentSide() : nullptr;
    if (opponents)
        v.opponents =
            std::span<Troop* const>(opponents->troops().data(), opponents->troops().size());
    BrainHost* host = brain.troop();
    v.position = host->Position();
    v.hittable = host->ColliderHittable();
    const tw::Transform* hand = host->GetBone(tw::HumanBone::LeftHand);
    // Without a left-hand bone, the hittable point of the collider stands in for the hand.
    v.leftHand = hand ? hand->position() : v.hittable;
    v.enemyMapMask = brain.enemyMapMask;
    v.mapMask = brain.mapMask;
    return v;
}

Attacker* AsAttacker(Troop* troop) {
    // The scan works on plain troops; null, or a troop that is not an attacker, comes out as null.
    return dynamic_cast<Attacker*>(troop);
}

}  // namespace

Attacker* DefenderBrain::MeleeScanTarget(float range, glm::vec3 customSource,
                                         bool includeOnBoat) const {
    if (!troop()) return nullptr;
    const PhysicsScanRays rays;
    const DefenderTargetScan<Troop, PhysicsScanRays> scan(rays);
    return AsAttacker(scan.MeleeScanTarget(ViewOf(*this), range, customSource, includeOnBoat));
}

Attacker* DefenderBrain::RangeScanTarget(float range, glm::vec3 customSource) const {
    if (!troop()) return nullptr;
    const PhysicsScanRays rays;
    const DefenderTargetScan<Troop, PhysicsScanRays> scan(rays);
    return AsAttacker(scan.RangeScanTarget(ViewOf(*this), range, customSource));
}

}  // namespace Battle::TroopFSM
