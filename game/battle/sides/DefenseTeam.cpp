/*
 * Runs one defence team through a battle: it spawns the troops on a start area, moves them between
 * gather areas, takes them into a house to recover and out again, and casts the class skill and
 * the commander's item. An order first changes the state, the held area and the house, then goes
 * to the troops; they report back through OnMemberGatherDone and OnTroopReachedHouse, which check
 * the report against that state. Formation points are handed out from _troopAnchors, so they have
 * to be recomputed for the new area before the orders go out. Set-up, recovery and release are
 * coroutines waiting on game time: between two of their steps troops can die and new orders can
 * arrive.
 */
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
#include "config/ItemsConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

#include <fmt/format.h>
#include <stdexcept>
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"
#include "util/OrvelExtensions.h"
#include "util/PoolHelper.h"

#include <algorithm>

namespace {

// The wait falls between two troops and not after the last one: a team of 9 needs 8 waits and
// stands complete after 0.6 s.
constexpr float kTroopSpawnInterval = 0.075f;  // seconds of game time
// The part of a pushing team's path the pushed team keeps clear of: points every 2
// units over the first 10.
constexpr float kWayPointStep = 2.f;
// Both ends are sampled, so the loop in OnLostAreaByOtherTeam takes six points: 0, 2, 4, 6, 8 and
// 10 units along the path.
constexpr float kWayPointLength = 10.f;
// Lifting the box by its own half height makes it start at the area's level and reach 2 units
// above it, 3.5 units to each side of the centre.
constexpr glm::vec3 kOnTheWayBoxOffset{0.f, 1.f, 0.f};
constexpr glm::vec3 kOnTheWayBoxHalfSize{3.5f, 1.f, 3.5f};
// The straight walk a skill target needs: steps of 0.25, each on the mesh within 0.2.
constexpr float kStraightPathStep = 0.25f;
constexpr float kStraightPathMesh = 0.2f;

// Null when the side, its battlefield or the holder is missing; the callers pass the result to
// SetParent as it is.
tw::Transform* UnitsHolderOf(const Side* side) {
    const Battlefield* battlefield = side ? side->Battlefield() : nullptr;
    return battlefield && battlefield->UnitsHolder() ? &battlefield->UnitsHolder()->transform()
                                                     : nullptr;
}

// The configured selection look, or none when it is missing: a battle stays playable
// without it. Its colour is what the selected troops' own colours are lifted toward.
std::shared_ptr<tw::Material> SelectedMaterial() {
    const GameConfig* config = Shortcut::Config();
    const MaterialsConfig* materials = config ? config->Materials() : nullptr;
    // An empty path and a path with no asset behind it both end in null, so Load is reached only
    // for an asset that exists.
    if (!materials || materials->TroopSelected().empty() ||
        !tw::Assets::Exists(materials->TroopSelected()))
        return nullptr;
    return tw::Material::Load(materials->TroopSelected());
}

}  // namespace

// The start area is claimed only by the GatherTo at the end, once the last troop has been placed.
// Until then the troops stand on it without the team being registered there by this method.
tw::Task<> DefenseTeam::Setup(DefenseSide* side, ProgressTeam* progressTeam,
                              GatherArea* startArea) {
    Team::Setup(side);
    _progressData = progressTeam;
    _runtimeStat = progressTeam ? TeamsStat::GetRuntimeStat(progressTeam->ID()) : nullptr;
    _commander = nullptr;
    _state = State::Idle;
    const GameConfig* config = Shortcut::Config();
    const TroopsAssetConfig* troopsAsset = config ? config->TroopsAsset() : nullptr;
    // Dying instead of just returning matters to the side: it loses the battle when all its teams
    // are dead, and a team left half set up would never count as dead.
    if (!progressTeam || !startArea || !troopsAsset) {
        tw::LogError("DefenseTeam Setup fail!");
        Die();
        co_return;
    }
    SetTraceName(tw::EnumName(progressTeam->commanderID()));

    // The cap keeps the index within the formation points. Without a runtime stat TroopCount() is
    // 0: the loop spawns nobody and the team dies below.
    const int n = std::min(TroopCount(), Constant::maxTeamTroop);
    InitCalculateAnchor(*startArea, n);
    // The waits hang on the side's life: once the side is cleared or gone, the set-up must not go
    // on spawning troops for it.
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
        // When the pool gives no object, point i stays empty and the loop goes on, so the team can
        // start smaller than configured. Only a team with no troop at all is given up.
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
    // The lowest double makes both cooldowns count as long over: adding a cooldown to it and
    // subtracting the current time stays far below 0, which the remaining time clamps to 0. Skill
    // and item are ready from the start.
    _skillLastCast = std::numeric_limits<double>::lowest();
    _itemLastCast = std::numeric_limits<double>::lowest();
    _itemCastCount = 0;
    _selectedMaterial = SelectedMaterial();
    // Besides registering the area, this recomputes the points for the troops that were really
    // spawned and sends each one to its own.
    GatherTo(startArea);
    if (BattleTrace::On())
        BattleTrace::Emit("team_deployed",
                          {{"team", traceName()},
                           {"commander", _commander ? _commander->traceName() : std::string()},
                           {"size", static_cast<int>(_troops.size())},
                           {"area", startArea->gameObject().name()}});
}

