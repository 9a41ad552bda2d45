/*
 * Gives a troop its life from set-up to pool: it owns the handlers for navigation, physics and
 * health and, when given one, a brain that decides what to do with them. Set-up clears what the
 * previous life left behind, then wires statistics, handlers, animator and brain in a fixed order
 * before the team hears of the troop. Requests carry the troop's own key and are dropped for any
 * other, while the move method decides whether the agent, the physics body or plain transform
 * writes move it. A hit goes through defence to health, then either into a push, whose end decides
 * between death and getting up, or straight into death. Death kills the tracked sequences first
 * and returns the object to the pool last, after a delay with a brain and at the end of the frame
 * without one.
 */
#include "troops/Troop.h"

#include "battle/Island.h"
#include "battle/sides/Side.h"
#include "battle/sides/Team.h"
#include "config/AttackConfig.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "config/TroopStatConfig.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Sequence.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/Shortcut.h"
#include "presentation/EffectHelper.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"
#include "util/GeoUtil.h"
#include "util/PoolHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

const char* CauseName(Troop::DeathCause cause) {
    switch (cause) {
        case Troop::DeathCause::Hit:
            return "hit";
        case Troop::DeathCause::Sea:
            return "sea";
        case Troop::DeathCause::OffMesh:
            return "offmesh";
        case Troop::DeathCause::House:
            return "house";
    }
    // Reached only by a value outside the enumeration; the switch has no default so that a
    // compiler can warn about a cause added later.
    return "hit";
}

// Removes every occurrence, not just a trailing one: "Pike(Clone)(Clone)" becomes "Pike".
// Searching again from the start also catches a marker that forms when the text around an erased
// one closes up.
std::string WithoutClone(std::string name) {
    static constexpr std::string_view kClone = "(Clone)";
    for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone))
        name.erase(at, kClone.size());
    return name;
}

// Null whenever the game configuration, its audio part, the statistics or the troop sounds are
// absent, so callers have to test the result before picking a clip.
const TroopSoundConfig* KindSounds(const TroopStatConfig* stat) {
    const GameConfig* config = Shortcut::Config();
    if (!config || !config->Audio() || !stat) return nullptr;
    const TroopsSoundConfig* troops = config->Audio()->sound.troops.get();
    return troops ? &troops->GetTroop(stat->Classify()) : nullptr;
}

// A missing clip, an empty reference or an absent audio service all mean silence, so battle code
// can call this without checking any of them.
void PlaySound(const tw::AssetRef* clip) {
    if (!clip || clip->empty()) return;
    if (AudioService* audio = Shortcut::Audio()) audio->PlaySound(*clip);
}

glm::vec3 Flat(glm::vec3 v) {
    return {v.x, 0.f, v.z};
}

}  // namespace

Troop::Troop() {
    // The brain learns of arrivals through the troop, so it never has to subscribe (or
    // forget to unsubscribe) itself.
    _arrivalToken = _agentHandler.onReachDestination.Add([this] {
        if (_brain) {
            _brain->NotifyMoveArrived();
            return;
        }
        // Only a troop without a brain gets here. An arrival that was not asked for through
        // CommandMoveTo, or whose move was cancelled by a warp, is ignored.
        if (!_moving) return;
        // Cleared before OnMoveArrived, so a next move started from inside that hook keeps its own
        // flag.
        _moving = false;
        if (_animator) _animator->SetAnimation(AnimGroup::Idle);
        OnMoveArrived();
    });
}

Troop::~Troop() = default;

void Troop::Serialize(tw::Archive& ar) {
    ar.Field("_collider", _collider);
    ar.Field("_animator", _animator);
    ar.Field("_sheild", _sheildObject);
    ar.Field("_sheildRadius", _sheildRadius, 0.f, 10.f);
}

