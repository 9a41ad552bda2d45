// Held by the commander's item while it runs. Mines carries the mine to its point and
// runs the commander's action on arrival; the war hammer and the bomb are driven by the
// commander's own code.
#pragma once

#include "troops/fsm/DefenderState.h"

#include <glm/glm.hpp>

#include <functional>
#include <utility>

namespace Battle::TroopFSM {

class DefenderItem : public DefenderState {
public:
    enum class ESubState : int32_t { Warhammer = 0, Bomb = 1, Mines = 2 };
    // What Mines is given: where to carry the mine, and what to do there.
    using MinesOrder = std::pair<glm::vec3, std::function<void()>>;
    static constexpr float kMinesStopRange = 1.5f;

    std::string SubStateName(int subState) const override;
    glm::vec3 minesTarget() const { return _minesTarget; }
    // The agent reached the mine's point: run the action once.
    void OnMinesArrived();

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnExit() override;
    void OnMoveArrived() override;

private:
    glm::vec3 _minesTarget{0.f};
    std::function<void()> _minesOnReachPlacePoint;
};

}  // namespace Battle::TroopFSM
