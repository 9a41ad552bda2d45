// Dying, on its feet or lying down; final. The end of the death clip hands the troop
// back to its pool.
#pragma once

#include "troops/fsm/DefenderState.h"

namespace Battle::TroopFSM {

class DefenderDie : public DefenderState {
public:
    enum class ESubState : int32_t { Standing = 0, Lying = 1 };

    std::string SubStateName(int subState) const override;
    void OnDieAnimEnd();

protected:
    void OnSetup() override;
};

}  // namespace Battle::TroopFSM
