// The battle controller in the persistent root: prepares the island for a battle,
// deploys the player's teams, starts and ends the fight and clears it again. It is
// reused for every battle; what it makes for one battle lives in the island scene.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "flow/TimescaleService.h"

#include <cstdint>
#include <vector>

class GameManager;
class Island;
class IslandMetadata;
class ProgressTeam;
class DefenseTeam;
namespace tw {
class Transform;
}

// Marks the parent object of boats and of troops on land.
class UnitsHolder : public tw::Component {};

class Battlefield : public tw::Component {
public:
    enum class TapMove : int32_t { Nothing = 0, Troop = 1, Skill = 2, Item = 3, Recover = 4 };

    static constexpr float _rayMaxDistance = 100.f;
    // Seconds of real time between refreshes of the tappable areas and houses.
    static constexpr float _updateAreaPreiod = 0.1f;

    void Setup(GameManager* gameManager);
    // Finds the island root among the loaded scenes and makes the battle's holders.
    // Ends with an error when the loaded scenes hold no island.
    tw::Task<> PrepareBattle(IslandMetadata* islandMetadata);
    void WaitDeploy();
    // Deploys the teams, then asks the game manager to start the fight.
    tw::Task<> Deploy(std::vector<ProgressTeam*> teams);
    void StartBattle();
    void OnEndGame();
    tw::Task<> ClearBattle();

    void ChangeTapMode(TapMove tapMode) { _tap = tapMode; }
    void TurnTimescaleAffect(TimescaleService::AffectID affectID, bool isOn);

    Island* island() const { return _island; }
    UnitsHolder* unitsHolder() const { return _unitsHolder; }
    tw::Transform* EffectsHolder() const { return _effectsHolder; }
    TapMove tapMode() const { return _tap; }
    DefenseTeam* selectTeam() const { return _selectTeam; }
    GameManager* gameManager() const { return _gameManager; }

private:
    void ChangeSelectTeam(DefenseTeam* defenseTeam);

    GameManager* _gameManager = nullptr;
    Island* _island = nullptr;
    UnitsHolder* _unitsHolder = nullptr;
    tw::Transform* _effectsHolder = nullptr;
    TapMove _tap = TapMove::Nothing;
    DefenseTeam* _selectTeam = nullptr;
    float _nextUpdateArea = 0.f;
};
