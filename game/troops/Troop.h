// One soldier on the battlefield: an attacker landed from a boat or a defender of a
// player's team. It owns its health, its two movement handlers, its animator hookup, its
// statistics and its brain, and it is the single place where damage is taken and death
// begins; attackers and defenders derive from it.
//
// Nearly every state-changing request carries a Key: the troop hands its own key to its
// health, handlers and brain at set-up, and a request with any other key is ignored
// without a word. Command... orders come from teams and carry none.
#pragma once

#include "config/Identifiers.h"
#include "config/Key.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "troops/AgentHandler.h"
#include "troops/AnimIdentifiers.h"
#include "troops/Health.h"
#include "troops/MoveOwner.h"
#include "troops/RigidbodyHandler.h"
#include "troops/TroopRealtimeStat.h"
#include "troops/fsm/Brain.h"
#include "troops/fsm/BrainHost.h"
#include "util/FrequencyAgent.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class AttackConfig;
class AttackEffectUnit;
class GatherArea;
class Side;
class Team;
class TroopAnimConfig;
class TroopAnimator;
class TroopConfig;
class TroopStatConfig;
struct StruckTroop;
namespace tw {
class Collider;
class GameObject;
class Material;
class NavMeshAgent;
class Rigidbody;
class Transform;
}  // namespace tw

// Where a projectile that hit a troop stays: a child of parent at offset (in the
// parent's frame of position, not rotated).
struct ProjectileStickInfo {
    tw::Transform* parent = nullptr;
    glm::vec3 offset{0.f};
};

class Troop : public tw::Component, public Battle::TroopFSM::BrainHost, public MoveOwner {
public:
    // Why a troop died, for the trace.
    enum class DeathCause : int32_t { Hit = 0, Sea = 1, OffMesh = 2, House = 3 };

    static constexpr float _minTakenDamage = 1.f;
    static constexpr float _minTakenDamageCommander = 0.f;
    // Game seconds a dead troop lies after its death animation before it is pooled.
    static constexpr float kPoolDelayAfterDie = 1.f;

    Troop();
    ~Troop() override;

    // ---- Read-only properties
    ::Team* Team() const override { return _team; }
    ::Side* Side() const override { return _side; }
    const TroopStatConfig* Stat() const override { return _stat; }
    const TroopRealtimeStat& RealtimeStat() const { return _realtimeStat; }
    const ::Health& Health() const { return _health; }
    ::AgentHandler* agentHandler() override { return &_agentHandler; }
    const ::AgentHandler* agentHandler() const { return &_agentHandler; }
    ::RigidbodyHandler* rigidbodyHandler() { return &_rigidbodyHandler; }
    ::TroopAnimator* Animator() const override { return _animator; }
    Battle::TroopFSM::Brain* brain() const { return _brain.get(); }
    glm::vec3 Position() const override;
    glm::vec3 Forward() const override;
    int HunterCount() const override { return static_cast<int>(_hunters.size()); }
    const std::vector<Troop*>& hunters() const { return _hunters; }
    // The point line-of-sight tests aim at: 2 straight above the feet.
    glm::vec3 ColliderHittable() const override { return Position() + glm::vec3(0.f, 2.f, 0.f); }
    // Not in state Die (and death has not begun).
    bool IsAlive() const override;
    bool IsSkilling() const;
    // A skill's or item's hop carries the troop through the air (set by the hop itself).
    bool InHop() const { return _inHop; }
    void SetInHop(bool inHop) { _inHop = inHop; }
    virtual bool IsCommander() const;
    // Hits and effects count only while this holds: not dying, and not knocked back
    // except during a stun.
    virtual bool IsDamageable() const;
    // An attacker still riding its boat (its brain knows).
    virtual bool onBoat() const;
    MoveMethod moveMethod() const { return _moveMethod; }
    const Key& selfKey() const { return _selfKey; }
    bool isManualMoving() const { return _manualMoveTween.IsActive(); }
    float remainHealth() const { return _health.remainHealth(); }
    float totalHealth() const { return _health.totalHealth(); }
    tw::Collider* collider() const { return _collider; }
    tw::NavMeshAgent* navMeshAgent() const { return _navMeshAgent; }
    tw::Rigidbody* rigidbody() const { return _rigidbody; }
    tw::Transform* sheild() const { return _sheild; }
    // A humanoid bone from the table built at set-up; LastBone answers the hips.
    tw::Transform* GetBone(tw::HumanBone bone) const override;
    // The kind's declared name ("Militia", "CommanderBasic0", ...).
    virtual std::string KindName() const = 0;
    // Unique within a run: kind and counter ("Militia#7").
    const std::string& traceName() const override { return _traceName; }
    // What the attack effect tables need to know of this troop.
    StruckTroop AsStruck() const;
    Troop* AsTroop() override { return this; }
    // Why death began (Hit until then).
    DeathCause deathCause() const { return _deathCause; }

