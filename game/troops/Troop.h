// One soldier on the battlefield: an attacker landed from a boat or a defender of a
// player's team. The single place where damage is taken and death begins; attackers and
// defenders derive from it.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Side;
class Team;
class TroopAnimator;
class TroopConfig;
class TroopStatConfig;
namespace tw {
class Collider;
class Material;
class NavMeshAgent;
}  // namespace tw

class Troop : public tw::Component {
public:
    // Why a troop died, for the trace.
    enum class DeathCause : int32_t { Hit = 0, Sea = 1, OffMesh = 2, House = 3 };

    ::Team* Team() const { return _team; }
    ::Side* Side() const { return _side; }
    const TroopStatConfig* Stat() const { return _stat; }
    glm::vec3 Position() const;
    bool IsAlive() const { return _alive; }
    virtual bool IsCommander() const { return false; }
    float remainHealth() const { return _remainHealth; }
    float totalHealth() const { return _totalHealth; }
    tw::Collider* collider() const { return _collider; }
    ::TroopAnimator* Animator() const { return _animator; }
    tw::NavMeshAgent* navMeshAgent() const { return _navMeshAgent; }
    // The kind's declared name ("Militia", "CommanderBasic0", ...).
    virtual std::string KindName() const = 0;
    // Unique within a run: kind and counter ("Militia#7").
    const std::string& traceName() const { return _traceName; }
    // Walking to a point given by its team.
    bool isMoving() const { return _moving; }

    // Damage from a hit; death begins when the health runs out.
    virtual void OnAttacked(glm::vec3 attackPosition, float damage);
    void CommandWarpToPosition(glm::vec3 position);
    void CommandWarpToRotation(glm::vec3 forward);
    void OnSelectedByTap(bool isSelected, const std::shared_ptr<tw::Material>& selectedMaterial);
    virtual void OnEndGame() {}
    // Dies at once (cheats, houses, the sea).
    void Kill(DeathCause cause);

    static int NextCounter() { return ++counter; }

    void Serialize(tw::Archive& ar) override;
    void Update() override;
    void LateUpdate() override;

protected:
    // Joins the team (which tells its side) and takes its health from the statistics.
    void SetupTroop(::Team* team, const TroopStatConfig* stat);
    // The kind's configuration (statistics and animation), null when the game has none.
    virtual const TroopConfig* KindConfig() const { return nullptr; }
    virtual void OnStartDie(DeathCause cause);
    // Walks to the point with the navigation agent, when there is one on a mesh; false
    // (the troop stays where it is) otherwise.
    bool CommandMoveTo(glm::vec3 destination);
    // The walk of CommandMoveTo has ended at its point.
    virtual void OnMoveArrived() {}

    tw::Collider* _collider = nullptr;
    ::TroopAnimator* _animator = nullptr;
    tw::NavMeshAgent* _navMeshAgent = nullptr;
    ::Team* _team = nullptr;
    ::Side* _side = nullptr;
    const TroopStatConfig* _stat = nullptr;
    float _totalHealth = 1.f;
    float _remainHealth = 1.f;
    bool _alive = false;
    bool _moving = false;
    // Dead: back to the pool at the end of this frame.
    bool _poolPending = false;
    std::string _traceName;
    // The object's name before the first set-up gave it a counter.
    std::string _baseName;

    static inline int32_t counter = 0;
};
