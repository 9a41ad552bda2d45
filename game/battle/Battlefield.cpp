#include "battle/Battlefield.h"

#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "flow/FlowTrace.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"

#include "battle/sides/AttackSide.h"
#include "battle/sides/DefenseSide.h"

#include <stdexcept>

Battlefield::Battlefield() = default;
Battlefield::~Battlefield() = default;

void Battlefield::Update() {}
void Battlefield::OnUserTap(const tw::Ray& ray) { _ray = ray; }
void Battlefield::OnUserTapSkill() {}
void Battlefield::OnUserTapItem() {}
void Battlefield::OnUserTapRecover() {}
void Battlefield::RequestDebugKillTroop() {}
void Battlefield::OnDefenseTeamDie(DefenseTeam*) {}
void Battlefield::ChangeAreaVisible(bool) {}
void Battlefield::ChangeAreaVisible(const std::vector<GatherArea*>&) {}
bool Battlefield::PhysicCast(int, float) { return false; }
void Battlefield::TurnCommandUI(bool) {}
void Battlefield::ChangeHouseTapableEffect() {}
void Battlefield::RefreshTapables() {}
void Battlefield::EndTapCommand() {}


void Battlefield::Setup(GameManager* gameManager) {
    FlowTrace::Note("Battlefield.Setup");
    _gameManager = gameManager;
}

tw::Task<> Battlefield::PrepareBattle(IslandMetadata* islandMetadata) {
    FlowTrace::Note("Battlefield.PrepareBattle");
    _island = tw::World::Get().FindObjectOfType<::Island>();
    if (!_island) {
        tw::LogError("Island not found!");
        throw std::runtime_error("Island not found!");
    }
    _island->PrepareBattle(islandMetadata);

    tw::Transform* islandParent = _island->transform().parent();
    tw::GameObject* units = tw::World::Get().CreateObject("UnitsHolder", islandParent);
    _unitsHolder = units->AddComponent<::UnitsHolder>();
    _effectsHolder = &tw::World::Get().CreateObject("EffectsHolder")->transform();

    // The fog and the two sides are made here once they exist; the attack side loads
    // the boat and attacker templates of every wave while it prepares.

    _selectTeam = nullptr;
    _tap = TapMove::Nothing;
    ChangeSelectTeam(nullptr);
    co_return;
}

void Battlefield::WaitDeploy() {
    FlowTrace::Note("Battlefield.WaitDeploy");
}

tw::Task<> Battlefield::Deploy(std::vector<ProgressTeam*> teams) {
    FlowTrace::Note("Battlefield.Deploy");
    // The defence side deploys the teams here once sides exist.
    (void)teams;
    if (_gameManager) _gameManager->RequestStartBattle();
    co_return;
}

void Battlefield::StartBattle() {
    FlowTrace::Note("Battlefield.StartBattle");
}

void Battlefield::OnEndGame() {
    FlowTrace::Note("Battlefield.OnEndGame");
}

tw::Task<> Battlefield::ClearBattle() {
    FlowTrace::Note("Battlefield.ClearBattle");
    if (_island) _island->ClearBattle();
    // The island scene takes the holders with it when it unloads; drop the pointers so
    // nothing reaches into the old battle.
    _island = nullptr;
    _unitsHolder = nullptr;
    _effectsHolder = nullptr;
    co_return;
}

void Battlefield::TurnTimescaleAffect(TimescaleService::AffectID affectID, bool isOn) {
    if (_gameManager && _gameManager->Wingman())
        _gameManager->Wingman()->timeScale()->TurnAffect(affectID, isOn);
}

void Battlefield::ChangeSelectTeam(DefenseTeam* defenseTeam) {
    _selectTeam = defenseTeam;
}

TW_COMPONENT(Battlefield)
TW_COMPONENT(UnitsHolder)
