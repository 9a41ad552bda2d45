// The crew of one boat: the attackers of one wave. Spawns its boat and crew when the wave
// is launched, sends the crew ashore in lanes over the prow once the boat has docked, and,
// when the last of them is ashore and the wave's wait has passed, picks a random living
// house, forms up next to it and orders torch throws one attacker at a time. Dies with
// its last attacker.
#pragma once

#include "battle/sides/Team.h"
#include "config/WavesConfig.h"
#include "util/FrequencyAgent.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

class Attacker;
class AttackSide;
class Boat;
class GatherArea;
class House;

class AttackTeam : public Team {
public:
    enum class State : int32_t { OnBoat = 0, OnLand = 1 };

    ~AttackTeam() override;

    // Spawns the boat of the wave's size and its crew and sets sail; throws when a
    // template is missing.
    void Setup(AttackSide* side, const WaveConfig& wave, int waveIndex);
    // The boat has docked: departPoints are the free ground around the prow, nearest
    // first.
    void OnBoatDockedSuccess(const std::vector<glm::vec3>& departPoints, glm::vec3 boatProw);
    // An attacker's walk off the boat has ended, whatever ended it.
    void OnTroopDepartDone(Attacker* attacker);
    void OnTroopStartWaitingAttackHouse(Attacker* attacker);
    void OnTroopStopWaitingAttackHouse(Attacker* attacker);
    void OnUpdate() override;
    void ScanForRandomHouse();
    // The boat object is being destroyed (its scene went away).
    void OnBoatGone(const Boat* boat);

    ::Boat* boat() const { return _boat; }
    State state() const { return _state; }
    const WaveConfig& wave() const { return _wave; }
    House* targetHouse() const { return _targetHouse; }
    // The area the crew formed up on for its target, null before.
    GatherArea* targetArea() const { return _targetArea; }
    // Game time the last attacker came ashore; the lowest value before.
    double departTime() const { return _departTime; }
    const std::vector<Attacker*>& attackHouseWaiters() const { return _attackHouseWaiters; }
    // Per attacker sent ashore: its path (first waypoint over the prow, then its point).
    const std::map<Attacker*, std::vector<glm::vec3>>& departPaths() const { return _departPaths; }
    bool IsAshore(Attacker* attacker) const;

protected:
    void OnTroopRemoved(Troop* troop) override;
    void OnTeamDie() override;

private:
    // Every attacker still in the team has come ashore: the team is on land.
    void CheckLanded();
    // Where each attacker steps onto the beach: matched to the points, or, past the
    // last point, the point nearest to it.
    std::vector<glm::vec3> MatchLandingPoints(const std::vector<Attacker*>& crew,
                                              const std::vector<glm::vec3>& departPoints,
                                              glm::vec3 boatProw) const;

    ::Boat* _boat = nullptr;
    State _state = State::OnBoat;
    WaveConfig _wave;
    Orvel::Util::FrequencyAgent _frequencyAgent;
    House* _targetHouse = nullptr;
    GatherArea* _targetArea = nullptr;
    std::map<Attacker*, bool> _departFlags;
    double _departTime = std::numeric_limits<double>::lowest();
    std::vector<Attacker*> _attackHouseWaiters;
    std::map<Attacker*, std::vector<glm::vec3>> _departPaths;
    bool _docked = false;
};
