/*
 * Turns orders, knock-backs and skill events into state transitions, and keeps the facts that
 * outlive a single state: the house order, the boat flags, the depart path and the last effect. An
 * order for a house is stored even when it cannot be acted on, and BackToAttackHouse picks it up
 * once the raider is free. A landing goes through OnBoat, OffBoat and OnDepartArrived, with
 * _onBoat staying true until the walk has arrived. States call back into the shared operations
 * here when they finish.
 */
#include "troops/fsm/AttackerBrain.h"

#include "config/AttackConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "flow/BattleTrace.h"
#include "troops/fsm/AttackerAttack.h"
#include "troops/fsm/AttackerDie.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/AttackerIdle.h"
#include "troops/fsm/AttackerPassive.h"
#include "troops/fsm/AttackerRun.h"
#include "troops/fsm/AttackerSkill.h"
#include "troops/fsm/BrainHost.h"
#include "util/NavMeshUtil.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace Battle::TroopFSM {

namespace {
constexpr float kNearestWalkableDistance = 100.f;
// A head this high above the feet: the troop is still on its feet when it dies.
constexpr float kStandingHeadHeight = 1.f;
constexpr float kAllHousesDestroyedRange = 100.f;

template <typename E>
int Sub(E e) {
    return static_cast<int>(e);
}
}  // namespace

AttackerBrain::AttackerBrain(AttackerHost& host) : Brain(BrainKind::Attacker), _attacker(&host) {}

AttackerBrain::~AttackerBrain() = default;

void AttackerBrain::OnSetup() {
    _idle = AddState<AttackerIdle>();
    _run = AddState<AttackerRun>();
    _attack = AddState<AttackerAttack>();
    _skill = AddState<AttackerSkill>();
    _passive = AddState<AttackerPassive>();
    _die = AddState<AttackerDie>();
}

// Clears the landing flags and the old path, so that the next OffBoat starts a fresh walk and
// ReportDepartDone can notify the team again.
void AttackerBrain::OnBoat(tw::Transform* boatAnchor) {
    _onBoat = true;
    _sentAshore = false;
    _departReported = false;
    _departPath.clear();
    _attacker->RequestBoard(*troopKey(), boatAnchor);
    TransitionTo(EState::Idle, Sub(AttackerIdle::ESubState::Idle), true);
}

void AttackerBrain::OffBoat(std::vector<glm::vec3> departPath) {
    _attacker->RequestGoAshore(*troopKey());
    _sentAshore = true;
    // Copied before the move below empties departPath. ResumeNormalBehaviour needs the landing
    // point if the walk is interrupted.
    _departPath = departPath;
    TransitionTo(EState::Run, Sub(AttackerRun::ESubState::Depart), false,
                 MakeInject(std::move(departPath)));
}

void AttackerBrain::CommandTargetHouse(House* house, glm::vec3 standPosition) {
    // Stored before the state check below, because a postponed order is later carried out from
    // _targetHouse and _houseStand alone.
    _targetHouse = house;
    // Shifts the stand by less than one unit on the ground plane, so raiders sent to the same
    // position seldom share one exact spot.
    glm::vec3 offset = tw::Random::InsideUnitSphere();
    offset.y = 0.f;
    _houseStand =
        Orvel::Util::NavMeshUtil::GetNearestWalkable(standPosition + offset, kNearestWalkableDistance);
    // A raider that is knocked back, casting or still walking off its boat keeps the
    // order and goes to the house once it is done: running now would cut the push short
    // or ask a raider on its boat for the agent.
    if (InState({EState::Passive, EState::Skill, EState::Die}) || _onBoat) return;
    TransitionTo(EState::Run, Sub(AttackerRun::ESubState::House), false,
                 MakeInject(std::make_pair(_targetHouse, _houseStand)));
}

// Uses the house from the last CommandTargetHouse. Unlike that order, a throw refused here is not
// remembered, so it has to be called again.
void AttackerBrain::CommandThrowHouse() {
    if (InState({EState::Passive, EState::Skill, EState::Die})) return;
    TransitionTo(EState::Attack, Sub(AttackerAttack::ESubState::House), false,
                 MakeInject(_targetHouse));
}

void AttackerBrain::OnSkillStart(Troop* target) {
    if (InState(EState::Die)) return;
    if (BattleTrace::On()) {
        const SkillExtraConfig* skill = stat() ? stat()->skillExtra() : nullptr;
        BattleTrace::Emit("skill_cast", {{"troop", troop()->traceName()},
                                         {"skill", skill ? skill->TypeName() : "none"}});
    }
    TransitionTo(EState::Skill, Sub(AttackerSkill::ESubState::Cast), false, MakeInject(target));
}

void AttackerBrain::OnSkillStop() {
    // A sequence outlives its state: a raider knocked back or killed meanwhile stays
    // where that put it.
    if (!InState(EState::Skill)) return;
    if (_onBoat)
        TransitionTo(EState::Idle, Sub(AttackerIdle::ESubState::Idle));
    else
        BackToAttackHouse();
}

void AttackerBrain::OnStartDie() {
    // A head at 1.6 above the feet gives Standing, one at 0.4 gives Lying, and exactly 1 counts as
    // Lying.
    const int sub = _attacker->HeadHeight() > kStandingHeadHeight
                        ? Sub(AttackerDie::ESubState::Standing)
                        : Sub(AttackerDie::ESubState::Lying);
    TransitionTo(EState::Die, sub);
}

