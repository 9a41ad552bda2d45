// The battle controller in the persistent root: prepares the island for a battle,
// deploys the player's teams, starts and ends the fight, updates the sides every frame,
// clears it all again, and turns the player's taps on the battle view into orders.
// It is reused for every battle; the sides and everything under them are per battle.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"
#include "engine/render/Ray.h"
#include "config/AudioConfig.h"
#include "flow/TimescaleService.h"

#include <cstdint>
#include <memory>
#include <vector>

class AttackSide;
class BattleSoundConfig;
class DefenseSide;
class DefenseTeam;
class Fog;
class GameManager;
class GatherArea;
class House;
class Island;
class IslandMetadata;
class ProgressTeam;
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
    // Radius of the sphere cast that picks a defender.
    static constexpr float kSelectRadius = 1.f;

    Battlefield();
    ~Battlefield() override;

    void Setup(GameManager* gameManager);
    // Finds the island root among the loaded scenes, builds its navigation mesh, places the
    // fog and prepares both sides. Ends with an error when the loaded scenes hold no island.
    tw::Task<> PrepareBattle(IslandMetadata* islandMetadata);
    void WaitDeploy();
    // Deploys the teams, then asks the game manager to start the fight.
    tw::Task<> Deploy(std::vector<ProgressTeam*> teams);
    void StartBattle();
    void OnEndGame();
    tw::Task<> ClearBattle();

    void Update() override;

    void OnUserTap(const tw::Ray& ray);
    void OnUserTapSkill();
    void OnUserTapItem();
    void OnUserTapRecover();
    void RequestDebugKillTroop();
    // A defence team died: drop it if it was selected so no order reaches it.
    void OnDefenseTeamDie(DefenseTeam* team);
    void ChangeAreaVisible(bool showAll);
    void ChangeAreaVisible(const std::vector<GatherArea*>& areas);
    void ChangeTapMode(TapMove tapMode) { _tap = tapMode; }
    bool PhysicCast(int layerMask, float thick);
    void TurnTimescaleAffect(TimescaleService::AffectID affectID, bool isOn);

    ::Island* Island() const { return _island; }
    ::Island* island() const { return _island; }
    ::UnitsHolder* UnitsHolder() const { return _unitsHolder; }
    ::UnitsHolder* unitsHolder() const { return _unitsHolder; }
    tw::Transform* EffectsHolder() const { return _effectsHolder; }
    ::DefenseSide* DefenseSide() const { return _defenseSide.get(); }
    ::AttackSide* AttackSide() const { return _attackSide.get(); }
    TapMove tapMode() const { return _tap; }
    DefenseTeam* selectTeam() const { return _selectTeam; }
    GameManager* gameManager() const { return _gameManager; }
    const std::vector<GatherArea*>& tapableAreas() const { return _tapableAreas; }
    const std::vector<House*>& tapableHouses() const { return _tapableHouses; }
    const tw::RaycastHit& lastHit() const { return _hit; }
    // Whether the last preparation took the navigation mesh from its cache.
    bool navMeshFromCache() const { return _navMeshFromCache; }

private:
    void ChangeSelectTeam(DefenseTeam* defenseTeam);
    void TurnCommandUI(bool isOn);
    void ChangeHouseTapableEffect();
    void RefreshTapables();
    // The deselect that ends every tap that hit something.
    void EndTapCommand();
    void PlayAreaSelectSound();
    void PlayBattleSound(const AudioClipRef* (*pick)(const BattleSoundConfig&));

    GameManager* _gameManager = nullptr;
    ::Island* _island = nullptr;
    ::UnitsHolder* _unitsHolder = nullptr;
    tw::Transform* _effectsHolder = nullptr;
    Fog* _fog = nullptr;
    std::unique_ptr<::DefenseSide> _defenseSide;
    std::unique_ptr<::AttackSide> _attackSide;
    tw::Ray _ray;
    tw::RaycastHit _hit;
    TapMove _tap = TapMove::Nothing;
    DefenseTeam* _selectTeam = nullptr;
    double _nextUpdateArea = 0.0;
    std::vector<GatherArea*> _tapableAreas;
    std::vector<House*> _tapableHouses;
    bool _navMeshFromCache = false;
    bool _deployStarted = false;
};
