// Knocked back: shoved, stunned, flying or getting up. Only the end of the push, of the
// stun or of the get-up animation brings the raider back.
#pragma once

#include "troops/fsm/AttackerState.h"

namespace Battle::TroopFSM {

class AttackerPassive : public AttackerState {
public:
    enum class ESubState : int32_t { PushBack = 0, Stun = 1, FlyBack = 2, GetUp = 3 };

    std::string SubStateName(int subState) const override;
    double nextStunRelease() const { return _nextStunRelease; }

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnEnter() override;
    void OnUpdate(bool allowHeavyTask) override;

private:
    void OnGetUpEnd();

    double _nextStunRelease = 0.0;
    float _stunDuration = 0.f;
};

}  // namespace Battle::TroopFSM