void Troop::Awake() {
    // References filled by serialization win; the search only covers the ones left empty.
    // SetupParts may call this again, so every step here has to bear repeating.
    if (!_collider) _collider = gameObject().GetComponentInChildren<tw::Collider>(true);
    if (!_animator) _animator = gameObject().GetComponentInChildren<TroopAnimator>(true);
    _navMeshAgent = gameObject().GetComponent<tw::NavMeshAgent>();
    _rigidbody = gameObject().GetComponent<tw::Rigidbody>();
    _sheild = _sheildObject ? &_sheildObject->transform() : nullptr;
    // The body lives on the root and the hit volume on a child that moves with it: a
    // pushed body would collide with its own hit volume and be flung away. Bodies never
    // meet hit volumes (they still meet the map and each other).
    const int bodyLayer = gameObject().layer();
    // Without a collider both layers compare equal and the collision matrix is left alone. The
    // setting belongs to the pair of layers, not to this troop, hence the check whether it is
    // already made.
    const int hitLayer = _collider ? _collider->gameObject().layer() : bodyLayer;
    if (_rigidbody && hitLayer != bodyLayer &&
        !tw::Physics::GetIgnoreLayerCollision(bodyLayer, hitLayer))
        tw::Physics::IgnoreLayerCollision(bodyLayer, hitLayer);
}

// The delayed return to the pool captures this object, so it must be killed along with the
// sequences or it would fire on a destroyed troop.
void Troop::OnDestroy() {
    KillSequences();
    _poolDelay.Kill();
    _frequencyAgent.StopListen();
}

// ---------------------------------------------------------------- properties

glm::vec3 Troop::Position() const {
    return transform().position();
}

glm::vec3 Troop::Forward() const {
    return transform().forward();
}

bool Troop::IsAlive() const {
    // The flags cover a troop without a brain and the stretch of OnStartDie before the brain is
    // told; the brain's Die state is tested on top of them.
    if (_dying || !_alive) return false;
    return !(_brain && _brain->InState(Battle::TroopFSM::EState::Die));
}

bool Troop::IsSkilling() const {
    return _brain && _brain->InState(Battle::TroopFSM::EState::Skill);
}

bool Troop::IsCommander() const {
    return _stat && _stat->Classify().IsCommander();
}

bool Troop::IsDamageable() const {
    using Battle::TroopFSM::EState;
    if (!IsAlive()) return false;
    // Without a brain there is no knock-back state to protect the troop, so being alive is enough.
    if (!_brain || !_brain->InState(EState::Passive)) return true;
    // Knocked back, only a stun leaves the troop open to hits.
    constexpr int kStun = 1;
    return _brain->InState(EState::Passive, kStun);
}

bool Troop::onBoat() const {
    return _brain && _brain->onBoat();
}

tw::Transform* Troop::GetBone(tw::HumanBone bone) const {
    const auto i = static_cast<size_t>(bone);
    // An index past the table gives null. An empty entry inside it falls through to the animator,
    // so a bone asked for before BuildBones ran can still be found.
    if (i >= _bones.size()) return nullptr;
    if (_bones[i]) return _bones[i];
    // Before set-up built the table.
    return _animator ? _animator->GetBone(bone) : nullptr;
}

StruckTroop Troop::AsStruck() const {
    StruckTroop s;
    // Without statistics the default description goes out, with the boat flag left at its default
    // too.
    if (!_stat) return s;
    const Classify& c = _stat->Classify();
    s.side = c.sideID();
    s.defenderID = c.defenderID();
    s.attackerID = c.attackerID();
    s.onBoat = onBoat();
    return s;
}

// ---------------------------------------------------------------- set-up

void Troop::Setup(::Team* team, const TroopStatConfig* runtimeStat,
                  std::shared_ptr<const TroopAnimConfig> animConfig,
                  std::unique_ptr<Battle::TroopFSM::Brain> brain) {
    SetupParts(team, runtimeStat, std::move(animConfig), std::move(brain));
}

void Troop::SetupTroop(::Team* team, const TroopStatConfig* stat) {
    std::shared_ptr<const TroopAnimConfig> anims;
    const TroopConfig* kind = KindConfig();
    if (kind && !kind->animation().empty()) anims = TroopAnimConfig::Load(kind->animation());
    // No brain is passed, so this troop moves only by the Command methods, reports arrivals
    // through OnMoveArrived and skips the push when hit. Idle is set below because no brain will
    // choose a first animation.
    SetupParts(team, stat, std::move(anims), nullptr);
    if (_animator) _animator->SetAnimation(AnimGroup::Idle);
}