    static int NextCounter() { return ++counter; }
    static int32_t Counter() { return counter; }

    // ---- Set-up: steps in a fixed order, see the source. The brain is fresh for every
    // set-up and owned by the troop until it is set up again or goes back to the pool.
    void Setup(::Team* team, const TroopStatConfig* runtimeStat,
               std::shared_ptr<const TroopAnimConfig> animConfig,
               std::unique_ptr<Battle::TroopFSM::Brain> brain);

    // ---- Requests (ignored unless the key is the troop's own)
    void RequestChangeAnim(AnimGroup animGroup, const Key& key) override;
    void RequestSetTransformParent(tw::Transform* parent, const Key& key) override;
    void RequestSetPosition(glm::vec3 position, const Key& key, bool isLocalPosition) override;
    void RequestRotationTo(glm::vec3 forward, const Key& key) override;
    void RequestChangeMoveMethod(const Key& key, MoveMethod moveMethod) override;
    // The agent requests act only while the move method is Agent.
    void RequestMoveAgent(const Key& key, glm::vec3 destination, float stopRange) override;
    void RequestMoveAgent(const Key& key, const tw::Transform* target, float stopRange) override;
    void RequestStopAgent(const Key& key) override;
    void RequestSetBackwardMode(const Key& key, bool isBackwarding, float backwardSpeed) override;
    // Straight segments at an even speed on game time; customSpeed 0 uses the agent's
    // drawn speed. Only in Manual.
    void RequestMoveManual(const Key& key, const std::vector<glm::vec3>& path,
                           std::function<void()> onDone, float customSpeed) override;
    // Base: the target takes the normal attack; then an attack sound.
    void RequestPerformAttack(const Key& key, Troop* target) override;
    // Base: the kind's skill sound. Kinds with a skill call this first.
    void StartCastSkill(const SkillParams& param) override;

    // A timed sequence (tween, sequence, delayed call) that belongs to this troop's
    // current life: killed, without completing, when death begins or the troop is set up
    // anew, so a sequence cannot act on a dead or reused troop.
    void TrackSequence(tw::Tween sequence) override;
    // The same for anything else that can be stopped (a task's cancellation).
    void TrackStop(std::function<void()> stop) override;

    // ---- Commands without key (teams)
    void CommandWarpToPosition(glm::vec3 position);
    void CommandWarpToRotation(glm::vec3 forward);

    // ---- Damage and death
    void TakeDamageFrom(Troop* attacker, const AttackConfig& attackConfig);
    void TakeDamageFrom(glm::vec3 attackPosition, const AttackEffectUnit* attackEffect,
                        const AttackEffectUnit* deadEffect, float damage);
    virtual void OnAttacked(glm::vec3 attackPosition, const AttackEffectUnit* attackEffect,
                            const AttackEffectUnit* deadEffect, float damage);
    // A plain hit without effects; kept for the callers that know no effects.
    void OnAttacked(glm::vec3 attackPosition, float damage) {
        OnAttacked(attackPosition, nullptr, nullptr, damage);
    }
    // A push has ended: death in the sea, out of health or off the walkable ground,
    // otherwise the brain decides.
    void OnRigidbodyStop() override;
    virtual void OnStartDie();
    // From the Die state when the death animation has ended: the troop goes back to its
    // pool after kPoolDelayAfterDie of game time.
    void OnDieAnimEnd(const Key& key) override;
    // Dies at once (cheats, houses, the sea, a sunk boat).
    void Kill(DeathCause cause);

