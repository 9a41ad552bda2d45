// A troop of one of the player's teams: a member of the team's class or, derived, its
// commander.
#pragma once

#include "config/Identifiers.h"
#include "troops/Troop.h"

#include <memory>
#include <vector>

class DefenseTeam;
class GatherArea;
class House;
namespace tw {
class Renderable;
}

class Defender : public Troop {
public:
    void Setup(DefenseTeam* team, DefenderID classID);
    DefenderID defenderID() const { return _defenderID; }
    DefenseTeam* defenseTeam() const;
    // Walks to area.position + anchor; tells the team when it stands there.
    void GatherTo(GatherArea* gatherArea, glm::vec3 anchor);
    // Standing in formation (not on its way anywhere).
    bool IsInline() const { return !_moving; }
    // Hidden inside a house (no collider, not drawn) until it leaves.
    void OnEnterHouse(House* house);
    void OnLeaveHouse();
    bool isInHouse() const { return _inHouse; }
    // Moved out of sight below the island and dead at once.
    void GetKilledByHouseDestroyed();
    std::string KindName() const override;
    const TroopConfig* KindConfig() const override;

protected:
    void SetupDefender(DefenseTeam* team, DefenderID defenderID, const TroopStatConfig* stat);
    void OnMoveArrived() override;

    DefenderID _defenderID = DefenderID::Militia;
    bool _inHouse = false;
    GatherArea* _gatherArea = nullptr;
};