// The order of the numbered steps matters: the handlers call back into the troop for tuning and
// sea level, the brain needs working handlers, and the team is told only once the troop is
// complete.
void Troop::SetupParts(::Team* team, const TroopStatConfig* stat,
                       std::shared_ptr<const TroopAnimConfig> animConfig,
                       std::unique_ptr<Battle::TroopFSM::Brain> brain) {
    // Whatever the previous life left running must not reach this one.
    KillSequences();
    // KillSequences does not cover this delay. Left running, it would put the freshly set-up troop
    // back into the pool.
    _poolDelay.Kill();
    _poolPending = false;
    // Cleared only after KillSequences: for a troop that died, anything its callbacks tried to
    // track during the kill was still refused as belonging to the dead life.
    _dying = false;
    _alive = true;
    _moving = false;
    _deathCause = DeathCause::Hit;
    // Covers a set-up that comes before the engine has called Awake, and parts that were not found
    // the first time.
    if (!_navMeshAgent || !_rigidbody || !_collider || !_animator) Awake();
    if (!_navMeshAgent) {
        tw::LogError("{0} has no navigation agent", gameObject().name());
        _navMeshAgent = gameObject().AddComponent<tw::NavMeshAgent>();
    }
    if (!_rigidbody) {
        tw::LogError("{0} has no physics body", gameObject().name());
        _rigidbody = gameObject().AddComponent<tw::Rigidbody>();
        // The substitute body starts kinematic, so it does not fall before a push asks for
        // physics, and frozen in rotation, so a push cannot tip the troop over.
        _rigidbody->SetKinematic(true);
        _rigidbody->SetFreezeRotation(true);
    }

    // 1.
    _team = team;
    _side = team ? team->side() : nullptr;
    // Replacing the pointer destroys the brain of the previous life; the new one is not set up
    // until step 6, when everything it may use is ready.
    _brain = std::move(brain);
    _stat = stat;
    if (!stat) tw::LogError("{0} has no statistics", gameObject().name());

    // 2.
    _realtimeStat.Setup(this);
    _agentHandler.Setup(this, _navMeshAgent, _selfKey);
    // The first set-up reads the sea level through MoverSeaLevel, which needs the side assigned
    // above. Later set-ups of the same object keep that first value.
    _rigidbodyHandler.Setup(this, _rigidbody, _selfKey);

    // 3.
    _health.Setup(this, _selfKey, stat ? stat->Health() : 1.f);

    // 4. Also drops the subscriptions of the troop's previous life.
    if (_animator) _animator->Setup(this, std::move(animConfig));

    // 5. From "none", so that the switch to Manual always takes effect.
    _moveMethod = static_cast<MoveMethod>(kEnumNone);
    // Manual switches both the agent and the physics body off, so nothing moves the troop until
    // the brain or a command picks another method.
    RequestChangeMoveMethod(_selfKey, MoveMethod::Manual);

    // 6.
    if (_brain) _brain->Setup(*this, _selfKey);

    // 7.
    _hunters.clear();
    _frequencyAgent.StartListen();
    // Comes after the brain, health and movement are ready, since the team may use the troop at
    // once.
    if (team) team->OnTroopBorn(this);
    if (_collider) _collider->SetEnabled(true);

    // 8. A pooled object is set up again and again: the counter goes on the first name.
    if (_baseName.empty()) _baseName = WithoutClone(gameObject().name());
    // With the base name "Pike" and the number 7 the object becomes "Pike-7", while the trace name
    // joins the kind name and the same number with "#". Each set-up draws a new number, so two
    // lives of one pooled object stay apart in the trace.
    const int number = NextCounter();
    gameObject().SetName(fmt::format("{0}-{1}", _baseName, number));
    _traceName = fmt::format("{0}#{1}", KindName(), number);

    // 9.
    BuildBones();

    if (BattleTrace::On())
        BattleTrace::Emit("troop_spawned", {{"troop", _traceName},
                                            {"kind", KindName()},
                                            {"team", team ? team->traceName() : std::string()}});
}