// The anchor is an offset from the area's position, not a world position: an area at (10, 0, 4)
// and an anchor of (1, 0, -1) put the troop at (11, 0, 3), turned along the area's arrow.
void DefenseTeam::PlaceTroopImmediatelyToArea(Troop* troop, const GatherArea& gatherArea,
                                              glm::vec3 anchor) {
    troop->CommandWarpToPosition(gatherArea.position() + anchor);
    troop->CommandWarpToRotation(gatherArea.arrow());
}

void DefenseTeam::GatherTo(GatherArea* newArea) {
    // A new order while the team walks to its house gives the retreat up; once the
    // countdown runs, the troops inside wait for it.
    if (_state == State::Retreat && _house && !_house->isRecovering() && !_ownRecovering)
        CancelRetreat();
    _state = State::Gather;
    SetTargetToArea(newArea);
    // Null is a valid order: the team has given up its area and is in Gather by now, but nobody is
    // sent anywhere.
    if (!newArea) return;
    if (BattleTrace::On())
        BattleTrace::Emit("gather", {{"team", traceName()}, {"area", newArea->gameObject().name()}});
    // Troop i of _troops gets point i, so the points must be recomputed before the loop. A troop
    // inside a house keeps its index and its point, but gets no walking order.
    ReCalculateAnchor(*newArea);
    for (size_t i = 0; i < _troops.size(); ++i)
        if (auto* defender = dynamic_cast<Defender*>(_troops[i]); defender && !defender->isInHouse())
            defender->GatherTo(newArea, _troopAnchors[i]);
}

void DefenseTeam::SetTargetToArea(GatherArea* newArea) {
    GatherArea* previous = _gatherArea;
    // The old area is left before the new one is taken, so a team is not registered by this method
    // on two areas at once. The old one is still passed along, as the place the team comes from.
    // An order for the area already held leaves it and takes it again.
    if (previous) previous->DeregisterTeam(this);
    _gatherArea = newArea;
    if (newArea) newArea->RegisterTeam(this, previous);
}

// Picks a new place in a fixed order: the pushing team's previous area if it borders the lost one,
// then a random empty neighbour off that team's way, then the nearest free area of the island. A
// team that holds no area has nothing to lose and ignores the call.
void DefenseTeam::OnLostAreaByOtherTeam(DefenseTeam* otherTeam, GatherArea* otherTeamPreviousArea) {
    GatherArea* lost = _gatherArea;
    if (!lost) return;
    if (BattleTrace::On())
        BattleTrace::Emit("area_lost", {{"team", traceName()},
                                        {"area", lost->gameObject().name()},
                                        {"by", otherTeam ? otherTeam->traceName() : std::string()}});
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
    // The path is computed backwards, from the lost area to the pushing team, so its first 10
    // units are the ones closest to the lost area. Without a complete path no neighbour is offered
    // and the choice falls to the nearest free area.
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
    // The area can still be null here, for instance without an island. GatherTo then only lets go
    // of the lost area and moves nobody.
    GatherTo(newArea);
}

// Only sends the troops walking; each one goes in through OnTroopReachedHouse, which accepts it
// only while the state is Retreat and _house is this house. Both are therefore set before the
// orders go out. Repeating the order for the same house leaves the troops inside alone and sends
// the others again.
void DefenseTeam::RetreatToHouse(House* house) {
    if (!house) return;
    // A retreat given up for another house lets the troops already inside out first.
    if (_state == State::Retreat && _house && _house != house) CancelRetreat();
    // The area is given up when the retreat begins, not when the last troop is inside, so another
    // team can take it meanwhile.
    SetTargetToArea(nullptr);
    _state = State::Retreat;
    _house = house;
    for (Troop* troop : _troops)
        if (auto* defender = dynamic_cast<Defender*>(troop); defender && !defender->isInHouse())
            defender->RetreatTo(house);
}

