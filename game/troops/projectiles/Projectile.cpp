/*
 * Carries a projectile from launch to removal. The SetupAndFire overloads record the aim and meet
 * in StartFly, which works out the velocity and enters Fly; Update then places the object from the
 * time since launch, and OnTriggerEnter passes contacts to the OnHitTroop and OnHitMap of the
 * kind. A kind answers with DamageTroop or ExplodeAt and then sticks or pools the object. PoolThis
 * is the common exit, and kNoState marks a projectile that is not in play, so late updates and
 * contacts are dropped.
 */
#include "troops/projectiles/Projectile.h"

#include "troops/projectiles/ProjectileUtil.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "battle/sides/Side.h"
#include "config/AttackConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "flow/BattleTrace.h"
#include "flow/ColliderHelper.h"
#include "flow/GameManager.h"
#include "flow/LayerHelper.h"
#include "presentation/EffectHelper.h"
#include "troops/Troop.h"
#include "util/PoolHelper.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace {

constexpr float kSameSpotSquared = 1e-10f;

float HorizontalDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

bool InsideFlyBounds(glm::vec3 p) {
    return glm::all(glm::greaterThanEqual(p, Projectile::flyBoundsMin)) &&
           glm::all(glm::lessThanEqual(p, Projectile::flyBoundsMax));
}

// The troop behind a hit volume: the volume sits on a child of the troop's object.
Troop* TroopOf(const tw::Collider& collider) {
    if (Troop* troop = ColliderHelper::GetOnParent<Troop>(&collider)) return troop;
    return collider.gameObject().GetComponentInParent<Troop>(true);
}

float SeaLevel() {
    GameManager* gm = GameManager::Ins();
    Island* island = gm && gm->Battlefield() ? gm->Battlefield()->island() : nullptr;
    return island ? island->SeaLevel() : 0.f;
}

}  // namespace

void Projectile::Serialize(tw::Archive& ar) {
    ar.Field("_collider", _collider);
    ar.Field("_rigidbody", _rigidbody);
}

void Projectile::Awake() {
    if (!_collider) _collider = GetComponent<tw::Collider>();
    if (!_rigidbody) _rigidbody = GetComponent<tw::Rigidbody>();
    // A projectile only acts on troops' hit volumes and the map (OnTriggerEnter), and so
    // does a mine: contact tests with other projectiles (a volley flies as a bunch) and
    // with troops' bodies on the default layer would find nothing anyone reacts to. Fired,
    // it takes its side's layer (FlyAsShotOf), which passes through that side as well.
    const int own = gameObject().layer();
    const int defaultLayer = LayerHelper::NameToLayer(LayerHelper::defaultName);
    const int attackerShots = LayerHelper::NameToLayer(LayerHelper::attackerProjectileName);
    const int defenderShots = LayerHelper::NameToLayer(LayerHelper::defenderProjectileName);
    const int attackers = LayerHelper::NameToLayer(LayerHelper::attackerName);
    const int defenders = LayerHelper::NameToLayer(LayerHelper::defenderName);
    auto ignore = [](int a, int b) {
        // Negative layer numbers are skipped, and a pair already ignored is left alone, so it does
        // no harm that own can equal a shot layer or that each Awake repeats this.
        if (a >= 0 && b >= 0 && !tw::Physics::GetIgnoreLayerCollision(a, b))
            tw::Physics::IgnoreLayerCollision(a, b);
    };
    for (int shots : {own, attackerShots, defenderShots})
        for (int other : {own, attackerShots, defenderShots, defaultLayer}) ignore(shots, other);
    ignore(attackerShots, attackers);
    ignore(defenderShots, defenders);
}

void Projectile::FlyAsShotOf(const Troop* shooter) {
    // The side is read from the layer of the shooter's collider. Without a shooter or collider, or
    // on another layer, the projectile keeps the layer it has.
    const tw::Collider* hit = shooter ? shooter->collider() : nullptr;
    const int side = hit ? hit->gameObject().layer() : -1;
    int layer = gameObject().layer();
    if (side >= 0 && side == LayerHelper::attackerLayer)
        layer = LayerHelper::attackerProjectileLayer;
    else if (side >= 0 && side == LayerHelper::defenderLayer)
        layer = LayerHelper::defenderProjectileLayer;
    if (layer >= 0 && layer != gameObject().layer()) gameObject().SetLayer(layer);
}

// ---- launch -------------------------------------------------------------------------

void Projectile::SetupAndFire(glm::vec3 start, tw::Transform* target, glm::vec3 targetOffset,
                              float setupVelocity) {
    _start = start;
    _targetObject = target;
    _targetObjectOffset = targetOffset;
    _orbit = Orbit::Parabol;
    _chase = Chasing::Chase;
    // Zero tells StartFly to work out the angle itself; it is reset on each launch because a
    // pooled object may still hold a lob's angle.
    _customInitAlpha = 0.f;
    _setupVelocity = setupVelocity;
    StartFly();
}

