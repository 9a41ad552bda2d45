/*
 * Moves a mine from its carrier's hands through a thrown arc to the ground, where an enemy's touch
 * sets it off. _state decides what may happen: Update follows the hands only while carrying, the
 * tween's end arms the trigger, and a touch counts only when lying. Setup has to come before
 * Throw, and pooling or disabling clears the state from any stage.
 */
#include "troops/projectiles/Mine.h"

#include "config/PresentationConfig.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "flow/BattleTrace.h"
#include "flow/ColliderHelper.h"
#include "flow/LayerHelper.h"
#include "presentation/EffectHelper.h"
#include "troops/DefenderCommander.h"
#include "troops/projectiles/Projectile.h"
#include "util/PoolHelper.h"

namespace {

Troop* TroopOf(const tw::Collider& collider) {
    if (Troop* troop = ColliderHelper::GetOnParent<Troop>(&collider)) return troop;
    return collider.gameObject().GetComponentInParent<Troop>(true);
}

}  // namespace

void Mine::Serialize(tw::Archive& ar) {
    ar.Field("_collider", _collider);
    ar.Field("_explosiveRange", _explosiveRange, 0.f, 100.f);
}

void Mine::Awake() {
    if (!_collider) _collider = GetComponent<tw::Collider>();
}

void Mine::Setup(DefenderCommander* carrier, const AttackConfig* attack) {
    // A jump still running from earlier use would otherwise complete later and arm the mine in its
    // carrier's hands.
    _throwTween.Kill();
    _carrier = carrier;
    _attack = attack;
    // Kept apart from the carrier, so the friend test and the blast don't need to ask the carrier
    // later.
    _side = carrier ? carrier->Side() : nullptr;
    _carrierLeftHand = carrier ? carrier->GetBone(tw::HumanBone::LeftHand) : nullptr;
    _carrierRightHand = carrier ? carrier->GetBone(tw::HumanBone::RightHand) : nullptr;
    _state = State::Carrying;
    if (_collider) {
        _collider->SetTrigger(true);
        _collider->SetEnabled(false);
    }
    // Places the mine at the hands at once; with no living, active carrier it is pooled here,
    // before Setup returns.
    Update();
}

void Mine::Throw(glm::vec3 target) {
    // Leaving Carrying stops Update from writing the position against the tween; from here on
    // Update no longer pools the mine when its carrier falls.
    _state = State::Throwing;
    _throwTween.Kill();
    _throwTween = tw::DoJump(transform(), target, throwJumpPower, 1, throwSeconds)
                      .SetEase(tw::Ease::Linear)
                      .OnComplete([this] {
                          _state = State::Lying;
                          if (_collider) _collider->SetEnabled(true);
                          if (BattleTrace::On())
                              BattleTrace::Emit("mine_armed",
                                                {{"troop", _carrier ? _carrier->traceName() : ""}});
                      });
}

void Mine::Update() {
    if (_state != State::Carrying) return;
    // A carrier that fell (or was taken back to its pool) drops nothing: the mine goes.
    if (!_carrier || !_carrier->IsAlive() || !_carrier->gameObject().activeInHierarchy()) {
        PoolThis();
        return;
    }
    // Midpoint of both hands: at heights 1.0 and 1.4 it is 1.2, and carryLift is added below.
    // Unless both bones exist, the carrier's chest serves instead.
    glm::vec3 hands;
    if (_carrierLeftHand && _carrierRightHand)
        hands = (_carrierLeftHand->position() + _carrierRightHand->position()) * 0.5f;
    else
        hands = _carrier->Position() + Projectile::troopChest;
    transform().SetPosition(hands + glm::vec3(0.f, carryLift, 0.f));
}

// Parked by whoever pooled it (its carrier drops an unthrown mine too): disarmed, so a
// stale state cannot be read as carried or armed.
void Mine::OnDisable() {
    _throwTween.Kill();
    _state = kNoState;
}

void Mine::OnTriggerEnter(tw::Collider& other) {
    if (_state != State::Lying) return;
    const int layer = other.gameObject().layer();
    if (layer != LayerHelper::attackerLayer && layer != LayerHelper::defenderLayer) return;
    Troop* troop = TroopOf(other);
    if (!troop || troop->Side() == _side) return;
    Explode();
}

void Mine::Explode() {
    const glm::vec3 position = transform().position();
    const int hits = Projectile::ExplodeAt(position, _side, _attack, _explosiveRange);
    if (const EffectsConfig* effects = EffectHelper::Config())
        EffectHelper::PlayVFX(effects->MineExplosive(), position);
    Projectile::TraceExplosion("Mine", hits);
    PoolThis();
}

void Mine::PoolThis() {
    if (_state == kNoState) return;
    // Cleared before the rest, so that a nested or repeated call returns at the check above.
    _state = kNoState;
    _throwTween.Kill();
    if (_collider) _collider->SetEnabled(false);
    Orvel::Util::PoolHelper::TryPool(&gameObject());
}

TW_COMPONENT(Mine)