void DefenseTeam::OnUpdate() {
    // Nothing to shelter in any more: the team holds the nearest free area instead of
    // walking on to the ruin for ever.
    if (_state != State::Retreat || !_house || _house->isAlive() || _house->isRecovering() ||
        _ownRecovering)
        return;
    // Read before CancelRetreat, which clears _house; the search for a free area starts from the
    // ruin.
    const glm::vec3 ruin = _house->position();
    CancelRetreat();
    const Island* island = _side ? _side->island() : nullptr;
    GatherTo(island ? island->GetNearestFreeArea(ruin) : nullptr);
}

// Puts the troops already inside back at the door and releases the house, but leaves _state alone:
// its callers set the next state themselves. _house is cleared first, so a troop still walking
// there no longer matches a retreat and is refused at the door. Without a house it does nothing.
void DefenseTeam::CancelRetreat() {
    House* house = _house;
    _house = nullptr;
    if (!house) return;
    const glm::vec3 door = DoorPosition(house);
    for (Troop* troop : _troops) {
        auto* defender = dynamic_cast<Defender*>(troop);
        if (!defender || !defender->isInHouse()) continue;
        defender->OnLeaveHouse();
        defender->CommandWarpToPosition(door);
    }
    // The same release as for a team that died: the house is free, nothing comes out.
    if (house->defenseTeam() == this) house->OnDefenseTeamDie(this);
    if (BattleTrace::On())
        BattleTrace::Emit("retreat_cancelled", {{"team", traceName()}, {"house", house->gameObject().name()}});
}

int DefenseTeam::troopsInHouse() const {
    return static_cast<int>(std::count_if(_troops.begin(), _troops.end(), [](Troop* troop) {
        auto* defender = dynamic_cast<Defender*>(troop);
        return defender && defender->isInHouse();
    }));
}

void DefenseTeam::OnMemberGatherDone(Troop* troop) {
    // The commander's arrival stands for the whole team. The test of the state matters because an
    // arrival reported after a retreat was ordered must not turn that retreat into Idle.
    if (troop && troop->IsCommander() && _state == State::Gather) _state = State::Idle;
}

void DefenseTeam::OnTroopReachedHouse(Troop* troop, House* house) {
    auto* defender = dynamic_cast<Defender*>(troop);
    // A second report from a troop already inside is dropped here, so it enters and is traced
    // once.
    if (!defender || defender->isInHouse() || !defender->IsAlive()) return;
    // A troop that walked on after its team gave the retreat up stays outside.
    if (_state != State::Retreat || !house || house != _house) return;
    defender->OnEnterHouse(house);
    if (BattleTrace::On())
        BattleTrace::Emit("troop_entered", {{"troop", defender->traceName()},
                                            {"house", house->gameObject().name()}});
    // Without a commander, each arrival may be the last one the countdown waits for, so the check
    // is made every time.
    if (!_commander) StartRecoverWithoutCommander();
}

// Starts the team's own countdown once every remaining troop is inside: with 5 troops left and 4
// in the house nothing happens, and the fifth arrival starts it. It can be called at any time,
// since the guards turn away a living commander, a countdown already running and a team that is
// not retreating.
void DefenseTeam::StartRecoverWithoutCommander() {
    if (_commander || _ownRecovering || _state != State::Retreat || !_house) return;
    if (_house->isRecovering()) return;
    if (troopsInHouse() < static_cast<int>(_troops.size()) || _troops.empty()) return;
    const TroopStatConfig* stat = _runtimeStat ? _runtimeStat->Commander() : nullptr;
    // The fallen commander's recover time still applies, as it comes from the team's stats and not
    // from the troop. Without stats the duration is 0 and the wait is over at its first check.
    const float duration = stat ? stat->CommanderExtraStat().RecoverTime() : 0.f;
    // The source has to exist before the coroutine is called, because the coroutine takes its
    // token from this member at once.
    _ownRecoverCancel = std::make_unique<tw::CancellationSource>();
    RecoverWithoutCommander(_house, duration).Forget();
}

tw::Task<> DefenseTeam::RecoverWithoutCommander(House* house, float duration) {
    const tw::CancellationToken token = _ownRecoverCancel->Token();
    _ownRecovering = true;
    if (BattleTrace::On())
        BattleTrace::Emit("recover_started",
                          {{"team", traceName()}, {"house", house->gameObject().name()}});
    // The wait ends at whichever comes first, the end time or the fall of the house. Started at 40
    // s with a duration of 6, it ends at 46 s, or earlier if the house is destroyed.
    const double end = tw::Time::time() + duration;
    co_await tw::WaitUntil(
        [house, end] { return !house->isAlive() || tw::Time::time() >= end; }, token);
    // Cleared before the house is told, since GatherTo and OnUpdate read this flag as a countdown
    // still running.
    _ownRecovering = false;
    // The house brings the team out as for a commander's countdown (it is still ours).
    house->OnRecoverDone(house->isAlive() ? House::RecoverID::HouseNormal
                                          : House::RecoverID::HouseDestroyed);
}

