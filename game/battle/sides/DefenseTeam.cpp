#include "battle/sides/DefenseTeam.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/Island.h"
#include "battle/sides/DefenseSide.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "config/TeamStat.h"
#include "config/TeamsStat.h"
#include "config/TroopsConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Material.h"
#include "flow/BattleTrace.h"
#include "flow/Shortcut.h"
#include "progress/ProgressTeam.h"
#include "troops/DefenderCommander.h"
#include "util/GeoUtil.h"
#include "util/OrvelExtensions.h"
#include "util/PoolHelper.h"

#include <algorithm>

namespace {

constexpr float kTroopSpawnInterval = 0.075f;  // seconds of game time
// The part of a pushing team's path the pushed team keeps clear of: points every 2
// units over the first 10.
constexpr float kWayPointStep = 2.f;
constexpr float kWayPointLength = 10.f;
constexpr glm::vec3 kOnTheWayBoxOffset{0.f, 1.f, 0.f};
constexpr glm::vec3 kOnTheWayBoxHalfSize{3.5f, 1.f, 3.5f};

tw::Transform* UnitsHolderOf(const Side* side) {
    const Battlefield* battlefield = side ? side->Battlefield() : nullptr;
    return battlefield && battlefield->UnitsHolder() ? &battlefield->UnitsHolder()->transform()
                                                     : nullptr;
}

// The configured selection look, or none when it is missing: a battle stays playable
// without it.
std::shared_ptr<tw::Material> SelectedMaterial(tw::Color tint) {
    const GameConfig* config = Shortcut::Config();
    const MaterialsConfig* materials = config ? config->Materials() : nullptr;
    if (!materials || materials->TroopSelected().empty() ||
        !tw::Assets::Exists(materials->TroopSelected()))
        return nullptr;
    std::shared_ptr<tw::Material> loaded = tw::Material::Load(materials->TroopSelected());
    if (!loaded) return nullptr;
    std::shared_ptr<tw::Material> copy = loaded->Clone();
    copy->SetColor(tint);
    return copy;
}

}  // namespace

tw::Task<> DefenseTeam::Setup(DefenseSide* side, ProgressTeam* progressTeam,
                              GatherArea* startArea) {
    Team::Setup(side);
    _progressData = progressTeam;
    _runtimeStat = progressTeam ? TeamsStat::GetRuntimeStat(progressTeam->ID()) : nullptr;
    _commander = nullptr;
    _state = State::Idle;
    const GameConfig* config = Shortcut::Config();
    const TroopsAssetConfig* troopsAsset = config ? config->TroopsAsset() : nullptr;
    if (!progressTeam || !startArea || !troopsAsset) {
        tw::LogError("DefenseTeam Setup fail!");
        Die();
        co_return;
    }
    SetTraceName(tw::EnumName(progressTeam->commanderID()));

    const int n = std::min(TroopCount(), Constant::maxTeamTroop);
    InitCalculateAnchor(*startArea, n);
    const tw::CancellationToken token = side ? side->lifeToken() : tw::CancellationToken();
    const tw::AssetRef& commanderAR = troopsAsset->GetCommanderAR(progressTeam->commanderID());
    const tw::AssetRef& memberAR =
        troopsAsset->GetDefenderAR(progressTeam->classID(), progressTeam->classLevel());

    // Troop i stands at formation point i; the troops appear one by one, already in place.
    for (int i = 0; i < n; ++i) {
        if (_dead) co_return;  // every troop born so far was killed meanwhile
        Defender* troop = nullptr;
        if (i == _commanderIndex) {
            auto* commander =
                Orvel::Util::PoolHelper::GetPoolableObject<DefenderCommander>(commanderAR);
            if (commander) {
                commander->transform().SetParent(UnitsHolderOf(side), false);
                commander->Setup(progressTeam->commanderID(), this, progressTeam->classID());
                _commander = commander;
                troop = commander;
            }
        } else {
            auto* member = Orvel::Util::PoolHelper::GetPoolableObject<Defender>(memberAR);
            if (member) {
                member->transform().SetParent(UnitsHolderOf(side), false);
                member->Setup(this, progressTeam->classID());
                troop = member;
            }
        }
        if (troop)
            PlaceTroopImmediatelyToArea(troop, *startArea, _troopAnchors[static_cast<size_t>(i)]);
        if (i + 1 < n) co_await tw::Delay(kTroopSpawnInterval, token);
    }
    // A team nobody could be spawned for would never die, and the battle never be lost.
    if (_troops.empty()) {
        Die();
        co_return;
    }

    SetTargetToArea(nullptr);
    _skillLastCast = std::numeric_limits<double>::lowest();
    _itemLastCast = std::numeric_limits<double>::lowest();
    _itemCastCount = 0;
    _selectedMaterial = SelectedMaterial(commanderColor());
    GatherTo(startArea);
    if (BattleTrace::On())
        BattleTrace::Emit("team_deployed",
                          {{"team", traceName()},
                           {"commander", _commander ? _commander->traceName() : std::string()},
                           {"size", static_cast<int>(_troops.size())},
                           {"area", startArea->gameObject().name()}});
}

void DefenseTeam::PlaceTroopImmediatelyToArea(Troop* troop, const GatherArea& gatherArea,
                                              glm::vec3 anchor) {
    troop->CommandWarpToPosition(gatherArea.position() + anchor);
    troop->CommandWarpToRotation(gatherArea.arrow());
}