// Looked up once per set-up, so hits and sticking projectiles read a table instead of asking the
// animator each time. Bones the model lacks stay null and readers have to skip them.
void Troop::BuildBones() {
    for (size_t i = 0; i < _bones.size(); ++i) {
        // The end marker stands for the hips, as the animator answers it.
        const auto bone = static_cast<tw::HumanBone>(i);
        _bones[i] = _animator ? _animator->GetBone(bone) : nullptr;
    }
}

// ---------------------------------------------------------------- requests

void Troop::RequestChangeAnim(AnimGroup animGroup, const Key& key) {
    if (key != _selfKey) return;
    if (_animator) _animator->SetAnimation(animGroup);
}

void Troop::RequestSetTransformParent(tw::Transform* parent, const Key& key) {
    if (key != _selfKey) return;
    transform().SetParent(parent, true);
}

void Troop::RequestSetPosition(glm::vec3 position, const Key& key, bool isLocalPosition) {
    if (key != _selfKey) return;
    if (isLocalPosition)
        transform().SetLocalPosition(position);
    else
        transform().SetPosition(position);
}

void Troop::RequestRotationTo(glm::vec3 forward, const Key& key) {
    if (key != _selfKey) return;
    _agentHandler.SetForward(forward, key);
}

void Troop::RequestChangeMoveMethod(const Key& key, MoveMethod moveMethod) {
    if (key != _selfKey) return;
    // Happens before the comparison below, so asking for the current method still cancels a
    // running scripted path. A refused switch to Agent cancels it as well.
    _manualMoveTween.Kill();
    if (moveMethod == _moveMethod) return;

    bool agentOn = false;
    bool bodyOn = false;
    switch (moveMethod) {
        case MoveMethod::Agent:
            // The refusal leaves the move method as it was, so a caller that depends on the switch
            // has to check _moveMethod afterwards, as CommandMoveTo does.
            if (onBoat()) {
                tw::LogError("Cannot set move method to Agent when attacker is onboat");
                return;
            }
            agentOn = true;
            break;
        case MoveMethod::Rigidbody:
            bodyOn = true;
            break;
        case MoveMethod::Manual:
            break;
        default:
            throw std::logic_error(
                fmt::format("Not implement for {0}", static_cast<int>(moveMethod)));
    }
    _moveMethod = moveMethod;
    // Stopped while the agent can still clear its path; a switched-off agent cannot.
    if (!agentOn) _agentHandler.Stop(key);
    _agentHandler.SetAgentActive(key, agentOn);
    // The body is kinematic unless the method is Rigidbody. At most one of agent and physics is
    // therefore on, and they never fight over the position.
    _rigidbodyHandler.SetRigidbodyActive(key, bodyOn);
}

void Troop::RequestMoveAgent(const Key& key, glm::vec3 destination, float stopRange) {
    // Under another move method the request is dropped without a log line; the caller has to
    // switch to Agent first.
    if (key != _selfKey || _moveMethod != MoveMethod::Agent) return;
    _agentHandler.MoveToPosition(key, destination, stopRange);
}

void Troop::RequestMoveAgent(const Key& key, const tw::Transform* target, float stopRange) {
    if (key != _selfKey || _moveMethod != MoveMethod::Agent) return;
    _agentHandler.MoveToTarget(key, target, stopRange);
}

void Troop::RequestStopAgent(const Key& key) {
    if (key != _selfKey || _moveMethod != MoveMethod::Agent) return;
    _agentHandler.Stop(key);
}

void Troop::RequestSetBackwardMode(const Key& key, bool isBackwarding, float backwardSpeed) {
    if (key != _selfKey || _moveMethod != MoveMethod::Agent) return;
    _agentHandler.SetMoveBackward(key, isBackwarding, backwardSpeed);
}

void Troop::RequestMoveManual(const Key& key, const std::vector<glm::vec3>& path,
                              std::function<void()> onDone, float customSpeed) {
    if (key != _selfKey) return;
    if (_moveMethod != MoveMethod::Manual) {
        tw::Log("RequestMoveManual fail!");
        return;
    }
    // Zero stands for "no custom speed" and takes the speed the agent handler holds for this
    // troop.
    const float speed = customSpeed != 0.f ? customSpeed : _agentHandler.speed();
    _manualMoveTween.Kill();
    // The path is captured by copy because the callback runs long after the caller's vector may be
    // gone. An index past the last point leaves the facing alone, and heights are dropped so the
    // troop does not tilt on a slope.
    auto turnTo = [this, path](size_t i) {
        if (i < path.size()) RequestRotationTo(Flat(path[i] - Position()), _selfKey);
    };
    _manualMoveTween =
        AgentHandler::StartManualPath(transform(), path, speed, turnTo, std::move(onDone));
}