glm::vec3 DefenseTeam::DoorPosition(const House* house) const {
    if (!house) return glm::vec3(0.f);
    return house->door() ? house->door()->transform().position() : house->position();
}

// Sets a member up as Setup does, but neither places it nor gives it an order; the caller must do
// both. Null when the configuration, the progress data or a pooled object is missing.
Defender* DefenseTeam::SpawnMember() {
    const GameConfig* config = Shortcut::Config();
    const TroopsAssetConfig* troopsAsset = config ? config->TroopsAsset() : nullptr;
    if (!troopsAsset || !_progressData) return nullptr;
    const tw::AssetRef& memberAR =
        troopsAsset->GetDefenderAR(_progressData->classID(), _progressData->classLevel());
    auto* member = Orvel::Util::PoolHelper::GetPoolableObject<Defender>(memberAR);
    if (!member) return nullptr;
    member->transform().SetParent(UnitsHolderOf(_side), false);
    member->Setup(this, _progressData->classID());
    return member;
}

// Gives each formation point out once per release and marks it in _anchorFlags, which
// OnHouseRecoverDone clears for the new points. With 4 points and a living commander at index 2,
// members get 0, 1 and 3 in the order they come out, and the commander gets 2 whenever it appears.
// Once it is dead, its point goes to a member if nobody has taken it.
glm::vec3 DefenseTeam::ReleasePoint(const Troop* troop, int teamCount) {
    const int n = std::min(teamCount, Constant::maxTeamTroop);
    // A commander whose index lies beyond a shrunken team falls through to the loop and takes the
    // first free point, like a member.
    if (troop && troop->IsCommander() && _commanderIndex < n) {
        _anchorFlags[static_cast<size_t>(_commanderIndex)] = true;
        return _troopAnchors[static_cast<size_t>(_commanderIndex)];
    }
    // The commander's point stays its own while it lives, whenever it comes out.
    const bool keepCommanderPoint = _commander && _commander->IsAlive();
    for (int j = 0; j < n; ++j) {
        if (_anchorFlags[static_cast<size_t>(j)]) continue;
        if (keepCommanderPoint && j == _commanderIndex) continue;
        _anchorFlags[static_cast<size_t>(j)] = true;
        return _troopAnchors[static_cast<size_t>(j)];
    }
    // Reached when all n points are taken. The zero offset means the area's own position.
    tw::LogError("Something wrong");
    return glm::vec3(0.f);
}

