// Arrows, axes, spears, torches and bombs: pooled objects that fly a computed path (a
// straight line at constant speed, or a ballistic lob bent toward a moving target),
// report what their trigger touches, and either stick into it or go back to the pool.
// Flight is not simulated: the object is a kinematic trigger placed every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <utility>

class AttackConfig;
class Side;
class Troop;
namespace tw {
class Rigidbody;
class Transform;
}  // namespace tw

class Projectile : public tw::Component, public tw::ITriggerListener {
public:
    enum class Orbit : int32_t { Parabol = 0, Line = 1 };
    enum class Chasing : int32_t { Chase = 0, Free = 1 };
    enum class State : int32_t { Fly = 0, Stick = 1 };
    // Before a launch, and once back in the pool.
    static constexpr State kNoState = static_cast<State>(-1);

    static constexpr float minAngle = 10.f;  // degrees
    static constexpr float additonalHeightTimes = 4.f;
    static constexpr glm::vec3 troopChest{0.f, 1.f, 0.f};
    static constexpr float fakeMiddleDistance = 4.f;
    // A stuck projectile stays this long, in game seconds.
    static constexpr float stickSeconds = 5.f;
    // Outside this box a flying projectile is gone for good.
    static constexpr glm::vec3 flyBoundsMin{-100.f, -2.f, -100.f};
    static constexpr glm::vec3 flyBoundsMax{200.f, 100.f, 200.f};

    // A lob chasing the target object: aimed at its position + offset, bent toward where
    // it goes during the flight.
    void SetupAndFire(glm::vec3 start, tw::Transform* target, glm::vec3 targetOffset,
                      float setupVelocity);
    // Free flight to a point on the given path shape.
    void SetupAndFire(glm::vec3 start, glm::vec3 target, Orbit orbit, float setupVelocity);
    // Free lob to a point at the given launch elevation (degrees; 0 chooses one).
    void SetupAndFire(glm::vec3 start, glm::vec3 target, float customInitAlpha,
                      float setupVelocity);

    void StickTo(Troop* troop);
    void StickTo(tw::Collider* mapCollider);
    void StickTo(tw::Transform* parent, glm::vec3 localPosition);
    void PoolThis();
    void ChangeState(State state);
    // No turn for a direction of (almost) zero length.
    void SetForward(glm::vec3 direction);

    // Elevation in degrees for a shot from start to end: steeper the more the heights
    // differ, never below minAngle.
    static float CalculateInitAlpha(glm::vec3 start, glm::vec3 end);
    // The elevation that points at the spot `height` above the halfway point (volleys,
    // torches, bombs), in degrees.
    static float CalculateLobAlpha(glm::vec3 start, glm::vec3 end, float height);
    // (middle, end) of the path a shot at the troop would take, for line-of-sight scans.
    static std::pair<glm::vec3, glm::vec3> CalculateFakeMiddleEnd(glm::vec3 start,
                                                                  const Troop* target);
    // (the hunter's left hand, the target's chest).
    static std::pair<glm::vec3, glm::vec3> GetHunterTargetShootInfo(const Troop* hunter,
                                                                    const Troop* target);
    static glm::vec3 GetTargetShootInfo(const Troop* target);

    // Every damageable troop of the opposing side within range of position takes
    // the attack, pushed away from it; returns how many did.
    static int ExplodeAt(glm::vec3 position, Side* ownSide, const AttackConfig* attack,
                         float range);
    // The troop takes the attack from a blast at position, with the attack's effects for
    // its kind, so it is pushed away from there.
    static void TakeBlast(Troop* troop, glm::vec3 position, const AttackConfig& attack);
    // The "explosion" trace event of a bomb or a mine.
    static void TraceExplosion(const char* kind, int hits);

    State state() const { return _state; }
    Orbit orbit() const { return _orbit; }
    Chasing chase() const { return _chase; }
    glm::vec3 initVelocity() const { return _initVelocity; }
    float timescale() const { return _timescale; }
    // Seconds from launch until the lob reaches its aim point's height, in game time.
    float landingSeconds() const;
    // The name traces print ("Arrow", "Bomb", ...).
    virtual const char* KindName() const { return "Projectile"; }

    void Serialize(tw::Archive& ar) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(tw::Collider& other) override;

protected:
    void StartFly();
    virtual void OnUpdated() {}
    virtual void OnHitTroop(Troop*) {}
    virtual void OnHitMap(tw::Collider*) {}

    // Helpers shared by the kinds.
    // Logs "Projectile can't shoot!" and goes back to the pool.
    void CannotShoot();
    // The troop's bone position, or its chest when the bone is missing.
    static glm::vec3 BonePosition(const Troop* troop, bool leftHand);
    // Takes the layer of the shooter's side, which does not meet that side's hit volumes
    // (a shooter of neither side leaves the layer as it is).
    void FlyAsShotOf(const Troop* shooter);
    // Hits with the attack as coming from the attacker and traces it.
    void DamageTroop(Troop* target, Troop* attacker, const AttackConfig* attack);

    tw::Collider* _collider = nullptr;
    tw::Rigidbody* _rigidbody = nullptr;
    glm::vec3 _start{0.f};
    glm::vec3 _lastPosition{0.f};
    glm::vec3 _targetStart{0.f};
    glm::vec3 _initVelocity{0.f};
    float _customInitAlpha = 0.f;
    State _state = kNoState;
    double _stateEnter = 0.0;
    float _setupVelocity = 0.f;
    tw::Transform* _targetObject = nullptr;
    glm::vec3 _targetObjectOffset{0.f};
    glm::vec3 _targetPoint{0.f};
    float _parabolTheoryFlyTime_1 = 0.f;
    float _timescale = 1.f;
    Orbit _orbit = Orbit::Parabol;
    Chasing _chase = Chasing::Free;

private:
    void FlyUpdate();
    void StickUpdate();
    glm::vec3 CurrentTargetPosition();

    // Where the followed target was last seen in the battle: a target that left it
    // (dead and pooled) is not followed into the pool.
    glm::vec3 _lastTargetPosition{0.f};
};