void Troop::RequestPerformAttack(const Key& key, Troop* target) {
    if (key != _selfKey) return;
    // A null target or missing statistics only skips the damage; the swing can still be heard.
    if (target && _stat) target->TakeDamageFrom(this, _stat->attackNormal());
    if (const TroopSoundConfig* sounds = KindSounds(_stat)) PlaySound(sounds->Attack());
}

void Troop::StartCastSkill(const SkillParams& /*param*/) {
    if (const TroopSoundConfig* sounds = KindSounds(_stat)) PlaySound(&sounds->Skill());
}

void Troop::TrackSequence(tw::Tween sequence) {
    if (!sequence.IsActive()) return;
    if (_dying) {
        // Started by a callback after death began: it has no life to belong to.
        sequence.Kill();
        return;
    }
    // Finished ones are dropped here, so a long life does not pile them up.
    std::erase_if(_sequences, [](const tw::Tween& t) { return !t.IsActive(); });
    // Held until it finishes or KillSequences ends it, which is what keeps its callbacks from
    // touching a dying or reused troop.
    _sequences.push_back(std::move(sequence));
}

void Troop::TrackStop(std::function<void()> stop) {
    if (!stop) return;
    if (_dying) {
        stop();
        return;
    }
    // Unlike the sequences, entries are not dropped when their work finishes. They wait for
    // KillSequences, so a stop has to tolerate being called after the effect it ends is already
    // over.
    _stops.push_back(std::move(stop));
}

void Troop::KillSequences() {
    _manualMoveTween.Kill();
    // A hop inside a killed sequence hears of nothing: it ends here.
    _inHop = false;
    // Moved out first: a killed sequence's callback may track a new one.
    auto sequences = std::move(_sequences);
    _sequences.clear();
    for (tw::Tween& t : sequences) t.Kill();
    // Moved out for the same reason as the sequences: a stop may register another while the list
    // is being walked, which would invalidate the loop.
    auto stops = std::move(_stops);
    _stops.clear();
    for (auto& stop : stops) stop();
}

// ---------------------------------------------------------------- commands

void Troop::CommandWarpToPosition(glm::vec3 position) {
    // Cancels the scripted move, so an arrival raised after the warp is not reported as the end of
    // that move.
    _moving = false;
    // All three conditions are needed because only an active agent standing on the mesh can be
    // warped through the handler.
    if (_navMeshAgent && _navMeshAgent->isActiveAndEnabled() && _navMeshAgent->isOnNavMesh()) {
        _agentHandler.WarpToPosition(_selfKey, position);
        return;
    }
    // Without an active agent (Manual, on a boat) there is nothing to warp but the object.
    transform().SetPosition(position);
}

void Troop::CommandWarpToRotation(glm::vec3 forward) {
    _agentHandler.WarpToRotation(_selfKey, forward);
}

bool Troop::CommandMoveTo(glm::vec3 destination) {
    _moving = false;
    if (!IsAlive()) return false;
    RequestChangeMoveMethod(_selfKey, MoveMethod::Agent);
    // The switch is refused aboard a boat, and an agent off the mesh cannot find a path. False
    // tells the caller that no arrival will follow.
    if (_moveMethod != MoveMethod::Agent || !_navMeshAgent->isOnNavMesh()) return false;
    _agentHandler.MoveToPosition(_selfKey, destination, 0.f);
    _moving = true;
    if (_animator) _animator->SetAnimation(AnimGroup::Run);
    return true;
}

// ---------------------------------------------------------------- damage and death

