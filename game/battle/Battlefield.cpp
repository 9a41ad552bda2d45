/*
 * Runs one battle on an island and turns the player's taps into orders for the defence teams.
 * PrepareBattle rebuilds the sides, navigation mesh, holders, fog and projectile pools, then
 * Deploy asks the game manager to start the fight, or to end it as lost if nobody was deployed.
 * Update steps both sides while _island is set, so that pointer is the switch for all per-frame
 * work. Taps go through the mode in _tap: Nothing picks a team, Troop sends it to an area, and
 * Skill, Item and Recover accept only targets from the lists RefreshTapables keeps. EndTapCommand
 * and OnDefenseTeamDie both bring the mode back to Nothing.
 */
#include "battle/Battlefield.h"

#include "battle/Fog.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "config/WavesConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "flow/AssetLoader.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/ColliderHelper.h"
#include "flow/FlowTrace.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "flow/LayerHelper.h"
#include "flow/Wingman.h"
#include "troops/Defender.h"
#include "troops/projectiles/ProjectileTemplates.h"
#include "ui/screens/TutorialWindow.h"
#include "ui/screens/UIManager.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Compares addresses only, so the listed areas are not dereferenced; the same holds for the house
// overload below.
bool Contains(const std::vector<GatherArea*>& list, const GatherArea* area) {
    return std::find(list.begin(), list.end(), area) != list.end();
}
bool Contains(const std::vector<House*>& list, const House* house) {
    return std::find(list.begin(), list.end(), house) != list.end();
}

// Gives an empty name for a null team, so trace calls need no check of their own.
std::string TeamName(const DefenseTeam* team) {
    return team ? team->traceName() : std::string();
}

}  // namespace

Battlefield::Battlefield() = default;
Battlefield::~Battlefield() = default;

void Battlefield::Setup(GameManager* gameManager) {
    FlowTrace::Note("Battlefield.Setup");
    _gameManager = gameManager;
}

// A coroutine that can suspend at each co_await, with Update running in between as soon as _island
// is set. Without an island it throws std::runtime_error; a missing navigation mesh or fog is only
// logged and the battle goes on.
tw::Task<> Battlefield::PrepareBattle(IslandMetadata* islandMetadata) {
    FlowTrace::Note("Battlefield.PrepareBattle");
    BattleTrace::MarkBattleStart();
    // Deploy refuses to run while this flag is set, so each new preparation has to clear it.
    _deployStarted = false;
    // The last battle's sides go first: their teams still point at houses and areas of an
    // island that is gone, and from the moment the new island is known every frame drives
    // the sides, also while the fog below is still loading.
    _defenseSide = std::make_unique<::DefenseSide>();
    _attackSide = std::make_unique<::AttackSide>();
    _island = tw::World::Get().FindObjectOfType<::Island>();
    if (!_island) {
        tw::LogError("Island not found!");
        throw std::runtime_error("Island not found!");
    }
    _island->PrepareBattle(islandMetadata);

    // Troops walk on a mesh of this island's walkable ground; the cache, kept in the
    // player's data folder (an installed game's own folders may be read-only), makes a
    // replay of the same island cheap.
    _navMeshFromCache = false;
    const std::string navCache = tw::Platform::DataDir() + "/navmesh";
    if (!tw::NavMesh::BuildFromScene(tw::NavMeshBuildSettings{}, navCache, &_navMeshFromCache))
        tw::LogWarning("Island {0}: no navigation mesh could be built", _island->ID());

    // The units holder and the fog become siblings of the island under its parent, while the
    // effects holder below is created without one.
    tw::Transform* islandParent = _island->transform().parent();
    tw::GameObject* units = tw::World::Get().CreateObject("UnitsHolder", islandParent);
    _unitsHolder = units->AddComponent<::UnitsHolder>();
    _effectsHolder = &tw::World::Get().CreateObject("EffectsHolder")->transform();

    // Cleared before the optional load: with no fog configuration, or after a failed lookup, the
    // pointer must not keep the last battle's fog.
    _fog = nullptr;
    const GameConfig* config = _gameManager ? _gameManager->Config() : nullptr;
    // A non-null config implies a non-null _gameManager, which is why the manager is not tested
    // again here or before the projectile load.
    if (config && config->Fogs() && _gameManager->Wingman()) {
        // A missing fog is a content fault worth a message, not a reason to refuse the battle.
        try {
            const tw::AssetRef& fogRef = config->Fogs()->GetFogPrefab(_island->WeatherConfig().FogID());
            auto fogTemplate = co_await _gameManager->Wingman()->assetLoader()->GetAsset(fogRef);
            if (fogTemplate) {
                tw::GameObject* fogObject = tw::Instantiate(*fogTemplate, islandParent);
                _fog = fogObject ? fogObject->GetComponent<Fog>() : nullptr;
                if (_fog)
                    _fog->Setup(_island->cameraAdjust(), _island->WeatherConfig());
                else
                    tw::LogError("Fog template {0} has no Fog component", fogRef.path);
            }
        } catch (const std::out_of_range& e) {
            // Only std::out_of_range is absorbed; any other exception from the fog load leaves
            // PrepareBattle and reaches whoever awaits it.
            tw::LogError("Island {0}: {1}", _island->ID(), e.what());
        }
    }

    // The two sides are prepared one after the other: the attack side starts only when the defence
    // side has finished.
    co_await _defenseSide->PrepareBattle(this, _island);
    co_await _attackSide->PrepareBattle(this, _island);
    // Shots, torches and mines are taken from their pools at once during the fight.
    if (config && _gameManager->Wingman())
        co_await ProjectileTemplates::LoadAll(*_gameManager->Wingman()->assetLoader(), *config);

    _island->RequestShowGatherArea(false);
    // Set directly, before ChangeSelectTeam is called: that method would otherwise call
    // OnTeamSelected(false) on a team of the previous battle, whose side was replaced at the top.
    _selectTeam = nullptr;
    _tap = TapMove::Nothing;
    _tapableAreas.clear();
    _tapableHouses.clear();
    ChangeSelectTeam(nullptr);

    if (BattleTrace::On()) {
        const ::WavesConfig* waves = _island->WavesConfig();
        BattleTrace::Emit("battle_prepared",
                          {{"island", _island->ID()},
                           {"areas", _island->GatherAreas().size()},
                           {"startAreas", _island->StartAreas().size()},
                           {"houses", _island->Houses().size()},
                           {"waves", waves ? waves->Waves().size() : 0}});
    }
}

