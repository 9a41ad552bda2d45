// A defender's behaviour: holds its gather area, faces and fights attackers that come
// near, chases them on a leash around the area, steps back between blows when its
// settings say so, walks into a house on a retreat order, and hands itself to the class
// skill or the commander's item while they run. The team gives the orders through the
// Defender; everything else is decided here and in the seven states.
#pragma once

#include "config/Identifiers.h"
#include "troops/fsm/Brain.h"

#include <glm/glm.hpp>

class Attacker;
class AttackEffectUnit;
class Defender;
class GatherArea;
class House;

namespace Battle::TroopFSM {

class DefenderIdle;
class DefenderRun;
class DefenderAttack;
class DefenderSkill;
class DefenderItem;
class DefenderPassive;
class DefenderDie;

class DefenderBrain : public Brain {
public:
    // Distance within which a troop counts as standing on its anchor.
    static constexpr float kOnAnchorDistance = 0.1f;
    // Above the troop's feet by more than this, the head means it died on its feet.
    static constexpr float kStandingHeadHeight = 1.f;

    DefenderBrain();
    ~DefenderBrain() override;

    Defender* defender() const { return _defender; }
    // The team's member settings, so a commander behaves like its members.
    const TroopExtraAI::Defender* DefenderExtraAI() const override;
    bool completeGather() const { return _completeGather; }
    GatherArea* gatherArea() const { return _gatherArea; }
    glm::vec3 gatherAreaAnchor() const { return _gatherAreaAnchor; }
    // The area's position plus the anchor; the troop's own position without an area.
    glm::vec3 gatherPosition() const;
    // How near the anchor a troop counts as standing on it.
    float OnAnchorDistance() const;
    // The area's centre (what the defender guards); its own position without an area.
    glm::vec3 gatherCenter() const;
    // A chase at the target may go on: it lives, stands strictly within the chase range
    // of the area's centre, and the troop's height differs from the centre's by less
    // than DefenderRun::tooFarFromHomeHeight. Every decision to run at an attacker asks
    // this too, so a defender never starts a chase that its leash would call off at once.
    bool OnLeash(const Attacker* target) const;
    House* retreatHouse() const { return _retreatHouse; }
    const AttackEffectUnit* lastAttackEffect() const { return _lastAttackEffect; }
    // The state object in-state requests of skills are addressed to.
    DefenderSkill* Skill() const { return _skill; }
    DefenderIdle* idleState() const { return _idle; }
    DefenderRun* runState() const { return _run; }
    DefenderAttack* attackState() const { return _attack; }
    DefenderItem* itemState() const { return _item; }
    DefenderPassive* passiveState() const { return _passive; }
    DefenderDie* dieState() const { return _die; }

    // Orders, from the Defender on behalf of its team.
    void GatherTo(GatherArea* gatherArea, glm::vec3 anchor);
    void RetreatTo(House* house);
    void OnSkillStart();
    // Ignored unless the brain is in Skill: a troop knocked back or killed during a
    // skill's timed sequence stays where that put it.
    void OnSkillStop();
    // Warhammer, Bomb or Mines; any other item is a programming error (throws).
    void OnCastItemStart(ItemID itemID, InjectPtr injectData = nullptr);
    // Ignored unless the brain is in Item.
    void OnCastItemStop();
    // Nothing while idle on the anchor; otherwise the run back to it.
    void BackToGatherArea();
    // The end of a knock-back: an order that came while the body flew is carried out now,
    // otherwise the troop stands and looks about (its idle logic takes it home).
    void ResumeAfterKnockBack();

    void OnStartDie() override;
    void OnTakeAttackEffect(const AttackEffectUnit* attackEffect) override;
    void OnRigidbodyStop() override;

    // The scans of the states; a zero customSource stands for the defender itself.
    Attacker* ScanTarget(float range, glm::vec3 customSource, bool meleeScanOnBoat) const;
    Attacker* MeleeScanTarget(float range, glm::vec3 customSource, bool includeOnBoat) const;
    Attacker* RangeScanTarget(float range, glm::vec3 customSource) const;

    // Set by the run state when the troop stands on its anchor.
    void SetCompleteGather(bool completeGather) { _completeGather = completeGather; }
    // Where the troop came to rest on its last arrival: its neighbours may have kept it a
    // little off its anchor, and it stays put there rather than shoving again.
    void SetRestPosition(glm::vec3 position) { _restPosition = position; }

protected:
    void OnSetup() override;
    // Run hears its own arrivals; Item/Mines runs the mine's action; others ignore it.
    void OnMoveArrived() override;

private:
    // Pushed back or flying (the physics body carries the troop), or carried by a leap.
    bool FlyingAbout() const;

    Defender* _defender = nullptr;
    DefenderIdle* _idle = nullptr;
    DefenderRun* _run = nullptr;
    DefenderAttack* _attack = nullptr;
    DefenderSkill* _skill = nullptr;
    DefenderItem* _item = nullptr;
    DefenderPassive* _passive = nullptr;
    DefenderDie* _die = nullptr;
    bool _completeGather = false;
    GatherArea* _gatherArea = nullptr;
    glm::vec3 _gatherAreaAnchor{0.f};
    House* _retreatHouse = nullptr;
    bool _orderWhileFlying = false;
    const AttackEffectUnit* _lastAttackEffect = nullptr;
    glm::vec3 _restPosition{0.f};
};

}  // namespace Battle::TroopFSM