void Troop::TakeDamageFrom(Troop* attacker, const AttackConfig& attackConfig) {
    const AttackEffectUnit* attackEffect = nullptr;
    const AttackEffectUnit* deadEffect = nullptr;
    if (const AttackEffectConfig* effects = attackConfig.effect()) {
        auto pair = effects->GetEffect(AsStruck());
        attackEffect = pair.first;
        deadEffect = pair.second;
    }
    // With no attacker the source is the troop's own position. The horizontal offset is then zero,
    // PushImpulse returns a zero vector, and the troop takes the damage without being thrown in
    // some arbitrary direction.
    const glm::vec3 from = attacker ? attacker->Position() : Position();
    OnAttacked(from, attackEffect, deadEffect, attackConfig.damage());
}

void Troop::TakeDamageFrom(glm::vec3 attackPosition, const AttackEffectUnit* attackEffect,
                           const AttackEffectUnit* deadEffect, float damage) {
    OnAttacked(attackPosition, attackEffect, deadEffect, damage);
}

void Troop::OnAttacked(glm::vec3 attackPosition, const AttackEffectUnit* attackEffect,
                       const AttackEffectUnit* deadEffect, float damage) {
    if (!IsDamageable()) return;
    const float defense = _stat ? _stat->Defense() : 0.f;
    const float minimum = IsCommander() ? _minTakenDamageCommander : _minTakenDamage;
    // With damage 10 and defence 4 the troop takes 6. With damage 3 and defence 5 the difference
    // is -2, so the minimum applies; commanders have a minimum of their own.
    float taken = damage - defense;
    // NaN (a broken configuration) counts as the minimum rather than poisoning health.
    if (!(taken >= minimum)) taken = minimum;
    // Brings an infinite damage value down to the largest finite one, so what is subtracted and
    // traced stays a finite number.
    taken = std::min(taken, std::numeric_limits<float>::max());
    if (taken > 0.f) _health.ReduceHealth(_selfKey, taken);
    if (BattleTrace::On())
        BattleTrace::Emit(
            "troop_hit",
            {{"troop", _traceName}, {"damage", taken}, {"health", _health.remainHealth()}});

    // Read once after the reduction and used for the effects, the choice of push and the death
    // below, so all three agree about this hit.
    const bool runout = _health.IsRunout();
    if (runout) {
        if (const EffectsConfig* effects = EffectHelper::Config()) {
            tw::Transform* chest = GetBone(tw::HumanBone::Chest);
            EffectHelper::PlayVFX(effects->LastHitBleeding(),
                                  chest ? chest->position() : Position(), Forward());
        }
        const GameConfig* config = Shortcut::Config();
        if (config && config->Audio()) PlaySound(config->Audio()->sound.battle.LastHit());
    }

    // A killing hit with a dead effect does not start death here: the troop is thrown first, and
    // OnRigidbodyStop finds the health run out and starts it. Without such an effect, or without a
    // brain, death starts at once.
    const AttackEffectUnit* effect = runout ? deadEffect : attackEffect;
    // Without a brain nothing could get the troop up again after a push.
    if (effect && _brain) {
        ApplyEffect(attackPosition, *effect);
        return;
    }
    if (runout) {
        _deathCause = DeathCause::Hit;
        OnStartDie();
    }
}

void Troop::ApplyEffect(glm::vec3 attackPosition, const AttackEffectUnit& effect) {
    if (BattleTrace::On())
        BattleTrace::Emit("troop_pushed",
                          {{"troop", _traceName}, {"effect", tw::EnumName(effect.type())}});
    // The brain first: its Passive entry makes the body dynamic before the impulse.
    _brain->OnTakeAttackEffect(&effect);
    // Resistance is a share of the force taken away: force 8 with resistance 0.25 pushes with 6,
    // and resistance 1 cancels the push.
    const float resistance = _stat ? _stat->AttackEffectResistant() : 0.f;
    // Only FlyBack lifts the troop off the ground; the other effects push flat, which TakeForce
    // expresses as an angle of 0.
    const float alpha = effect.type() == AttackEffectType::FlyBack ? effect.flyAlpha() : 0.f;
    _rigidbodyHandler.TakeForce(_selfKey, attackPosition, effect.force() * (1.f - resistance),
                                alpha);
}

