// Standing on the anchor: looks out from the area's centre, attacks what is in reach,
// runs at what is within the chase range when allowed, and otherwise faces it ready.
#pragma once

#include "troops/fsm/DefenderState.h"

namespace Battle::TroopFSM {

class DefenderIdle : public DefenderState {
public:
    enum class ESubState : int32_t { Idle = 0, ReadyFight = 1 };
    std::string SubStateName(int subState) const override;

protected:
    void OnSetup() override;
    void OnUpdate(bool allowHeavyTask) override;
};

}  // namespace Battle::TroopFSM