void Projectile::SetupAndFire(glm::vec3 start, glm::vec3 target, Orbit orbit, float setupVelocity) {
    _start = start;
    _targetObject = nullptr;
    _targetPoint = target;
    _orbit = orbit;
    _chase = Chasing::Free;
    _customInitAlpha = 0.f;
    _setupVelocity = setupVelocity;
    StartFly();
}

void Projectile::SetupAndFire(glm::vec3 start, glm::vec3 target, float customInitAlpha,
                              float setupVelocity) {
    _start = start;
    _targetObject = nullptr;
    _targetPoint = target;
    _orbit = Orbit::Parabol;
    _chase = Chasing::Free;
    _customInitAlpha = customInitAlpha;
    _setupVelocity = setupVelocity;
    StartFly();
}

void Projectile::StartFly() {
    _lastPosition = _start;
    if (_chase == Chasing::Chase && !_targetObject) _chase = Chasing::Free;
    if (_chase == Chasing::Chase) {
        // The aim point is frozen here; FlyUpdate measures the target's later movement against it.
        _targetStart = _targetObject->position() + _targetObjectOffset;
        _lastTargetPosition = _targetObject->position();
    } else {
        _targetStart = _targetPoint;
    }
    _initVelocity = glm::vec3(0.f);
    _timescale = 1.f;
    _parabolTheoryFlyTime_1 = 0.f;

    // The flight is written straight to the transform, so the body is kinematic and contacts
    // arrive through OnTriggerEnter.
    if (_collider) _collider->SetTrigger(true);
    if (_rigidbody) _rigidbody->SetKinematic(true);

    if (_orbit == Orbit::Line) {
        // The distance test below also keeps normalize from dividing by zero, and the negated
        // comparison rejects a NaN speed too.
        const glm::vec3 d = _targetStart - _start;
        // A line at no speed would hang in the air for good.
        if (glm::dot(d, d) < kSameSpotSquared || !(_setupVelocity > 0.f)) {
            CannotShoot();
            return;
        }
        _initVelocity = glm::normalize(d) * _setupVelocity;
    } else {
        const float alpha =
            _customInitAlpha != 0.f ? _customInitAlpha : CalculateInitAlpha(_start, _targetStart);
        const auto init =
            Orvel::Util::ProjectileUtil::CalculateInitVelocity(_start, _targetStart, alpha);
        if (!init.success) {
            CannotShoot();
            return;
        }
        _initVelocity = init.velocity;
        // A lob takes at most as long as the horizontal distance at the nominal speed, and
        // never runs more than twice as fast as real time.
        const float nominal =
            _setupVelocity > 0.f ? HorizontalDistance(_start, _targetStart) / _setupVelocity : 0.f;
        // For 20 units at speed 20 the nominal time is 1 s. A parabola of 1.5 s gets timescale 1.5
        // and lands after 1 s; one of 3 s is held to 2 and lands after 1.5 s; one of 0.5 s stays
        // at 1.
        _timescale = nominal > 0.f ? init.flyTime / nominal : 1.f;
        _timescale = glm::clamp(_timescale, 1.f, 2.f);
        _parabolTheoryFlyTime_1 = 1.f / init.flyTime;
    }

    // Placed before ChangeState switches the collider on, so contacts start at the launch point
    // and not wherever the object last was.
    transform().SetPosition(_start);
    SetForward(_targetStart - _start);
    _state = kNoState;
    ChangeState(State::Fly);
}

float Projectile::landingSeconds() const {
    if (_orbit != Orbit::Parabol || _parabolTheoryFlyTime_1 <= 0.f) return 0.f;
    // Undoes the reciprocal: a 3 s parabola at timescale 2 gives 1 / (1/3 * 2) = 1.5 s.
    return 1.f / (_parabolTheoryFlyTime_1 * _timescale);
}

// ---- per frame ----------------------------------------------------------------------

void Projectile::ChangeState(State state) {
    _state = state;
    _stateEnter = tw::Time::time();
    const bool flying = state == State::Fly;
    // Contacts are wanted only in flight; a stuck projectile must not hit again.
    if (_collider) _collider->SetEnabled(flying);
    if (_rigidbody) _rigidbody->SetEnabled(flying);
}

void Projectile::Update() {
    if (_state == State::Stick) {
        StickUpdate();
    } else if (_state == State::Fly) {
        FlyUpdate();
    } else {
        return;
    }
    // Pooled during the update: the kind has nothing left to move.
    if (_state != kNoState) OnUpdated();
}