void Troop::OnRigidbodyStop() {
    // A troop killed by other means during its push has already begun to die and must not be
    // judged a second time.
    if (_dying) return;
    const glm::vec3 at = Position();
    // Tested first, so a troop whose health ran out and that also sank is recorded as lost to the
    // sea. With sea level 0 a height of -2 or less counts as sunk.
    if (at.y <= _rigidbodyHandler.seaLevel() - 2.f) {
        _deathCause = DeathCause::Sea;
        OnStartDie();
        return;
    }
    if (_health.IsRunout()) {
        _deathCause = DeathCause::Hit;
        OnStartDie();
        return;
    }
    // A boat deck has no mesh; an attacker still aboard is not tested.
    if (!onBoat() && !RigidbodyHandler::IsOnWalkableGround(at)) {
        _deathCause = DeathCause::OffMesh;
        OnStartDie();
        return;
    }
    // Only a troop that is above water, has health left and stands on walkable ground or aboard
    // gets this far; the brain can now end the knock-back.
    if (_brain) _brain->OnRigidbodyStop();
}

void Troop::OnStartDie() {
    // Several paths lead here, such as a hit, the end of a push and Kill. The flag lets only the
    // first through, so the team counts one death.
    if (_dying) return;
    // Must be set before KillSequences: its callbacks may try to track something new, and
    // TrackSequence and TrackStop end it at once only while this flag is up.
    _dying = true;
    _alive = false;
    _moving = false;
    // Skill and item sequences, the scripted run: none may act on a dying troop.
    KillSequences();
    _frequencyAgent.StopListen();
    if (BattleTrace::On())
        BattleTrace::Emit("troop_died", {{"troop", _traceName},
                                         {"kind", KindName()},
                                         {"team", _team ? _team->traceName() : std::string()},
                                         {"cause", CauseName(_deathCause)}});
    if (_team) _team->OnTroopDie(this);
    // The hit volume goes off now, though the object stays in the scene until its death animation
    // and the pool delay are over.
    if (_collider) _collider->SetEnabled(false);
    if (_brain) {
        _brain->OnStartDie();
    } else {
        // Nothing would raise the end of a death animation: leave at the end of the frame.
        if (_moveMethod == MoveMethod::Agent) _agentHandler.Stop(_selfKey);
        // Pooling waits for LateUpdate because this can run deep inside a hit, whose callers still
        // use the troop after it returns.
        _poolPending = true;
    }
    if (const TroopSoundConfig* sounds = KindSounds(_stat)) PlaySound(&sounds->Dead());
}

void Troop::Kill(DeathCause cause) {
    if (_dying) return;
    // Skips defence and IsDamageable, so this works on a knocked-back troop too. The reduction
    // clamps at 0, whatever health was left, so the troop also reads as run out.
    _health.ReduceHealth(_selfKey, std::numeric_limits<float>::max());
    _deathCause = cause;
    OnStartDie();
}

void Troop::OnDieAnimEnd(const Key& key) {
    // An animation end reported twice must not start the delay again, and one arriving after a new
    // set-up finds _dying cleared and is ignored.
    if (key != _selfKey || !_dying || _poolDelay.IsActive()) return;
    _poolDelay = tw::Sequence::Create().AppendInterval(kPoolDelayAfterDie).AppendCallback([this] {
        ReturnToPool();
    });
}

void Troop::ReturnToPool() {
    // The brain's life ends here: its tokens and guarded callbacks go quiet.
    _brain.reset();
    Orvel::Util::PoolHelper::TryPool(&gameObject());
}

// ---------------------------------------------------------------- targeting

void Troop::SetAsTargetNotify(Troop* hunter) {
    // Duplicates are kept and RemoveAsTargetNotify takes out one entry per call, so a hunter has
    // to pair its notifications.
    _hunters.push_back(hunter);
}

void Troop::RemoveAsTargetNotify(Troop* hunter) {
    auto it = std::find(_hunters.begin(), _hunters.end(), hunter);
    if (it != _hunters.end()) _hunters.erase(it);
}

void Troop::OnEndGame() {
    _manualMoveTween.Kill();
}

void Troop::OnSelectedByTap(bool, const std::shared_ptr<tw::Material>&) {}

// ---------------------------------------------------------------- projectiles

ProjectileStickInfo Troop::GetProjectileStickInfo(const tw::Component& projectile) const {
    return GetProjectileStickInfo(projectile.transform().position());
}