void AttackerBrain::OnTakeAttackEffect(const AttackEffectUnit* attackEffect) {
    if (!attackEffect || InState(EState::Die)) return;
    // Kept for OnRigidbodyStop, which has no effect passed to it. PushBack and PushBackStun enter
    // the same sub-state below and part ways only when the body comes to rest.
    _lastAttackEffect = LastEffect{attackEffect->type(), attackEffect->stunDuration()};
    switch (attackEffect->type()) {
        case AttackEffectType::PushBack:
        case AttackEffectType::PushBackStun:
            TransitionTo(EState::Passive, Sub(AttackerPassive::ESubState::PushBack));
            break;
        case AttackEffectType::FlyBack:
            TransitionTo(EState::Passive, Sub(AttackerPassive::ESubState::FlyBack));
            break;
        default:
            break;
    }
}

// Second half of a knock-back. A flown raider gets up, a stunned one waits out its stun, and a
// merely pushed one resumes at once. A stop reported outside Passive changes nothing.
void AttackerBrain::OnRigidbodyStop() {
    if (!_lastAttackEffect || !InState(EState::Passive)) return;
    switch (_lastAttackEffect->type) {
        case AttackEffectType::FlyBack:
            TransitionTo(EState::Passive, Sub(AttackerPassive::ESubState::GetUp));
            break;
        case AttackEffectType::PushBackStun: {
            // Resistance is a fraction taken off the stun: 2 seconds at 0.25 leaves 1.5, and
            // without stats the full time applies.
            const float resistance = stat() ? stat()->AttackEffectResistant() : 0.f;
            TransitionTo(EState::Passive, Sub(AttackerPassive::ESubState::Stun), false,
                         MakeInject(_lastAttackEffect->stunDuration * (1.f - resistance)));
            break;
        }
        case AttackEffectType::PushBack:
            ResumeNormalBehaviour();
            break;
        default:
            break;
    }
}

void AttackerBrain::OnReachDestination() {
    if (InState(EState::Run)) _run->OnArrival();
}

AttackerBrain::ScanChoice AttackerBrain::ScanSkillOrNormal(float normalRange) {
    const TroopStatConfig* s = stat();
    const SkillExtraConfig* skill = s ? s->skillExtra() : nullptr;
    const double now = tw::Time::time();
    // The skill is tried before any normal target. It may be null here and is dereferenced just
    // below, so this relies on CanCast refusing a null skill.
    if (_skillBudget.CanCast(skill, now, _onBoat)) {
        if (Troop* target = _attacker->SkillScanTarget(skill->ScanXZDistance().y,
                                                       skill->ScanYDistance())) {
            troop()->StartCastSkill(SkillParams{target});
            // Only a skill that really started owns the decision; a kind that could not
            // cast it (or has no skill code) still fights normally.
            if (InState(EState::Skill)) {
                // Charged only after the cast has taken hold, so a failed attempt costs nothing
                // from the budget.
                _skillBudget.OnCast(now);
                return {true, target};
            }
        }
    }
    // With no house left to go for, both the caller's range and the troop's own scan type are
    // ignored: a caller asking for 5 still scans 100.
    if (_attacker->AllHousesDestroyed())
        return {false, _attacker->MeleeCombativeScanTarget(kAllHousesDestroyedRange)};
    const ScanType scanType = extraAI() ? extraAI()->scanType() : ScanType::Melee;
    switch (scanType) {
        case ScanType::Range:
            return {false, _attacker->RangeScanTarget(normalRange)};
        case ScanType::MeleeCombative:
            return {false, _attacker->MeleeCombativeScanTarget(normalRange)};
        case ScanType::Melee:
            return {false, _attacker->MeleeScanTarget(normalRange)};
    }
    // Reached only by a scan type without a case above, so a new ScanType needs one too.
    throw std::logic_error(fmt::format("Not implement for {0}", scanType));
}

void AttackerBrain::BackToAttackHouse() {
    if (!_targetHouse) {
        TransitionTo(EState::Idle, Sub(AttackerIdle::ESubState::Idle));
        return;
    }
    // Reuses the stand chosen when the order came, so a raider returns to the same spot after each
    // fight.
    TransitionTo(EState::Run, Sub(AttackerRun::ESubState::House), false,
                 MakeInject(std::make_pair(_targetHouse, _houseStand)));
}

void AttackerBrain::ResumeNormalBehaviour() {
    // Must come before the _onBoat test, which is also true during this walk and would leave the
    // raider idling on the way. For a path A, B, C only C is injected, so the corners already
    // passed are not walked again.
    if (IsWalkingAshore() && !_departPath.empty()) {
        // Knocked about on the way off the boat: finish the walk to the landing point,
        // so the raider gets ashore (and its land behaviour) after all.
        TransitionTo(EState::Run, Sub(AttackerRun::ESubState::Depart), false,
                     MakeInject(std::vector<glm::vec3>{_departPath.back()}));
        return;
    }
    if (_onBoat)
        TransitionTo(EState::Idle, Sub(AttackerIdle::ESubState::Idle));
    else
        BackToAttackHouse();
}

void AttackerBrain::OnDepartArrived() {
    // Also ends IsWalkingAshore, so a later knock-back sends the raider to its house and not to
    // the landing point.
    _onBoat = false;
    // An order that came while it was still walking is carried out now.
    if (_targetHouse)
        BackToAttackHouse();
    else
        TransitionTo(EState::Idle, Sub(AttackerIdle::ESubState::Idle));
}

void AttackerBrain::ReportDepartDone() {
    if (_departReported) return;
    // Set before the call, so a host that comes back here during it is not notified twice.
    _departReported = true;
    _attacker->OnRunDepartDone();
}

}  // namespace Battle::TroopFSM