void Battlefield::WaitDeploy() {
    FlowTrace::Note("Battlefield.WaitDeploy");
}

// Takes the teams by value so that the list lives in the coroutine's own frame across suspensions.
// With a game manager present, the first call finishes with either RequestStartBattle or
// RequestEndBattle(false), not both.
tw::Task<> Battlefield::Deploy(std::vector<ProgressTeam*> teams) {
    FlowTrace::Note("Battlefield.Deploy");
    // One deployment a battle: a second one would deploy over the teams the first is
    // still setting up, and free what it uses.
    if (_deployStarted) {
        tw::LogWarning("Battlefield.Deploy: the teams of this battle are deployed already");
        co_return;
    }
    // Set before the first co_await, so a second call that arrives while this one is suspended is
    // refused too.
    _deployStarted = true;
    if (_defenseSide) co_await _defenseSide->Deploy(std::move(teams));
    if (!_gameManager) co_return;
    // A fight with no defender could never be lost; call it lost at once instead.
    if (!_defenseSide || _defenseSide->deployedCount() == 0) {
        tw::LogError("No defence team was deployed on island {0}", _island ? _island->ID() : "");
        _gameManager->RequestEndBattle(false);
        co_return;
    }
    _gameManager->RequestStartBattle();
}

void Battlefield::StartBattle() {
    FlowTrace::Note("Battlefield.StartBattle");
    if (BattleTrace::On()) BattleTrace::Emit("fight_started");
    if (_defenseSide) _defenseSide->StartBattle();
    if (_attackSide) _attackSide->StartBattle();
}

void Battlefield::OnEndGame() {
    FlowTrace::Note("Battlefield.OnEndGame");
    if (_defenseSide) _defenseSide->OnEndGame();
    if (_attackSide) _attackSide->OnEndGame();
}