ProjectileStickInfo Troop::GetProjectileStickInfo(glm::vec3 projectilePosition) const {
    // A shield catches only what comes from the front; everything else goes to the nearest bone.
    if (_sheild) {
        const glm::vec3 f = Flat(Forward());
        const glm::vec3 p = Flat(projectilePosition - Position());
        const float lf = glm::length(f);
        const float lp = glm::length(p);
        // Front means within 60 degrees to either side of forward, a cosine of at least 0.5.
        // Facing +z, an offset of (1, 0, 1) gives about 0.71 and hits the shield, while (2, 0, 1)
        // gives about 0.45 and does not. A length near zero has no direction to compare, would
        // divide by almost nothing, and counts as front.
        const bool front =
            lf < 1e-6f || lp < 1e-6f || glm::dot(f, p) / (lf * lp) >= std::cos(glm::radians(60.f));
        if (front) {
            const glm::vec3 center = _sheild->position();
            // A random point around the centre is projected onto the shield's plane, so several
            // arrows spread over its face instead of piling up in one spot. If the projection
            // fails, the search over bones below takes over.
            const glm::vec3 around = center + tw::Random::InsideUnitSphere() * _sheildRadius;
            glm::vec3 shadow;
            if (Orvel::Util::GeoUtil::PointShadowOnPlane(around, center, _sheild->forward(),
                                                         shadow))
                return {_sheild, shadow - center};
        }
    }
    ProjectileStickInfo best;
    float bestDistance = std::numeric_limits<float>::max();
    for (tw::Transform* bone : _bones) {
        if (!bone) continue;
        const glm::vec3 d = bone->position() - projectilePosition;
        const float d2 = glm::dot(d, d);
        // Squared distances order the bones just as real ones would, without a square root for
        // each.
        if (d2 < bestDistance) {
            bestDistance = d2;
            best.parent = bone;
        }
    }
    // A model without a single known bone still gives the projectile a parent, the troop's root.
    // The cast is needed because this method is const while the stick information holds a mutable
    // transform.
    if (!best.parent) best.parent = const_cast<tw::Transform*>(&transform());
    return best;
}

// ---------------------------------------------------------------- MoveOwner

const std::string& Troop::MoverName() const {
    return gameObject().name();
}

tw::Transform& Troop::MoverTransform() {
    return transform();
}

MoveTuning Troop::MoverTuning() const {
    MoveTuning tuning;
    // Without statistics the defaults of MoveTuning apply, for example a speed drawn between 9 and
    // 11.
    if (!_stat) return tuning;
    tuning.speedRange = _stat->move().speedRange();
    tuning.upSpeedRange = _stat->move().upSpeedRange();
    tuning.downSpeedRange = _stat->move().downSpeedRange();
    tuning.angularSpeedRange = _stat->AngularSpeedRange();
    tuning.acceleration = _stat->Acceleration();
    return tuning;
}

float Troop::MoverSeaLevel() const {
    ::Island* island = _side ? _side->island() : nullptr;
    // A troop without a side or an island takes 0 as sea level.
    return island ? island->SeaLevel() : 0.f;
}

void Troop::PlaySeaSplash(glm::vec3 position) {
    if (const EffectsConfig* effects = EffectHelper::Config())
        EffectHelper::PlayVFX(effects->WaterSplashLarge(), position);
}

// ---------------------------------------------------------------- frame

void Troop::Update() {
    if (!_stat) return;
    // Asked once per frame and shared, so the agent handler and the brain get the same answer
    // about heavy work.
    const bool allow = _frequencyAgent.IsAllow();
    _agentHandler.OnUpdate(allow);
    // Runs before the brain, so a push that ends in this frame has already been reported, or has
    // already started the death, when the brain updates.
    _rigidbodyHandler.OnUpdate(false);
    if (_brain) _brain->OnUpdate(allow);
}

void Troop::LateUpdate() {
    if (!_poolPending) return;
    // Lowered before pooling, so the return happens once; SetupParts lowers it too, which keeps a
    // troop set up again within the same frame out of the pool.
    _poolPending = false;
    Orvel::Util::PoolHelper::TryPool(&gameObject());
}