void DefenseTeam::GatherTo(GatherArea* newArea) {
    _state = State::Gather;
    SetTargetToArea(newArea);
    if (!newArea) return;
    ReCalculateAnchor(*newArea);
    for (size_t i = 0; i < _troops.size(); ++i)
        if (auto* defender = dynamic_cast<Defender*>(_troops[i]))
            defender->GatherTo(newArea, _troopAnchors[i]);
}

void DefenseTeam::SetTargetToArea(GatherArea* newArea) {
    GatherArea* previous = _gatherArea;
    if (previous) previous->DeregisterTeam(this);
    _gatherArea = newArea;
    if (newArea) newArea->RegisterTeam(this, previous);
}

void DefenseTeam::OnLostAreaByOtherTeam(DefenseTeam* otherTeam, GatherArea* otherTeamPreviousArea) {
    GatherArea* lost = _gatherArea;
    if (!lost) return;
    const std::vector<GatherArea*>& neighbours = lost->neighbours();
    if (otherTeamPreviousArea && std::find(neighbours.begin(), neighbours.end(),
                                           otherTeamPreviousArea) != neighbours.end()) {
        GatherTo(otherTeamPreviousArea);  // the two teams swap
        return;
    }

    // Step aside, off the first stretch of the pushing team's way.
    _wayPoints.clear();
    _freeNeighbourAreas.clear();
    tw::NavMeshPath path;
    const glm::vec3 otherCentroid = otherTeam ? otherTeam->GetCentroid() : lost->center();
    if (tw::NavMesh::CalculatePath(lost->center(), otherCentroid, path) &&
        path.status == tw::NavMeshPathStatus::Complete) {
        for (float d = 0.f; d <= kWayPointLength; d += kWayPointStep)
            _wayPoints.push_back(OvSampleDistance(path.corners, d));
        for (GatherArea* neighbour : neighbours) {
            if (!neighbour->isEmpty()) continue;
            const bool onTheWay =
                std::any_of(_wayPoints.begin(), _wayPoints.end(), [&](glm::vec3 p) {
                    return Orvel::Util::GeoUtil::IsPointInsideBox(
                        p, neighbour->center() + kOnTheWayBoxOffset, kOnTheWayBoxHalfSize);
                });
            if (!onTheWay) _freeNeighbourAreas.push_back(neighbour);
        }
    }

    GatherArea* newArea = nullptr;
    if (!_freeNeighbourAreas.empty())
        newArea = _freeNeighbourAreas[static_cast<size_t>(
            tw::Random::Range(0, static_cast<int>(_freeNeighbourAreas.size())))];
    else if (const Island* island = _side ? _side->island() : nullptr)
        newArea = island->GetNearestFreeArea(lost->center());
    GatherTo(newArea);
}

void DefenseTeam::RetreatToHouse(House* house) {
    SetTargetToArea(nullptr);
    _state = State::Retreat;
    _house = house;
}

void DefenseTeam::OnMemberGatherDone(Troop* troop) {
    if (troop && troop->IsCommander()) _state = State::Idle;
}

void DefenseTeam::OnTroopReachedHouse(Troop*, House*) {}
tw::Task<> DefenseTeam::OnHouseRecoverDone(House*, GatherArea*, House::RecoverID, int) {
    co_return;
}
void DefenseTeam::StartCastSkill(GatherArea*) {}
void DefenseTeam::StartCastItem(GatherArea*, House*) {}
std::vector<GatherArea*> DefenseTeam::GetSkillTargetableAreas() {
    return {};
}
std::pair<std::vector<GatherArea*>, std::vector<House*>>
DefenseTeam::GetItemTargetableAreasHouses() {
    return {};
}
glm::vec3 DefenseTeam::FindLargestGroup() const {
    return glm::vec3(0.f);
}

bool DefenseTeam::IsInline() const {
    return std::all_of(_troops.begin(), _troops.end(), [](Troop* troop) {
        auto* defender = dynamic_cast<Defender*>(troop);
        return !defender || defender->IsInline();
    });
}

void DefenseTeam::OnTeamSelected(bool isSelected) {
    for (Troop* troop : _troops) troop->OnSelectedByTap(isSelected, _selectedMaterial);
}

void DefenseTeam::DebugKillTroop() {}

void DefenseTeam::OnEndGame() {
    Team::OnEndGame();
    if (_houseSpawnCancel) _houseSpawnCancel->Cancel();
}

void DefenseTeam::OnTroopRemoved(Troop* troop) {
    if (troop == _commander) _commander = nullptr;
}

void DefenseTeam::OnTeamDie() {
    SetTargetToArea(nullptr);
    if (_house) {
        House* house = _house;
        _house = nullptr;
        house->OnDefenseTeamDie(this);
    }
    if (_houseSpawnCancel) _houseSpawnCancel->Cancel();
}

tw::Color DefenseTeam::commanderColor() const {
    const TroopStatConfig* stat = _runtimeStat ? _runtimeStat->Commander() : nullptr;
    return stat ? tw::Color(stat->CommanderExtraStat().Color()) : tw::Color::White();
}

int DefenseTeam::TroopCount() const {
    const TeamStatConfig* team = _runtimeStat ? _runtimeStat->Team() : nullptr;
    return team ? team->TroopCount() : 0;
}