glm::vec3 Projectile::CurrentTargetPosition() {
    // Once the target is inactive its last seen position stays the aim, so the shot finishes its
    // flight instead of following a disabled object.
    if (_targetObject && _targetObject->gameObject().activeInHierarchy())
        _lastTargetPosition = _targetObject->position();
    return _lastTargetPosition;
}

void Projectile::FlyUpdate() {
    const double now = tw::Time::time();
    if (now <= _stateEnter) return;
    // The position comes from the total flight time, not from adding up steps, so frame length
    // does not change the path.
    const float t = static_cast<float>(now - _stateEnter);

    glm::vec3 position;
    if (_orbit == Orbit::Line) {
        position = _start + _initVelocity * t;
    } else {
        const float tt = t * _timescale;
        position =
            Orvel::Util::ProjectileUtil::CalculateProjectilePosition(_start, _initVelocity, tt);
        if (_chase == Chasing::Chase) {
            // Bent linearly toward where the target has gone, fully by the theoretical
            // landing time.
            const glm::vec3 drift = CurrentTargetPosition() + _targetObjectOffset - _targetStart;
            // With a parabola time of 2 s and a target that has moved 3 units, the bend is 1.5
            // units at tt = 1 and the full 3 at tt = 2.
            position += drift * (tt * _parabolTheoryFlyTime_1);
        }
    }

    transform().SetPosition(position);
    SetForward(position - _lastPosition);
    _lastPosition = position;

    // Also the way out for a shot that meets nothing. Pooling resets the state, so Update then
    // skips OnUpdated.
    if (!InsideFlyBounds(position)) PoolThis();
}

void Projectile::StickUpdate() {
    if (tw::Time::time() - _stateEnter >= stickSeconds) PoolThis();
}

void Projectile::SetForward(glm::vec3 direction) {
    if (glm::dot(direction, direction) < 1e-10f) return;
    transform().SetRotation(tw::LookRotation(glm::normalize(direction)));
}

// ---- contacts -----------------------------------------------------------------------

void Projectile::OnTriggerEnter(tw::Collider& other) {
    if (_state == kNoState) return;
    if (_state == State::Stick) tw::LogError("OnTriggerEnter");

    const int layer = other.gameObject().layer();
    if (layer == LayerHelper::attackerLayer || layer == LayerHelper::defenderLayer) {
        if (Troop* troop = TroopOf(other)) OnHitTroop(troop);
    } else if (layer == LayerHelper::mapLayer) {
        if (ColliderHelper::IsSea(&other)) {
            // The projectile falls on through the water and leaves by the bounds test.
            const EffectsConfig* effects = EffectHelper::Config();
            const glm::vec3 p = transform().position();
            if (effects) EffectHelper::PlayVFX(effects->WaterSplashSmall(), {p.x, SeaLevel(), p.z});
        } else {
            OnHitMap(&other);
        }
    }
}

// ---- sticking and removal -----------------------------------------------------------

void Projectile::StickTo(tw::Transform* parent, glm::vec3 localPosition) {
    // Switches the collider off before reparenting. With no parent the projectile just stays where
    // it is until the sticking time is over.
    ChangeState(State::Stick);
    if (!parent) return;
    // The offset is added in world axes; the parent's rotation and scale do not turn or stretch
    // it.
    transform().SetPosition(parent->position() + localPosition);
    transform().SetParent(parent, true);
}

void Projectile::StickTo(tw::Collider* mapCollider) {
    if (!mapCollider) {
        StickTo(static_cast<tw::Transform*>(nullptr), glm::vec3(0.f));
        return;
    }
    const tw::Bounds box = mapCollider->bounds();
    // Pulls the projectile onto the collider's box: with a box from 0 to 10 on x, 10.3 becomes 10,
    // while a point inside the box stays.
    const glm::vec3 closest = glm::clamp(transform().position(), box.min, box.max);
    tw::Transform& holder = mapCollider->transform();
    StickTo(&holder, closest - holder.position());
}

void Projectile::StickTo(Troop* troop) {
    if (!troop) return;
    const ProjectileStickInfo info = troop->GetProjectileStickInfo(*this);
    StickTo(info.parent, info.offset);
}

void Projectile::PoolThis() {
    if (gameObject().isDestroying()) return;
    // A second call on a pooled object stops here. A launch that failed before flight can also be
    // in kNoState, but its object is still active and goes on to the pool.
    if (_state == kNoState && !gameObject().activeSelf()) return;
    _state = kNoState;
    _targetObject = nullptr;
    if (_collider) _collider->SetEnabled(false);
    Orvel::Util::PoolHelper::TryPool(&gameObject());
}

// A failed launch ends in the pool, so a kind must check state() before touching the object
// further.
void Projectile::CannotShoot() {
    tw::LogError("Projectile can't shoot!");
    PoolThis();
}

// ---- aiming helpers -----------------------------------------------------------------

