/*
 * Passes a permission around the registered agents. Each frame yields a slot, the frame count
 * modulo FREQUENCY, and an agent is allowed when its list position modulo FREQUENCY equals that
 * slot. Agents store no slot, so removing one moves those behind it a frame earlier.
 */
#include "util/FrequencyAgent.h"

#include "engine/base/Time.h"
#include "engine/core/ComponentRegistry.h"

#include <algorithm>

namespace Orvel::Util {

FrequencyAgent::~FrequencyAgent() {
    // The throttle's list holds raw pointers, so an agent must leave it before its memory goes.
    StopListen();
}

void FrequencyAgent::StartListen() {
    if (FrequencyUpdate* u = FrequencyUpdate::Ins()) u->Add(this);
}

void FrequencyAgent::StopListen() {
    if (FrequencyUpdate* u = FrequencyUpdate::Ins()) u->Remove(this);
}

void FrequencyUpdate::OnDestroy() {
    // Agents outlive the throttle; they must not keep a stale permission.
    for (FrequencyAgent* a : agents) a->isAllow = false;
    agents.clear();
    Singleton<FrequencyUpdate>::OnDestroy();
}

void FrequencyUpdate::Update() {
    Refresh(tw::Time::frameCount());
}

void FrequencyUpdate::Refresh(long long frameCount) {
    frameIndex = frameCount;
    // The second modulo keeps the slot in 0..15 for negative counts: -1 % 16 is -1, and (-1 + 16)
    // % 16 is 15.
    enableIndex = static_cast<int>(((frameIndex % FREQUENCY) + FREQUENCY) % FREQUENCY);
    // With 20 agents and slot 3, agents 3 and 19 are allowed.
    for (size_t i = 0; i < agents.size(); ++i)
        agents[i]->isAllow = static_cast<int>(i % FREQUENCY) == enableIndex;
}

void FrequencyUpdate::Add(FrequencyAgent* agent) {
    if (!agent) return;
    if (std::find(agents.begin(), agents.end(), agent) != agents.end()) return;
    agents.push_back(agent);
}

void FrequencyUpdate::Remove(FrequencyAgent* agent) {
    auto it = std::find(agents.begin(), agents.end(), agent);
    if (it == agents.end()) return;
    agent->isAllow = false;
    agents.erase(it);
}

}  // namespace Orvel::Util

TW_COMPONENT_NAMED(Orvel::Util::FrequencyUpdate, "FrequencyUpdate")