// Brings the team to newArea with teamCount troops: surplus members are lost first, the living
// come out one by one, and reinforcements fill the rest. With 5 living, a count of 8 adds 3
// members and a count of 3 loses 2. The war horn uses the same steps for a team that is not coming
// out of a house.
tw::Task<> DefenseTeam::OnHouseRecoverDone(House* house, GatherArea* newArea,
                                           House::RecoverID recoverID, int teamCount) {
    const int full = TroopCount();
    if (teamCount > full) tw::LogError("OnHouseRecoverDone fail!");
    teamCount = std::clamp(teamCount, 0, Constant::maxTeamTroop);

    // Fewer than the living troops come out: the ones inside the house are lost first.
    const int living = static_cast<int>(_troops.size());
    if (teamCount < living) {
        // The losses are collected first and dealt afterwards, because a death takes the troop out
        // of _troops, the list the loop walks.
        std::vector<Defender*> lost;
        // The first pass takes troops inside the house, the second those outside, and the
        // commander is spared in both. With 6 living, 2 members inside and a count of 3, the 2
        // inside and 1 outside are lost.
        for (bool inside : {true, false})
            for (Troop* troop : _troops) {
                auto* defender = dynamic_cast<Defender*>(troop);
                if (!defender || defender->IsCommander() || defender->isInHouse() != inside) continue;
                if (static_cast<int>(lost.size()) < living - teamCount) lost.push_back(defender);
            }
        for (Defender* defender : lost) defender->GetKilledByHouseDestroyed();
        if (_dead) co_return;
    }

    // A countdown or release still waiting is cancelled before the new one begins: two releases at
    // once would hand out points from the same _anchorFlags and both spawn reinforcements.
    if (_ownRecoverCancel) _ownRecoverCancel->Cancel();
    _ownRecovering = false;
    if (_houseSpawnCancel) _houseSpawnCancel->Cancel();
    _houseSpawnCancel = std::make_unique<tw::CancellationSource>();
    const tw::CancellationToken token = _houseSpawnCancel->Token();
    // With _house cleared here, retreatOrdered() below turns true only through a retreat ordered
    // during one of the waits.
    _house = nullptr;
    _state = State::Gather;
    SetTargetToArea(newArea);
    if (!newArea) {
        tw::LogError("OnHouseRecoverDone: no free area for {0}", traceName());
        co_return;
    }
    // The points are computed for teamCount, not for the troops now alive, so the reinforcements
    // have places too. The old marks belong to the previous area's points and are cleared with
    // them.
    InitCalculateAnchor(*newArea, teamCount);
    _anchorFlags.fill(false);
    _releasing = true;
    // The door and the name are read once, before the first wait; the steps after it do not touch
    // the house they came from again.
    const glm::vec3 door = DoorPosition(house);
    const std::string houseName = house ? house->gameObject().name() : std::string();
    auto released = [&](const Troop* troop) {
        if (BattleTrace::On())
            BattleTrace::Emit("troop_released", {{"troop", troop->traceName()}, {"house", houseName}});
    };

    // Sent into a house while troops are still coming out, the rest follow that order:
    // walking to this area instead, they would leave the team waiting in its retreat
    // for ever.
    auto retreatOrdered = [this] { return _state == State::Retreat && _house; };

    // Walk a copy: troops may die (and leave the list) during the waits.
    const std::vector<Troop*> troops = _troops;
    for (Troop* troop : troops) {
        // The pointer is looked up before it is used: a troop from the copied list may have died
        // during a wait, and its object may no longer belong to this team.
        if (std::find(_troops.begin(), _troops.end(), troop) == _troops.end()) continue;
        auto* defender = dynamic_cast<Defender*>(troop);
        if (!defender || !defender->IsAlive()) continue;
        const bool wasInside = defender->isInHouse();
        // With the war horn nobody is warped to the door. The troops set off from where they
        // stand, and since the pause below is skipped too, all of them go at once.
        if (wasInside && recoverID != House::RecoverID::ItemWarHorn) {
            defender->OnLeaveHouse();
            defender->CommandWarpToPosition(door);
        }
        if (retreatOrdered()) {
            defender->RetreatTo(_house);
            if (wasInside && recoverID != House::RecoverID::ItemWarHorn) released(defender);
            continue;
        }
        defender->GatherTo(newArea, ReleasePoint(defender, teamCount));
        if (wasInside && recoverID != House::RecoverID::ItemWarHorn) {
            released(defender);
            // Only a troop that came through the door is followed by a pause; troops already
            // outside get their orders without one.
            co_await tw::Delay(kReleaseInterval, token);
        }
    }

    // The reinforcements come out together.
    const int missing = teamCount - static_cast<int>(_troops.size());
    // The missing number is taken after the waits, so troops killed while the others came out are
    // replaced too: with a count of 8, 5 living and 1 of them killed on the way, 4 members are
    // spawned. A negative number spawns nobody.
    for (int i = 0; i < missing; ++i) {
        Defender* member = SpawnMember();
        if (!member) break;
        member->CommandWarpToPosition(door);
        member->CommandWarpToRotation(newArea->arrow());
        if (retreatOrdered())
            member->RetreatTo(_house);
        else
            member->GatherTo(newArea, ReleasePoint(member, teamCount));
        released(member);
    }
    _releasing = false;
}

// Moves the team first and then gives each troop outside a house its skill order. Infantry and
// pikes go to the target area itself, while archers take up the nearest free area and only aim at
// the target. Militia is turned away by CanCastSkill.
void DefenseTeam::StartCastSkill(GatherArea* targetArea) {
    if (!targetArea || !_progressData) return;
    if (!CanCastSkill()) {
        tw::LogError("StartCastSkill {0}: the skill is not ready", traceName());
        return;
    }
    const DefenderID classID = _progressData->classID();
    GatherArea* moveArea = nullptr;
    switch (classID) {
        case DefenderID::Infantry:
        case DefenderID::Pike:
            moveArea = targetArea;
            break;
        case DefenderID::Archer:
            // Letting go of the own area before the search lets it count as free, so the archers
            // can stay where they are if nothing is nearer.
            SetTargetToArea(nullptr);
            moveArea = _side && _side->island() ? _side->island()->GetNearestFreeArea(GetCentroid())
                                                : nullptr;
            break;
        default:
            throw std::logic_error(fmt::format("Not implement for {0}", classID));
    }
    // Set after the switch, so a class without a case throws before any cooldown is spent.
    _skillLastCast = tw::Time::time();
    if (BattleTrace::On())
        BattleTrace::Emit("skill_cast", {{"team", traceName()},
                                         {"skill", tw::EnumName(classID)},
                                         {"area", targetArea->gameObject().name()}});
    GatherTo(moveArea);
    const std::vector<Troop*> troops = _troops;
    for (size_t i = 0; i < troops.size(); ++i) {
        auto* defender = dynamic_cast<Defender*>(troops[i]);
        if (!defender || !defender->IsAlive() || defender->isInHouse()) continue;
        // The parameters are positional: target area, the troop's formation offset, and for
        // classes other than infantry the centre of the largest group. That centre is the one last
        // stored by GetSkillTargetableAreas, so the targets have to be asked for before the cast.
        SkillParams params{targetArea, _troopAnchors[i]};
        if (classID != DefenderID::Infantry) params.emplace_back(_largestGroupCenter);
        defender->StartCastSkill(params);
    }
}

