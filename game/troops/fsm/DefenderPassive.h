// Knocked back: shoved or launched by a hit, then stunned or getting up, until the
// defender goes back to its own decisions from Idle.
#pragma once

#include "troops/fsm/DefenderState.h"

namespace Battle::TroopFSM {

class DefenderPassive : public DefenderState {
public:
    enum class ESubState : int32_t { PushBack = 0, Stun = 1, FlyBack = 2, GetUp = 3 };

    std::string SubStateName(int subState) const override;
    double nextStunRelease() const { return _nextStunRelease; }
    void OnGetUpEnd();

protected:
    void OnSetup() override;
    void OnApplyInjectData(const InjectPtr& injectData) override;
    void OnUpdate(bool allowHeavyTask) override;

private:
    float _stunDuration = 0.f;
    double _nextStunRelease = 0.0;
};

}  // namespace Battle::TroopFSM
