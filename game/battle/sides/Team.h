// A group of troops of one side that moves and fights together: its living troops,
// births and deaths passed on to the side, and formations on gather areas that keep
// every troop, as far as possible, in its place in the group.
#pragma once

#include "flow/Constant.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <vector>

class GatherArea;
class Side;
class Troop;

class Team {
public:
    virtual ~Team() = default;

    void Setup(Side* side);
    void StartBattle() {}
    void OnTroopBorn(Troop* troop);
    // The last troop's death ends the team and takes it off its side in the same call.
    void OnTroopDie(Troop* troop);
    virtual void OnUpdate() {}
    glm::vec3 GetCentroid() const;
    virtual void OnEndGame();
    void InitCalculateAnchor(const GatherArea& gatherArea, int numberTroop);
    void ReCalculateAnchor(const GatherArea& gatherArea);

    Side* side() const { return _side; }
    Side* opponentSide() const { return _opponentSide; }
    const std::vector<Troop*>& troops() const { return _troops; }
    // The standing point of troops()[i] in the current area, area-local.
    glm::vec3 troopAnchor(int i) const { return _troopAnchors[static_cast<size_t>(i)]; }
    int commanderIndex() const { return _commanderIndex; }
    bool isDead() const { return _dead; }
    // The team's name in logs and traces.
    const std::string& traceName() const { return _traceName; }
    void SetTraceName(std::string name) { _traceName = std::move(name); }

protected:
    // A troop has just left the list (it started dying).
    virtual void OnTroopRemoved(Troop*) {}
    // The last troop is gone; runs before the side hears of it, so whatever the team
    // holds (an area, a house) is free before anyone reacts to the death.
    virtual void OnTeamDie() {}
    // Ends the team once (its last troop died, or none was ever born) and takes it off
    // its side.
    void Die();

    Side* _side = nullptr;
    Side* _opponentSide = nullptr;
    std::vector<Troop*> _troops;
    std::array<glm::vec3, 20> _troopAnchors{};
    int _commanderIndex = 0;
    std::array<std::array<float, Constant::maxTeamTroop>, Constant::maxTeamTroop> _distanceMap{};
    std::array<bool, Constant::maxTeamTroop> _troopFlag{};
    std::array<bool, Constant::maxTeamTroop> _anchorFlag{};
    bool _dead = false;
    std::string _traceName;
};