bool DefenseTeam::CanCastSkill() const {
    if (!_progressData || _progressData->classID() == DefenderID::Militia) return false;
    return SkillCooldownRemain() <= 0.f;
}

// Cast at 100 s with a cooldown of 20, the skill has 8 s left at 112 s and 0 from 120 s on. A team
// without skill settings also gets 0.
float DefenseTeam::SkillCooldownRemain() const {
    const TroopStatConfig* member = _runtimeStat ? _runtimeStat->Member() : nullptr;
    const SkillExtraConfig* skill = member ? member->skillExtra() : nullptr;
    if (!skill) return 0.f;
    return static_cast<float>(std::max(0.0, _skillLastCast + skill->Cooldown() - tw::Time::time()));
}

bool DefenseTeam::CanCastItem() const {
    const ItemConfig* item = _runtimeStat ? _runtimeStat->Item() : nullptr;
    const TeamStatConfig* team = _runtimeStat ? _runtimeStat->Team() : nullptr;
    if (!item || !item->CanCast() || !_commander || !_commander->IsAlive()) return false;
    // With a limit of 2, counts of 0 and 1 pass and 2 is refused. Without team stats there is no
    // limit.
    if (team && _itemCastCount >= team->ItemCastMaxTime()) return false;
    return ItemCooldownRemain() <= 0.f;
}

float DefenseTeam::ItemCooldownRemain() const {
    const ItemConfig* item = _runtimeStat ? _runtimeStat->Item() : nullptr;
    if (!item) return 0.f;
    return static_cast<float>(std::max(0.0, _itemLastCast + item->Cooldown() - tw::Time::time()));
}

void DefenseTeam::StartCastItem(GatherArea* area, House* house) {
    const ItemConfig* item = _runtimeStat ? _runtimeStat->Item() : nullptr;
    // Items are the commander's: a fallen commander casts nothing (its object may
    // already serve another troop from the pool).
    if (!_commander || !_commander->IsAlive()) {
        tw::LogError("StartCastItem {0}: the commander is dead", traceName());
        return;
    }
    // An area item needs an area and the war horn a house; the other tap does nothing.
    if (item && item->CastOnAreaOrHouse() ? !area : !house) return;
    if (item && ItemCooldownRemain() > 0.f) {
        tw::LogError("StartCastItem {0}: the item is not ready", traceName());
        return;
    }
    // The casts are counted here, but their limit is tested in CanCastItem, which the caller asks
    // beforehand.
    ++_itemCastCount;
    _itemLastCast = tw::Time::time();
    if (!item || !item->CanCast()) {
        tw::LogError("Something wrong!");
        return;
    }
    if (BattleTrace::On()) {
        const std::string target = item->CastOnAreaOrHouse() ? area->gameObject().name()
                                                             : house->gameObject().name();
        BattleTrace::Emit("item_cast", {{"team", traceName()},
                                        {"item", tw::EnumName(item->itemID())},
                                        {"target", target}});
    }
    // An item aimed at an area is carried out by the commander; the war horn is handled by the
    // team itself, as it concerns all its troops.
    if (item->CastOnAreaOrHouse()) {
        _commander->StartCastItem(area);
        return;
    }
    if (item->itemID() == ItemID::WarHorn) CastItemWarHorn(house);
}

