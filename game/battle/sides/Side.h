// One side of a battle: its teams, a flat list of its living troops in birth order, the
// frame update and end of the battle passed on to its teams, and the report to the game
// manager when all its teams are dead.
#pragma once

#include "config/Identifiers.h"
#include "engine/async/Task.h"

#include <memory>
#include <vector>

class Battlefield;
class Island;
class Team;
class Troop;

namespace Battle::TroopFSM {
template <typename T>
class TroopIndex;
}

class Side {
public:
    Side();
    virtual ~Side();

    void PrepareBattle(Battlefield* battlefield, Island* island, SideID sideId);
    void OnUpdate();
    void OnTroopBorn(Troop* troop);
    void OnTroopDie(Troop* troop);
    // Takes the team off the list; the last one gone calls OnAllTeamDie.
    void OnTeamDie(Team* team);
    virtual void OnEndGame();
    virtual tw::Task<> ClearBattle() = 0;
    virtual void OnAllTeamDie() = 0;

    ::Battlefield* Battlefield() const { return battlefield; }
    SideID sideID() const { return _sideID; }
    bool IsDefenseSide() const { return _sideID == SideID::Defense; }
    Side* OpponentSide() const { return opponentSide; }
    // The living teams.
    const std::vector<Team*>& Teams() const { return teams; }
    const std::vector<Troop*>& troops() const { return _troops; }
    ::Island* island() const { return _island; }

protected:
    // The side owns its teams; a dead team leaves `teams` but lives on until the side
    // goes, so late callbacks from its troops still reach a valid object.
    Team* AddTeam(std::unique_ptr<Team> team);
    // A dead team is about to leave the list.
    virtual void OnTeamRemoving(Team*) {}

    ::Battlefield* battlefield = nullptr;
    SideID _sideID = SideID::Defense;
    Side* opponentSide = nullptr;
    std::vector<Team*> teams;
    ::Island* _island = nullptr;
    std::vector<Troop*> _troops;
    std::vector<std::unique_ptr<Team>> _ownedTeams;

private:
    // Where the troops stand, for the opposing side's target scans.
    std::unique_ptr<Battle::TroopFSM::TroopIndex<Troop>> _troopIndex;
};