float Projectile::CalculateInitAlpha(glm::vec3 start, glm::vec3 end) {
    const float h = std::abs(start.y - end.y);
    const glm::vec3 raised = end + glm::vec3(0.f, h * additonalHeightTimes, 0.f);
    const float d = HorizontalDistance(start, raised);
    // A target straight above or below has no horizontal distance; it gets 0 here, which avoids
    // the division, and minAngle is applied next.
    const float angle = d == 0.f ? 0.f : glm::degrees(std::atan((raised.y - start.y) / d));
    return std::max(angle, minAngle);
}

float Projectile::CalculateLobAlpha(glm::vec3 start, glm::vec3 end, float height) {
    const float half = HorizontalDistance(start, end) * 0.5f;
    // The angle points at a spot height above the halfway point: 20 units apart and height 10 give
    // atan2(10, 10) = 45 degrees. atan2 also copes with a distance of 0.
    return glm::degrees(std::atan2(height, half));
}

std::pair<glm::vec3, glm::vec3> Projectile::CalculateFakeMiddleEnd(glm::vec3 start,
                                                                   const Troop* target) {
    const glm::vec3 end = GetTargetShootInfo(target);
    const glm::vec3 raised =
        end + glm::vec3(0.f, std::abs(start.y - end.y) * additonalHeightTimes, 0.f);
    const glm::vec3 d = raised - start;
    const float length = glm::length(d);
    // Long shots take a point fakeMiddleDistance along the raised line, shorter ones its midpoint.
    // The returned end is the unraised chest.
    const glm::vec3 middle = length > fakeMiddleDistance ? start + d / length * fakeMiddleDistance
                                                         : (start + raised) * 0.5f;
    return {middle, end};
}

std::pair<glm::vec3, glm::vec3> Projectile::GetHunterTargetShootInfo(const Troop* hunter,
                                                                     const Troop* target) {
    return {BonePosition(hunter, true), GetTargetShootInfo(target)};
}

glm::vec3 Projectile::GetTargetShootInfo(const Troop* target) {
    return target ? target->Position() + troopChest : troopChest;
}

// Tries the hand bone, then the chest above the troop's position, then the bare offset when there
// is no troop.
glm::vec3 Projectile::BonePosition(const Troop* troop, bool leftHand) {
    if (!troop) return troopChest;
    if (tw::Transform* bone =
            troop->GetBone(leftHand ? tw::HumanBone::LeftHand : tw::HumanBone::RightHand))
        return bone->position();
    return troop->Position() + troopChest;
}

// ---- damage -------------------------------------------------------------------------

void Projectile::DamageTroop(Troop* target, Troop* attacker, const AttackConfig* attack) {
    if (!target || !attack) return;
    // Without an attacker the hit counts as coming from the projectile's position and carries
    // plain damage with no effects.
    if (attacker)
        target->TakeDamageFrom(attacker, *attack);
    else
        target->TakeDamageFrom(transform().position(), nullptr, nullptr, attack->damage());
    if (BattleTrace::On())
        BattleTrace::Emit("projectile_hit", {{"kind", KindName()}, {"troop", target->traceName()}});
}

int Projectile::ExplodeAt(glm::vec3 position, Side* ownSide, const AttackConfig* attack,
                          float range) {
    Side* enemies = ownSide ? ownSide->OpponentSide() : nullptr;
    // The enemies are found through the own side, so a shot without a side hurts no one.
    if (!enemies || !attack) return 0;
    // Damage may take troops off the side's list while we walk it.
    const std::vector<Troop*> troops = enemies->troops();
    int hits = 0;
    for (Troop* troop : troops) {
        // Asked again for each troop, since an earlier hit in this same blast may have changed the
        // answer.
        if (!troop || !troop->IsDamageable()) continue;
        // Measured in three dimensions to the troop's position; a troop at exactly range is hit,
        // and the same attack applies at any distance within it.
        if (glm::distance(troop->Position(), position) > range) continue;
        TakeBlast(troop, position, *attack);
        ++hits;
    }
    return hits;
}

void Projectile::TakeBlast(Troop* troop, glm::vec3 position, const AttackConfig& attack) {
    const AttackEffectUnit* effect = nullptr;
    const AttackEffectUnit* dead = nullptr;
    // Both effects are looked up for the troop struck, and stay null when the attack has no effect
    // config, which leaves plain damage.
    if (const AttackEffectConfig* effects = attack.effect())
        std::tie(effect, dead) = effects->GetEffect(troop->AsStruck());
    troop->TakeDamageFrom(position, effect, dead, attack.damage());
}

void Projectile::TraceExplosion(const char* kind, int hits) {
    if (BattleTrace::On()) BattleTrace::Emit("explosion", {{"kind", kind}, {"hits", hits}});
}

TW_COMPONENT(Projectile)
