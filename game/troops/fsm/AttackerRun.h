// On the move: off the boat along a scripted path, to the house's stand point, after a
// defender, or stepping back from defenders while the attack delay runs.
#pragma once

#include "troops/fsm/AttackerState.h"

#include <glm/glm.hpp>

#include <limits>
#include <vector>

class House;
class Troop;

namespace Battle::TroopFSM {

class AttackerRun : public AttackerState {
public:
    enum class ESubState : int32_t { Depart = 0, House = 1, HouseIdle = 2, Enemy = 3, Backward = 4 };

    static constexpr float kPikeBlockDistance = 3.5f;
    static constexpr float kCheckInhouseAnimPeriod = 0.25f;  // seconds
    // A run to a house ends once the raider is this near its stand point (units) and has
    // come no closer by kStandProgressStep for kStandStallSeconds.
    static constexpr float kStandSettleReach = 1.5f;
    static constexpr float kStandProgressStep = 0.1f;
    static constexpr float kStandStallSeconds = 1.f;

    std::string SubStateName(int subState) const override;
    // The end of the current walk.
    void OnArrival();
    // A pike team in line stands across the next stretch of the agent's path.
    bool ArePikesBlockingTheWay() const;

    MoveState moveState() const { return _moveState; }
    bool stopWhenPikeBlockWay() const { return _stopWhenPikeBlockWay; }
    Troop* targetEnemy() const { return _targetEnemy; }
    const std::vector<glm::vec3>& departPath() const { return _departPath; }
    glm::vec3 backwardPoint() const { return _backwardPoint; }

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnUpdate(bool allowHeavyTask) override;
    void OnExit() override;

private:
    void CheckGait();
    void UpdateHouse(bool allowHeavyTask);
    void UpdateHouseIdle(bool allowHeavyTask);
    bool StalledNearStand();

    House* _targetHouse = nullptr;
    glm::vec3 _houseStandPosition{0.f};
    bool _scanEnemyWhenRun2House = false;
    bool _stopWhenPikeBlockWay = false;
    double _houseIdleReleaseTimestamp = 0.0;
    Troop* _targetEnemy = nullptr;
    std::vector<glm::vec3> _departPath;
    glm::vec3 _backwardPoint{0.f};
    double _backwardReleaseTimestamp = 0.0;
    MoveState _moveState = MoveState::Run;
    float _closestStandDistance = std::numeric_limits<float>::max();
    double _lastStandProgressTime = 0.0;
    double _nextTimeCheckInhouseAnim = std::numeric_limits<double>::lowest();
};

}  // namespace Battle::TroopFSM
