// A raider's behaviour: rides its boat, walks ashore, goes to the house its team names,
// waits there and throws torches when told, and fights the defenders it meets. The team
// decides which house and who throws; this decides everything else.
#pragma once

#include "config/Identifiers.h"
#include "troops/fsm/Brain.h"
#include "troops/fsm/SkillCastBudget.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

class AttackEffectUnit;
class House;
class Troop;
namespace tw {
class Transform;
}

namespace Battle::TroopFSM {

class AttackerAttack;
class AttackerDie;
class AttackerHost;
class AttackerIdle;
class AttackerPassive;
class AttackerRun;
class AttackerSkill;

class AttackerBrain : public Brain {
public:
    struct ScanChoice {
        // The skill has started: the brain is in Skill and the caller decides nothing.
        bool skill = false;
        Troop* target = nullptr;
    };
    // What the brain keeps of the last knock-back (the effect itself may be a runtime
    // copy that changes with upgrades).
    struct LastEffect {
        AttackEffectType type = AttackEffectType::PushBack;
        float stunDuration = 0.f;
    };

    explicit AttackerBrain(AttackerHost& host);
    ~AttackerBrain() override;

    AttackerHost& host() const { return *_attacker; }
    bool onBoat() const override { return _onBoat; }
    House* targetHouse() const { return _targetHouse; }
    glm::vec3 houseStand() const { return _houseStand; }
    const std::optional<LastEffect>& lastAttackEffect() const { return _lastAttackEffect; }
    const SkillCastBudget& skillBudget() const { return _skillBudget; }
    // It was sent ashore and has not reached its landing point yet.
    bool IsWalkingAshore() const { return _sentAshore && _onBoat; }

    // Orders from the troop and its team.
    void OnBoat(tw::Transform* boatAnchor);
    void OffBoat(std::vector<glm::vec3> departPath);
    void CommandTargetHouse(House* house, glm::vec3 standPosition);
    void CommandThrowHouse();
    // From the kind's skill.
    void OnSkillStart(Troop* target);
    void OnSkillStop();

    void OnStartDie() override;
    void OnTakeAttackEffect(const AttackEffectUnit* attackEffect);
    void OnRigidbodyStop() override;
    // The troop's agent has arrived (at a point, or at the target it follows); only a
    // run cares.
    void OnReachDestination();

    // The target choice every state uses; starts the skill when its scan finds a target.
    ScanChoice ScanSkillOrNormal(float normalRange);

    // Internal operations the states share.
    void BackToAttackHouse();
    // After a knock-back: back to what an undisturbed raider would be doing.
    void ResumeNormalBehaviour();
    // The walk off the boat has reached its end.
    void OnDepartArrived();
    // The walk off the boat is over, one way or another; the team hears it once.
    void ReportDepartDone();

    AttackerIdle* idleState() const { return _idle; }
    AttackerRun* runState() const { return _run; }
    AttackerAttack* attackState() const { return _attack; }
    AttackerSkill* skillState() const { return _skill; }
    AttackerPassive* passiveState() const { return _passive; }
    AttackerDie* dieState() const { return _die; }

protected:
    void OnSetup() override;
    // The walk the current entry asked for has arrived.
    void OnMoveArrived() override { OnReachDestination(); }

private:
    AttackerHost* _attacker;
    bool _onBoat = false;
    House* _targetHouse = nullptr;
    glm::vec3 _houseStand{0.f};
    std::optional<LastEffect> _lastAttackEffect;
    AttackerIdle* _idle = nullptr;
    AttackerRun* _run = nullptr;
    AttackerAttack* _attack = nullptr;
    AttackerSkill* _skill = nullptr;
    AttackerPassive* _passive = nullptr;
    AttackerDie* _die = nullptr;
    SkillCastBudget _skillBudget;
    bool _sentAshore = false;
    bool _departReported = false;
    std::vector<glm::vec3> _departPath;
};

}  // namespace Battle::TroopFSM