// _island stays set until both sides have finished clearing, so Update keeps driving them while
// this coroutine is suspended. The mesh is released after that, and only then are the pointers
// dropped.
tw::Task<> Battlefield::ClearBattle() {
    FlowTrace::Note("Battlefield.ClearBattle");
    if (_island) _island->ClearBattle();
    if (_defenseSide) co_await _defenseSide->ClearBattle();
    if (_attackSide) co_await _attackSide->ClearBattle();
    // The sides stay until the next preparation replaces them: the island's troops keep
    // running (and reaching their teams) until the scene that holds them is unloaded.
    tw::NavMesh::ReleaseCurrent();
    // The island scene takes the holders with it when it unloads; drop the pointers so
    // nothing reaches into the old battle.
    _island = nullptr;
    _unitsHolder = nullptr;
    _effectsHolder = nullptr;
    _fog = nullptr;
}

void Battlefield::Update() {
    // A cleared battle's teams still point at houses and areas of the island scene that
    // is being unloaded: nothing of it is driven any more.
    if (!_island) return;
    // Both sides move before the targets are refreshed, so the lists reflect this frame's state.
    if (_defenseSide) _defenseSide->OnUpdate();
    if (_attackSide) _attackSide->OnUpdate();
    // Real time, so the targets keep their pace while the selection slows the game.
    if (tw::Time::unscaledTime() > _nextUpdateArea) {
        // Counted from now and not from the missed deadline, so a long frame causes one refresh
        // instead of a burst. With a period of 0.5 s, a refresh at 10.2 allows the next one after
        // 10.7.
        _nextUpdateArea = tw::Time::unscaledTime() + _updateAreaPreiod;
        RefreshTapables();
    }
}

// Recomputes the valid targets for the current mode and shows them. OnUserTap checks taps against
// these same lists, so what is accepted is what was last shown.
void Battlefield::RefreshTapables() {
    if (!_island) return;
    switch (_tap) {
        case TapMove::Recover:
            _tapableHouses = _island->GetAllFreeHouses();
            ChangeHouseTapableEffect();
            break;
        case TapMove::Item: {
            if (!_selectTeam) break;
            auto [areas, houses] = _selectTeam->GetItemTargetableAreasHouses();
            _tapableAreas = std::move(areas);
            _tapableHouses = std::move(houses);
            _island->RequestShowGatherArea(_tapableAreas);
            ChangeHouseTapableEffect();
            break;
        }
        case TapMove::Skill:
            if (!_selectTeam) break;
            _tapableAreas = _selectTeam->GetSkillTargetableAreas();
            _island->RequestShowGatherArea(_tapableAreas);
            break;
        // Troop mode needs no list: every area was shown when the team was selected, and a tap on
        // any of them is taken.
        case TapMove::Nothing:
        case TapMove::Troop:
            break;
    }
}

// Casts along _ray, which OnUserTap sets first. _hit is reset so that a miss cannot leave the
// collider of an earlier tap behind. A thickness of exactly 0 gives a thin ray, anything else a
// sphere of that radius.
bool Battlefield::PhysicCast(int layerMask, float thick) {
    _hit = tw::RaycastHit{};
    const auto mask = static_cast<uint32_t>(layerMask);
    if (thick == 0.f)
        return tw::Physics::Raycast(_ray.origin, _ray.direction, _rayMaxDistance, mask, _hit);
    return tw::Physics::SphereCast(_ray.origin, thick, _ray.direction, _rayMaxDistance, mask, _hit);
}

