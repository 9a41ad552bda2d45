// Dying, standing or (after a fly-back) lying; the end of the death clip hands the troop
// back to its pool.
#pragma once

#include "troops/fsm/AttackerState.h"

namespace Battle::TroopFSM {

class AttackerDie : public AttackerState {
public:
    enum class ESubState : int32_t { Standing = 0, Lying = 1 };

    std::string SubStateName(int subState) const override;

protected:
    void OnSetup() override;

private:
    void OnDieEnd();
    bool _ended = false;
};

}  // namespace Battle::TroopFSM
