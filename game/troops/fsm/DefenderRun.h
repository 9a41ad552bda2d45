// On the way: to the anchor of a gather area, after an attacker (on a leash around the
// area), into a house, or backwards away from attackers between blows.
#pragma once

#include "troops/fsm/DefenderState.h"
#include "troops/fsm/EState.h"

#include <glm/glm.hpp>

#include <limits>

class Attacker;
class GatherArea;
class House;

namespace Battle::TroopFSM {

class DefenderRun : public DefenderState {
public:
    enum class ESubState : int32_t { Gather = 0, Enemy = 1, House = 2, Backward = 3 };
    // Heights differing from the area's by this much end a chase.
    static constexpr float tooFarFromHomeHeight = 2.f;
    static constexpr float kCheckInhouseAnimPeriod = 0.25f;  // seconds
    // The crowd keeps agents off the mesh edge and apart from each other, so a troop
    // may never come within its stopping distance of a door at a wall or of a point
    // hemmed in by its neighbours. One that has stopped closing in for kStallSeconds
    // counts as arrived when it is this near: at the door box, or at its anchor (less
    // than half the closest spacing of two formation points).
    static constexpr float kDoorReach = 1.5f;
    static constexpr float kSettleReach = 0.75f;
    static constexpr float kStallSeconds = 0.5f;
    // Closing in by less than this is no progress.
    static constexpr float kProgressStep = 0.05f;

    std::string SubStateName(int subState) const override;
    MoveState moveState() const { return _moveState; }
    bool canStopWhenGathering() const { return canStopWhenGathering_; }
    double stopWhenGatheringMinTime() const { return stopWhenGatheringMinTime_; }
    Attacker* targetEnemy() const { return _targetEnemy; }

    // The troop reached the end of this entry's run.
    void OnArrived();

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnUpdate(bool allowHeavyTask) override;
    void OnExit() override;
    void OnMoveArrived() override { OnArrived(); }

private:
    void CheckGait();
    bool InsideDoor() const;
    float DistanceToDoor() const;
    // Watches the distance left; true once it has not shrunk for kStallSeconds.
    bool Stalled(float distance);

    GatherArea* _gatherArea = nullptr;
    glm::vec3 _gatherAreaOffset{0.f};
    Attacker* _targetEnemy = nullptr;
    ::House* _retreatHouse = nullptr;
    glm::vec3 _doorMin{0.f};
    glm::vec3 _doorMax{0.f};
    bool canStopWhenGathering_ = false;
    double stopWhenGatheringMinTime_ = 0.0;
    glm::vec3 _backwardTarget{0.f};
    glm::vec3 _backwardLastPosition{0.f};
    double _backwardReleaseTimestamp = 0.0;
    MoveState _moveState = MoveState::Run;
    double _nextTimeCheckInhouseAnim = std::numeric_limits<double>::lowest();
    // Told the house once per entry.
    bool _reachedHouse = false;
    float _closestDistance = std::numeric_limits<float>::max();
    double _lastProgressTime = 0.0;
};

}  // namespace Battle::TroopFSM
