// The crew of one boat: the attackers of one wave. Spawns its boat and crew when the
// wave is launched; dies with its last attacker.
#pragma once

#include "battle/sides/Team.h"
#include "config/WavesConfig.h"
#include "util/FrequencyAgent.h"

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

class Attacker;
class AttackSide;
class Boat;
class House;

class AttackTeam : public Team {
public:
    enum class State : int32_t { OnBoat = 0, OnLand = 1 };

    // Spawns the boat of the wave's size and its crew; throws when a template is missing.
    void Setup(AttackSide* side, const WaveConfig& wave, int waveIndex);
    void OnUpdate() override;

    ::Boat* boat() const { return _boat; }
    State state() const { return _state; }
    const WaveConfig& wave() const { return _wave; }
    House* targetHouse() const { return _targetHouse; }
    // Game time the last attacker came ashore; the lowest value before.
    double departTime() const { return _departTime; }

protected:
    void OnTeamDie() override;

private:
    ::Boat* _boat = nullptr;
    State _state = State::OnBoat;
    WaveConfig _wave;
    Orvel::Util::FrequencyAgent _frequencyAgent;
    House* _targetHouse = nullptr;
    std::map<Attacker*, bool> _departFlags;
    double _departTime = std::numeric_limits<double>::lowest();
    std::vector<Attacker*> _attackHouseWaiters;
};