// A cast that hits nothing returns and leaves the mode as it was, so the player can tap again. In
// the modes with a selected team, a cast that hits the map ends the command even if no valid
// target was under it.
void Battlefield::OnUserTap(const tw::Ray& ray) {
    _ray = ray;
    switch (_tap) {
        case TapMove::Nothing: {
            if (!PhysicCast(LayerHelper::defenderMask, kSelectRadius)) return;
            // The search up the hierarchy is for any Troop; the cast then turns other kinds of
            // troop into null, which ends as "no team" below.
            auto* defender = dynamic_cast<Defender*>(ColliderHelper::GetOnParent<Troop>(_hit.collider));
            DefenseTeam* team = defender && defender->IsAlive() ? defender->defenseTeam() : nullptr;
            if (!team || team->isDead()) {
                tw::LogError("Something wrong");
                return;
            }
            // Must come before TurnCommandUI, which hands _selectTeam to the command UI.
            ChangeSelectTeam(team);
            TurnCommandUI(true);
            TurnTimescaleAffect(TimescaleService::AffectID::TroopSelect, true);
            if (_island) _island->RequestShowGatherArea(true);
            _tap = TapMove::Troop;
            if (TutorialWindow* tutorial = Shortcut::Tutorial())
                tutorial->NotifyDone(TutorialID::BattleTapDefender);
            break;
        }
        case TapMove::Troop: {
            if (!PhysicCast(LayerHelper::mapDefaultMask, 0.f)) return;
            GatherArea* area = ColliderHelper::GetOnParent<GatherArea>(_hit.collider);
            if (area && _selectTeam) {
                if (BattleTrace::On())
                    BattleTrace::Emit("gather", {{"team", TeamName(_selectTeam)}, {"area", area->gameObject().name()}});
                // The order is given before EndTapCommand, which clears _selectTeam. The other
                // modes keep the same sequence.
                _selectTeam->GatherTo(area);
                PlayAreaSelectSound();
                if (TutorialWindow* tutorial = Shortcut::Tutorial())
                    tutorial->NotifyDone(TutorialID::BattleTapArea);
            }
            EndTapCommand();
            break;
        }
        case TapMove::Skill: {
            if (!PhysicCast(LayerHelper::mapDefaultMask, 0.f)) return;
            GatherArea* area = ColliderHelper::GetOnParent<GatherArea>(_hit.collider);
            // Only a shown target counts: an area still fading out must not take the cast.
            if (area && _selectTeam && Contains(_tapableAreas, area)) {
                _selectTeam->StartCastSkill(area);
                PlayAreaSelectSound();
            }
            EndTapCommand();
            break;
        }
        case TapMove::Item: {
            if (!PhysicCast(LayerHelper::mapDefaultMask, 0.f)) return;
            GatherArea* area = ColliderHelper::GetOnParent<GatherArea>(_hit.collider);
            House* house = ColliderHelper::GetOnParent<House>(_hit.collider);
            if (area && _selectTeam && Contains(_tapableAreas, area)) {
                // Exactly one of the two arguments is set: an area here, a house in the call
                // below.
                _selectTeam->StartCastItem(area, nullptr);
                PlayAreaSelectSound();
            }
            if (house && _selectTeam && Contains(_tapableHouses, house)) _selectTeam->StartCastItem(nullptr, house);
            EndTapCommand();
            break;
        }
        case TapMove::Recover: {
            if (!PhysicCast(LayerHelper::mapDefaultMask, 0.f)) return;
            House* house = ColliderHelper::GetOnParent<House>(_hit.collider);
            if (house && _selectTeam && Contains(_tapableHouses, house)) {
                // The house learns which team is coming before the team is ordered to retreat to
                // it.
                house->OnDefenseTeamSetAsTarget(_selectTeam);
                _selectTeam->RetreatToHouse(house);
            }
            EndTapCommand();
            break;
        }
    }
}

void Battlefield::EndTapCommand() {
    // Saved because _tap is reset before the last line, which still has to know whether houses
    // were on show.
    const TapMove mode = _tap;
    ChangeSelectTeam(nullptr);
    TurnCommandUI(false);
    if (mode == TapMove::Item || mode == TapMove::Recover) _tapableHouses.clear();
    _tapableAreas.clear();
    _tap = TapMove::Nothing;
    TurnTimescaleAffect(TimescaleService::AffectID::TroopSelect, false);
    if (_island) _island->RequestShowGatherArea(false);
    // Runs after the list was emptied, so the island receives an empty list of houses. Only Item
    // and Recover fill that list.
    if (mode == TapMove::Item || mode == TapMove::Recover) ChangeHouseTapableEffect();
}

// Keeps the team selected and the TroopSelect time effect on; both end with the command or with
// the team's death.
void Battlefield::OnUserTapSkill() {
    if (!_selectTeam) return;
    _tap = TapMove::Skill;
    TurnCommandUI(false);
    // Makes the target refresh due at once instead of after the rest of the period. Update
    // compares with a strict >, so if the clock reads 12.0 both here and there, the refresh waits
    // for a later frame.
    _nextUpdateArea = tw::Time::unscaledTime();
}

