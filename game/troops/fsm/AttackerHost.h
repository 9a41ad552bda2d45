// What the attacker brain and its states need of their raider beyond what every brain
// needs (BrainHost): its boat, its agent, its team, its targets and its view of the
// enemies and houses. Attacker implements it by forwarding to the troop; tests host the brain with
// a recording stand-in, so every decision can be driven without a physics world.
//
// Targets and houses are passed by pointer and only ever handed back to the host: the
// states compare them and ask the host about them, never reach into them.
#pragma once

#include "config/Identifiers.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

class AnimEvent;
class House;
class Key;
class Troop;
namespace tw {
class Transform;
}

namespace Battle::TroopFSM {

// The clip events the attacker states listen to.
struct AttackerAnimEvents {
    AnimEvent* attackMid = nullptr;
    AnimEvent* attackEnd = nullptr;
    AnimEvent* getUpEnd = nullptr;
    AnimEvent* dieEnd = nullptr;
};

class AttackerHost {
public:
    // --- movement (key-guarded; the troop ignores a foreign key) ---
    // Follows the target troop with the agent.
    virtual void RequestMoveAgentToTarget(const Key& key, Troop* target, float stopRange) = 0;
    // Sits at the seat: parented to the team's boat, at the anchor in the boat's space.
    virtual void RequestBoard(const Key& key, tw::Transform* boatAnchor) = 0;
    // Parented to the battlefield's units holder, where it stands.
    virtual void RequestGoAshore(const Key& key) = 0;

    // --- the navigation agent, read only ---
    virtual glm::vec3 AgentVelocity() const = 0;
    // The level-ground speed drawn for this troop.
    virtual float AgentSpeed() const = 0;
    // The corners of the agent's current path; none when the path is not complete.
    virtual std::optional<std::vector<glm::vec3>> AgentCompletePath() const = 0;

    // --- the troop ---
    // Height of the head bone above the troop's feet.
    virtual float HeadHeight() const = 0;
    virtual float RangeAttack() const = 0;
    virtual float RangeChase() const = 0;
    virtual float RangeSight() const = 0;
    // A torch at the house.
    virtual void RequestAttack(const Key& key, House* house) = 0;
    virtual AttackerAnimEvents AnimEvents() = 0;

    // --- its team ---
    virtual void OnRunDepartDone() = 0;
    virtual void OnStartWaitingAttackHouse() = 0;
    virtual void OnStopWaitingAttackHouse() = 0;

    // --- enemies ---
    virtual bool IsTargetAlive(const Troop* target) const = 0;
    virtual glm::vec3 TargetPosition(const Troop* target) const = 0;
    // Hunter bookkeeping on the target (SetAsTargetNotify / RemoveAsTargetNotify).
    virtual void RegisterAsHunter(Troop* target) = 0;
    virtual void UnregisterAsHunter(Troop* target) = 0;
    // Positions of the living enemies within range of the troop (strictly within when
    // strict).
    virtual std::vector<glm::vec3> LivingEnemiesWithin(float range, bool strict) const = 0;
    virtual Troop* MeleeScanTarget(float range) = 0;
    virtual Troop* MeleeCombativeScanTarget(float range) = 0;
    virtual Troop* RangeScanTarget(float range) = 0;
    virtual Troop* SkillScanTarget(float range, glm::vec2 yDistanceRange) = 0;
    // Centroid of the nearest pike team standing in line; none when there is none.
    virtual std::optional<glm::vec3> NearestInlinePikeCentroid() const = 0;

    // --- the island ---
    virtual bool AllHousesDestroyed() const = 0;
    virtual bool IsHouseAlive(const House* house) const = 0;
    virtual glm::vec3 HouseCenter(const House* house) const = 0;

protected:
    ~AttackerHost() = default;
};

}  // namespace Battle::TroopFSM
