// The per-object work throttle: every registered agent is allowed its heavy work
// (target scans, re-planning) in one frame out of FREQUENCY, neighbours in the list
// on consecutive frames, so the cost spreads evenly.
#pragma once

#include "util/Singleton.h"

#include <vector>

namespace Orvel::Util {

class FrequencyAgent {
public:
    FrequencyAgent() = default;
    ~FrequencyAgent();
    FrequencyAgent(const FrequencyAgent&) = delete;
    FrequencyAgent& operator=(const FrequencyAgent&) = delete;

    bool IsAllow() const { return isAllow; }
    // Registers with the throttle's instance (once); nothing when there is none.
    void StartListen();
    void StopListen();

private:
    friend class FrequencyUpdate;
    bool isAllow = false;
};

class FrequencyUpdate : public Singleton<FrequencyUpdate> {
public:
    static constexpr int FREQUENCY = 16;

    void OnDestroy() override;
    void Update() override;
    // What Update does, for a given frame count.
    void Refresh(long long frameCount);

    void Add(FrequencyAgent* agent);
    void Remove(FrequencyAgent* agent);
    const std::vector<FrequencyAgent*>& Agents() const { return agents; }

private:
    std::vector<FrequencyAgent*> agents;
    long long frameIndex = -1;
    int enableIndex = 0;
};

}  // namespace Orvel::Util