void Battlefield::OnUserTapItem() {
    if (!_selectTeam) return;
    _tap = TapMove::Item;
    TurnCommandUI(false);
    _nextUpdateArea = tw::Time::unscaledTime();
}

void Battlefield::OnUserTapRecover() {
    if (!_selectTeam) return;
    _tap = TapMove::Recover;
    TurnCommandUI(false);
    // Hidden here because the Recover refresh touches only houses; Skill and Item replace the
    // shown areas with their own lists.
    if (_island) _island->RequestShowGatherArea(false);
    _nextUpdateArea = tw::Time::unscaledTime();
}

void Battlefield::RequestDebugKillTroop() {
    if (_selectTeam) _selectTeam->DebugKillTroop();
}

// Deaths of teams other than the selected one change nothing here. The dying team still gets
// OnTeamSelected(false), so it must be a valid object during this call.
void Battlefield::OnDefenseTeamDie(DefenseTeam* team) {
    if (!team || team != _selectTeam) return;
    // Whatever mode the player was in, there is no team left to take the order.
    const bool housesShown = _tap == TapMove::Item || _tap == TapMove::Recover;
    ChangeSelectTeam(nullptr);
    TurnCommandUI(false);
    _tap = TapMove::Nothing;
    _tapableAreas.clear();
    _tapableHouses.clear();
    TurnTimescaleAffect(TimescaleService::AffectID::TroopSelect, false);
    if (_island) _island->RequestShowGatherArea(false);
    if (housesShown) ChangeHouseTapableEffect();
}

void Battlefield::ChangeAreaVisible(bool showAll) {
    if (_island) _island->RequestShowGatherArea(showAll);
}

void Battlefield::ChangeAreaVisible(const std::vector<GatherArea*>& areas) {
    if (_island) _island->RequestShowGatherArea(areas);
}

// Each "on" for TroopSelect needs its "off", which EndTapCommand and OnDefenseTeamDie send.
// Without a game manager or its Wingman this does nothing.
void Battlefield::TurnTimescaleAffect(TimescaleService::AffectID affectID, bool isOn) {
    if (_gameManager && _gameManager->Wingman())
        _gameManager->Wingman()->timeScale()->TurnAffect(affectID, isOn);
}

void Battlefield::TurnCommandUI(bool isOn) {
    if (_gameManager && _gameManager->UIManager())
        _gameManager->UIManager()->TurnBattleCommandUI(isOn, _selectTeam);
}

// Sends _tapableHouses as it stands, so callers update or clear the list first.
void Battlefield::ChangeHouseTapableEffect() {
    if (_island) _island->RequestShowHouseTappableEffect(_tapableHouses);
}

// The old team is told before the new one. Going straight from one team to another traces only
// "team_selected"; "team_deselected" is traced when no team follows. The sound plays only on
// selection.
void Battlefield::ChangeSelectTeam(DefenseTeam* defenseTeam) {
    DefenseTeam* previous = _selectTeam;
    if (previous) previous->OnTeamSelected(false);
    _selectTeam = defenseTeam;
    if (defenseTeam) {
        defenseTeam->OnTeamSelected(true);
        if (BattleTrace::On()) BattleTrace::Emit("team_selected", {{"team", TeamName(defenseTeam)}});
        PlayBattleSound([](const BattleSoundConfig& s) { return s.TeamSelect(); });
    } else if (previous && BattleTrace::On()) {
        BattleTrace::Emit("team_deselected", {{"team", TeamName(previous)}});
    }
}

void Battlefield::PlayAreaSelectSound() {
    PlayBattleSound([](const BattleSoundConfig& s) { return s.AreaSelect(); });
}

// Takes a plain function pointer, so only lambdas without captures can be passed. It stays silent
// if the audio service, the configuration or the picked clip is absent.
void Battlefield::PlayBattleSound(const AudioClipRef* (*pick)(const BattleSoundConfig&)) {
    if (!_gameManager || !_gameManager->Wingman()) return;
    AudioService* audio = _gameManager->Wingman()->AudioService();
    const GameConfig* config = _gameManager->Config();
    if (!audio || !config || !config->Audio()) return;
    if (const AudioClipRef* clip = pick(config->Audio()->sound.battle)) audio->PlaySound(*clip);
}

TW_COMPONENT(Battlefield)
TW_COMPONENT(UnitsHolder)
