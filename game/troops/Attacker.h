// A raider of an attack team: rides its boat to the beach, walks ashore and goes for
// the houses its team names, fighting the defenders it meets. Its behaviour is its
// AttackerBrain; this is what the brain reaches of the world through it.
#pragma once

#include "config/Identifiers.h"
#include "troops/Troop.h"
#include "troops/fsm/AttackerHost.h"
#include "troops/fsm/PhysicsScanRays.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

class AttackTeam;
class House;
namespace Battle::TroopFSM {
class AttackerBrain;
}
namespace tw {
class Transform;
}

class Attacker : public Troop, public Battle::TroopFSM::AttackerHost {
public:
    // Joins the team with the kind's statistics and a fresh brain, and sits at the seat.
    void Setup(AttackTeam* attackTeam, AttackerID attackerID, tw::Transform* boatAnchor);
    // Orders of the attack team.
    void OffBoat(std::vector<glm::vec3> departPath);
    void CommandTargetHouse(House* house, glm::vec3 standPosition);
    // One torch at the target house; the throw sound plays at once.
    void CommandThrowHouse();

    AttackerID attackerID() const { return _attackerID; }
    AttackTeam* attackTeam() const;
    // The brain of this life; null once the troop went back to its pool.
    Battle::TroopFSM::AttackerBrain* attackerBrain() const;
    bool onBoat() const override;
    std::string KindName() const override;
    const TroopConfig* KindConfig() const override;

    // ---- AttackerHost
    void RequestMoveAgentToTarget(const Key& key, Troop* target, float stopRange) override;
    void RequestBoard(const Key& key, tw::Transform* boatAnchor) override;
    void RequestGoAshore(const Key& key) override;
    glm::vec3 AgentVelocity() const override;
    float AgentSpeed() const override;
    std::optional<std::vector<glm::vec3>> AgentCompletePath() const override;
    float HeadHeight() const override;
    float RangeAttack() const override;
    float RangeChase() const override;
    float RangeSight() const override;
    // A pooled torch, fired at the house.
    void RequestAttack(const Key& key, House* house) override;
    Battle::TroopFSM::AttackerAnimEvents AnimEvents() override;
    // The walk off the boat has ended; the team hears it.
    void OnRunDepartDone() override;
    void OnStartWaitingAttackHouse() override;
    void OnStopWaitingAttackHouse() override;
    bool IsTargetAlive(const Troop* target) const override;
    glm::vec3 TargetPosition(const Troop* target) const override;
    void RegisterAsHunter(Troop* target) override;
    void UnregisterAsHunter(Troop* target) override;
    std::vector<glm::vec3> LivingEnemiesWithin(float range, bool strict) const override;
    Troop* MeleeScanTarget(float range) override;
    Troop* MeleeCombativeScanTarget(float range) override;
    Troop* RangeScanTarget(float range) override;
    Troop* SkillScanTarget(float range, glm::vec2 yDistanceRange) override;
    std::optional<glm::vec3> NearestInlinePikeCentroid() const override;
    bool AllHousesDestroyed() const override;
    bool IsHouseAlive(const House* house) const override;
    glm::vec3 HouseCenter(const House* house) const override;

protected:
    // The target of an attacker's class skill (param[0]), null when absent.
    static Troop* SkillTarget(const SkillParams& param);
    // One of the kind's attack sounds, for kinds that shoot instead of striking.
    void PlayAttackSound() const;

private:
    // The opposing troops on the field: a defender inside a house is switched off and out
    // of every raider's reach until it comes out, or the raiders would aim at it for ever.
    std::span<Troop* const> Opponents() const;
    glm::vec3 LeftHand() const;

    AttackerID _attackerID = AttackerID::Militia;
    Battle::TroopFSM::AttackerBrain* _attackerBrain = nullptr;
    Battle::TroopFSM::PhysicsScanRays _rays;
    int _targetArrivalToken = 0;
    // Opponents() when some opposing troops are off the field; the side's own list else.
    mutable std::vector<Troop*> _onFieldOpponents;
};