void DefenseTeam::CastItemWarHorn(House* house) {
    if (!house) return;
    tw::Log("CastItemWarHorn 0, {0}, {1}", tw::Time::time(), tw::Time::unscaledTime());
    // As with the archers' skill, the own area is freed before the search so that it can be chosen
    // again.
    SetTargetToArea(nullptr);
    GatherArea* newArea =
        _side && _side->island() ? _side->island()->GetNearestFreeArea(GetCentroid()) : nullptr;
    const TeamStatConfig* team = _runtimeStat ? _runtimeStat->Team() : nullptr;
    const int extra = team ? team->WarHornMaxRecoverTroop() : 0;
    // The horn adds members up to the full size: 5 living, 3 extra and a full size of 7 give
    // min(8, 7) = 7, so 2 reinforcements come out of the house.
    const int count = std::min(static_cast<int>(_troops.size()) + extra, TroopCount());
    OnHouseRecoverDone(house, newArea, House::RecoverID::ItemWarHorn, count).Forget();
}

std::vector<GatherArea*> DefenseTeam::GetSkillTargetableAreas() {
    // Stored even when no area qualifies; StartCastSkill later hands this centre to the troops.
    _largestGroupCenter = FindLargestGroup();
    std::vector<GatherArea*> out;
    if (!_progressData || _progressData->classID() == DefenderID::Militia) return out;
    const TroopStatConfig* member = _runtimeStat ? _runtimeStat->Member() : nullptr;
    const SkillExtraConfig* skill = member ? member->skillExtra() : nullptr;
    const Island* island = _side ? _side->island() : nullptr;
    if (!skill || !island) return out;
    const glm::vec3 from = _largestGroupCenter;
    for (GatherArea* area : island->GatherAreas()) {
        if (!area) continue;
        const glm::vec3 to = area->center();
        // Positive when the team stands higher than the area, and both limits are exclusive. With
        // a range of -1 to 3 and the team at height 5, an area at height 3 gives 2 and passes, and
        // one at height 7 gives -2 and is left out.
        const float dy = from.y - to.y;
        if (!(skill->ScanYDistance().x < dy && dy < skill->ScanYDistance().y)) continue;
        const float d = glm::length(glm::vec2(from.x - to.x, from.z - to.z));
        if (!(skill->ScanXZDistance().x < d && d < skill->ScanXZDistance().y)) continue;
        if (skill->AreaScanNeedStraightPath()) {
            const glm::vec3 delta = to - from;
            const float length = glm::length(delta);
            // An area right at the group's centre has no direction; the zero vector avoids a
            // division by zero and leaves the start point as the only one to test.
            const glm::vec3 dir = length < 0.00001f ? glm::vec3(0.f) : delta / length;
            bool walkable = true;
            // The line is probed from the group's centre outwards: a length of 1 gives five
            // points, 0 to 1 in steps of 0.25. The first point off the mesh ends the loop and
            // rules the area out.
            for (float step = 0.f; step <= length && walkable; step += kStraightPathStep)
                walkable = Orvel::Util::NavMeshUtil::IsWalkable(from + dir * step, kStraightPathMesh);
            if (!walkable) continue;
        }
        out.push_back(area);
    }
    return out;
}

// At most one of the two lists is filled, depending on what the item is cast on, and both are
// empty when the item cannot be cast or the commander is dead. Cooldown and cast limit are not
// looked at here; CanCastItem covers those.
std::pair<std::vector<GatherArea*>, std::vector<House*>>
DefenseTeam::GetItemTargetableAreasHouses() {
    _targetAreas.clear();
    _targetHouses.clear();
    const ItemConfig* item = _runtimeStat ? _runtimeStat->Item() : nullptr;
    const Island* island = _side ? _side->island() : nullptr;
    if (item && item->CanCast() && island && _commander && _commander->IsAlive()) {
        if (item->CastOnAreaOrHouse()) {
            const glm::vec3 p = _commander->Position();
            for (GatherArea* area : island->GatherAreas()) {
                if (!area) continue;
                // Measured from the commander, who casts the item, and not from the group's centre
                // as for the skill. Across the ground there is only an upper limit, so the area it
                // stands on can qualify.
                const float dy = p.y - area->center().y;
                const float d = glm::length(glm::vec2(p.x - area->center().x, p.z - area->center().z));
                if (item->AreaYDistanceRange().x < dy && dy < item->AreaYDistanceRange().y &&
                    d < item->AreaXZDistanceMax())
                    _targetAreas.push_back(area);
            }
        } else {
            _targetHouses = island->GetAllFreeHouses();
        }
    }
    return {_targetAreas, _targetHouses};
}