    // ---- Targeting bookkeeping
    void SetAsTargetNotify(Troop* hunter) override;
    void RemoveAsTargetNotify(Troop* hunter) override;

    virtual void OnEndGame();
    void OnSelectedByTap(bool isSelected, const std::shared_ptr<tw::Material>& selectedMaterial);

    // Where a projectile at projectilePosition that hit this troop sticks.
    ProjectileStickInfo GetProjectileStickInfo(glm::vec3 projectilePosition) const;
    ProjectileStickInfo GetProjectileStickInfo(const tw::Component& projectile) const;

    // ---- MoveOwner
    const std::string& MoverName() const override;
    tw::Transform& MoverTransform() override;
    MoveTuning MoverTuning() const override;
    float MoverSeaLevel() const override;
    bool MoverOnBoat() const override { return onBoat(); }
    void PlaySeaSplash(glm::vec3 position) override;

    // ---- Engine
    void Serialize(tw::Archive& ar) override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Walking to a point given by its team (old form, for troops set up without a brain).
    bool isMoving() const { return _moving; }

protected:
    // Old set-up, without a brain or a given animation: takes the animation from
    // KindConfig. For kinds not yet moved to Setup.
    void SetupTroop(::Team* team, const TroopStatConfig* stat);
    // The kind's configuration (statistics and animation), null when the game has none.
    virtual const TroopConfig* KindConfig() const { return nullptr; }
    // Walks to the point with the agent (old form, for troops set up without a brain);
    // false when it cannot.
    bool CommandMoveTo(glm::vec3 destination);
    // The walk of CommandMoveTo has ended at its point.
    virtual void OnMoveArrived() {}

    // Set on the template.
    tw::NavMeshAgent* _navMeshAgent = nullptr;
    tw::Rigidbody* _rigidbody = nullptr;
    ::TroopAnimator* _animator = nullptr;
    tw::Collider* _collider = nullptr;
    tw::Transform* _sheild = nullptr;
    tw::GameObject* _sheildObject = nullptr;
    float _sheildRadius = 0.3f;
    std::array<tw::Transform*, static_cast<size_t>(tw::HumanBone::LastBone) + 1> _bones{};

    ::Team* _team = nullptr;
    ::Side* _side = nullptr;
    std::unique_ptr<Battle::TroopFSM::Brain> _brain;
    ::Health _health;
    ::AgentHandler _agentHandler;
    ::RigidbodyHandler _rigidbodyHandler;
    const TroopStatConfig* _stat = nullptr;
    TroopRealtimeStat _realtimeStat;
    Key _selfKey;
    Orvel::Util::FrequencyAgent _frequencyAgent;
    std::vector<Troop*> _hunters;
    tw::Tween _manualMoveTween;
    MoveMethod _moveMethod = static_cast<MoveMethod>(kEnumNone);

    // Alive from set-up to the start of death; kept for kinds that still read it.
    bool _alive = false;
    bool _moving = false;
    std::string _traceName;

private:
    void SetupParts(::Team* team, const TroopStatConfig* stat,
                    std::shared_ptr<const TroopAnimConfig> animConfig,
                    std::unique_ptr<Battle::TroopFSM::Brain> brain);
    void KillSequences();
    void ReturnToPool();
    void BuildBones();
    void ApplyEffect(glm::vec3 attackPosition, const AttackEffectUnit& effect);

    // The object's name before the first set-up gave it a counter.
    std::string _baseName;
    DeathCause _deathCause = DeathCause::Hit;
    bool _dying = false;
    bool _inHop = false;
    // A troop without a brain goes back to the pool at the end of the frame it died in.
    bool _poolPending = false;
    int _arrivalToken = 0;
    std::vector<tw::Tween> _sequences;
    std::vector<std::function<void()>> _stops;
    tw::Tween _poolDelay;

    static inline int32_t counter = 0;
};
