// One of the player's commanders with the troops of its class, deployed onto the
// island: the unit the player selects and sends to gather areas, into houses, or to cast
// the class skill and the item.
#pragma once

#include "battle/House.h"
#include "battle/sides/Team.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/base/Color.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class Defender;
class DefenderCommander;
class DefenseSide;
class GatherArea;
class ProgressTeam;
class TeamStat;
namespace tw {
class Material;
}

class DefenseTeam : public Team {
public:
    enum class State : int32_t { Idle = 0, Gather = 1, Attack = 2, Retreat = 3 };
    static constexpr float groupDistanceThreshold = 3.f;

    // Seconds of game time between two troops walking out of a house.
    static constexpr float kReleaseInterval = 0.3f;

    DefenseTeam() = default;
    // Waits still pending (set-up, a release, a countdown) must not wake on a team that
    // is gone.
    ~DefenseTeam() override;

    tw::Task<> Setup(DefenseSide* side, ProgressTeam* progressTeam, GatherArea* startArea);
    void GatherTo(GatherArea* newArea);
    void SetTargetToArea(GatherArea* newArea);
    void OnLostAreaByOtherTeam(DefenseTeam* otherTeam, GatherArea* otherTeamPreviousArea);
    void RetreatToHouse(House* house);
    void OnMemberGatherDone(Troop* troop);
    void OnTroopReachedHouse(Troop* troop, House* house);
    tw::Task<> OnHouseRecoverDone(House* house, GatherArea* newArea, House::RecoverID recoverID,
                                  int teamCount);
    void StartCastSkill(GatherArea* targetArea);
    void StartCastItem(GatherArea* area, House* house);
    void CastItemWarHorn(House* house);
    // On game time: the class has a skill and its cooldown has run out.
    bool CanCastSkill() const;
    // On game time: a living commander, a castable item with uses left, cooldown over.
    bool CanCastItem() const;
    // Game seconds until the skill or the item may be used again (0 when it may).
    float SkillCooldownRemain() const;
    float ItemCooldownRemain() const;
    std::vector<GatherArea*> GetSkillTargetableAreas();
    std::pair<std::vector<GatherArea*>, std::vector<House*>> GetItemTargetableAreasHouses();
    glm::vec3 FindLargestGroup() const;
    bool IsInline() const;
    void OnTeamSelected(bool isSelected);
    void DebugKillTroop();
    void OnEndGame() override;
    // Gives a retreat up whose house burnt down before the team got in.
    void OnUpdate() override;

    DefenderCommander* commander() const { return _commander; }
    State state() const { return _state; }
    GatherArea* gatherArea() const { return _gatherArea; }
    // The house this team walks into or recovers in, or null.
    House* house() const { return _house; }
    // Troops hidden in the house now.
    int troopsInHouse() const;
    // A release out of a house is still bringing troops out.
    bool isReleasing() const { return _releasing; }
    ProgressTeam* progressData() const { return _progressData; }
    TeamStat* runtimeStat() const { return _runtimeStat; }
    // The commander's colour (opaque white without statistics).
    tw::Color commanderColor() const;
    // The full troop count of the team's statistics.
    int TroopCount() const;
    double skillLastCast() const { return _skillLastCast; }
    double itemLastCast() const { return _itemLastCast; }
    int itemCastCount() const { return _itemCastCount; }
    // Deploy slot (0 ... 3).
    int slot() const { return _slot; }
    void SetSlot(int slot) { _slot = slot; }
    const std::shared_ptr<tw::Material>& selectedMaterial() const { return _selectedMaterial; }
    // Warps the troop to its point of the area and turns it the area's way.
    void PlaceTroopImmediatelyToArea(Troop* troop, const GatherArea& gatherArea, glm::vec3 anchor);

protected:
    void OnTroopRemoved(Troop* troop) override;

    // Frees the area and the house, so no other part keeps a dead team.
    void OnTeamDie() override;

private:
    // Troops inside walk out at the door; the house is free again. Only while no
    // countdown runs.
    void CancelRetreat();
    // With the commander gone the house never hears a commander enter: once every living
    // troop is inside, the team times the recovery itself.
    void StartRecoverWithoutCommander();
    tw::Task<> RecoverWithoutCommander(House* house, float duration);
    // The next formation point of a release: the commander's own, or the lowest free one.
    glm::vec3 ReleasePoint(const Troop* troop, int teamCount);
    Defender* SpawnMember();
    glm::vec3 DoorPosition(const House* house) const;

    DefenderCommander* _commander = nullptr;
    State _state = State::Idle;
    GatherArea* _gatherArea = nullptr;
    House* _house = nullptr;
    ProgressTeam* _progressData = nullptr;
    TeamStat* _runtimeStat = nullptr;
    std::unique_ptr<tw::CancellationSource> _houseSpawnCancel;
    glm::vec3 _largestGroupCenter{0.f};
    double _skillLastCast = std::numeric_limits<double>::lowest();
    int _itemCastCount = 0;
    double _itemLastCast = std::numeric_limits<double>::lowest();
    std::shared_ptr<tw::Material> _selectedMaterial;
    std::vector<glm::vec3> _wayPoints;
    std::vector<GatherArea*> _freeNeighbourAreas;
    std::vector<GatherArea*> _targetAreas;
    std::vector<House*> _targetHouses;
    std::array<bool, Constant::maxTeamTroop> _anchorFlags{};
    std::unique_ptr<tw::CancellationSource> _ownRecoverCancel;
    bool _ownRecovering = false;
    bool _releasing = false;
    int _slot = 0;
};