// Collects troops into groups by spreading from neighbour to neighbour and returns the average
// position of the biggest one. Troops at x = 0, 2, 4 and 20 with a threshold of 3 form a group of
// three centred at 2, although the outer two are 4 apart. Of equally large groups the first found
// wins, and an empty team gives the origin.
glm::vec3 DefenseTeam::FindLargestGroup() const {
    const size_t n = _troops.size();
    if (n == 0) return glm::vec3(0.f);
    std::vector<bool> visited(n, false);
    std::vector<size_t> queue;
    glm::vec3 bestCenter(0.f);
    size_t bestSize = 0;
    for (size_t start = 0; start < n; ++start) {
        if (visited[start]) continue;
        visited[start] = true;
        queue.assign(1, start);
        glm::vec3 sum(0.f);
        // The queue is also the member list: head walks it while new neighbours are appended, so
        // its final size is the group's size. Marking a troop as visited when it is appended keeps
        // it from being counted twice.
        for (size_t head = 0; head < queue.size(); ++head) {
            const glm::vec3 p = _troops[queue[head]]->Position();
            sum += p;
            for (size_t j = 0; j < n; ++j) {
                if (visited[j]) continue;
                if (Orvel::Util::GeoUtil::DistanceCompare(p, _troops[j]->Position(),
                                                          groupDistanceThreshold) > 0)
                    continue;
                visited[j] = true;
                queue.push_back(j);
            }
        }
        if (queue.size() > bestSize) {
            bestSize = queue.size();
            bestCenter = sum / static_cast<float>(queue.size());
        }
    }
    return bestCenter;
}

// Also true for a team without troops, so a caller that needs somebody in line has to check for
// that itself.
bool DefenseTeam::IsInline() const {
    return std::all_of(_troops.begin(), _troops.end(), [](Troop* troop) {
        auto* defender = dynamic_cast<Defender*>(troop);
        return !defender || defender->IsInline();
    });
}

void DefenseTeam::OnTeamSelected(bool isSelected) {
    for (Troop* troop : _troops)
        if (auto* defender = dynamic_cast<Defender*>(troop))
            defender->OnSelectedByTap(isSelected, _selectedMaterial);
}

// Kills the last member in the list that can be damaged, sparing the commander, through the normal
// attack path. It returns right after the hit, because a death changes _troops and the iterator
// must not be used again.
void DefenseTeam::DebugKillTroop() {
    for (auto it = _troops.rbegin(); it != _troops.rend(); ++it) {
        Troop* troop = *it;
        if (troop->IsCommander() || !troop->IsDamageable()) continue;
        troop->OnAttacked(troop->Position(), nullptr, nullptr, std::numeric_limits<float>::max());
        return;
    }
}

// Stops the waiting countdown and release so that no troop leaves a house after the end. The flags
// are reset here because the cancelled coroutines do not get to the lines that clear them.
void DefenseTeam::OnEndGame() {
    Team::OnEndGame();
    if (_houseSpawnCancel) _houseSpawnCancel->Cancel();
    if (_ownRecoverCancel) _ownRecoverCancel->Cancel();
    _releasing = false;
    _ownRecovering = false;
}

// Both coroutines use this team after their waits, so they must be cancelled before it is gone.
DefenseTeam::~DefenseTeam() {
    if (_houseSpawnCancel) _houseSpawnCancel->Cancel();
    if (_ownRecoverCancel) _ownRecoverCancel->Cancel();
}

void DefenseTeam::OnTroopRemoved(Troop* troop) {
    if (troop != _commander) return;
    // The pointer must not outlive the commander's place in the team, as the pooled object can be
    // handed out again as another troop.
    _commander = nullptr;
    // The commander fell before it reached the door: the troops inside must not wait for
    // it for ever.
    StartRecoverWithoutCommander();
}

void DefenseTeam::OnTeamDie() {
    if (BattleTrace::On() && _gatherArea)
        BattleTrace::Emit("area_lost", {{"team", traceName()},
                                        {"area", _gatherArea->gameObject().name()},
                                        {"by", "death"}});
    // A dead team must not keep an area or a house occupied, so both are released here. _house is
    // cleared before the house is told, so a call back into the team finds no retreat under way.
    SetTargetToArea(nullptr);
    if (_house) {
        House* house = _house;
        _house = nullptr;
        house->OnDefenseTeamDie(this);
    }
    if (_houseSpawnCancel) _houseSpawnCancel->Cancel();
    if (_ownRecoverCancel) _ownRecoverCancel->Cancel();
    _releasing = false;
}

tw::Color DefenseTeam::commanderColor() const {
    const TroopStatConfig* stat = _runtimeStat ? _runtimeStat->Commander() : nullptr;
    return stat ? tw::Color(stat->CommanderExtraStat().Color()) : tw::Color::White();
}

// The configured full size, as opposed to _troops.size(), the troops the team has now; the war
// horn uses it as its upper limit.
int DefenseTeam::TroopCount() const {
    const TeamStatConfig* team = _runtimeStat ? _runtimeStat->Team() : nullptr;
    return team ? team->TroopCount() : 0;
}
