/*
 * Tracks a team's living troops and gives each one a standing point on a gather area. A death
 * leaves the troop list first, then reaches the derived class, then the side, and an emptied list
 * ends the team. Standing points are matched to troops by list index, so a death shifts the later
 * troops and ReCalculateAnchor has to run before the indexes fit again.
 */
#include "battle/sides/Team.h"

#include "battle/GatherArea.h"
#include "battle/GatherAreaAnchor.h"
#include "battle/sides/Side.h"
#include "engine/base/Log.h"
#include "flow/BattleTrace.h"
#include "troops/Troop.h"

#include <algorithm>
#include <limits>

namespace {

// The formation table for n troops facing the area's way; null (logged) when the
// tables do not hold that many points.
const std::vector<glm::vec3>* FormationFor(const GatherArea& area, int n, int& commanderIndex) {
    // The upper bound also keeps the indexes inside _distanceMap and the flag arrays, which hold
    // maxTeamTroop entries.
    if (n < 0 || n > Constant::maxTeamTroop) {
        tw::LogError("No formation for {0} troops", n);
        return nullptr;
    }
    auto [points, k] = GatherAreaAnchor::GetTeamAnchors(area, n);
    if (!points || static_cast<int>(points->size()) < n) {
        tw::LogError("No formation for {0} troops", n);
        return nullptr;
    }
    commanderIndex = k;
    return points;
}

}  // namespace

void Team::Setup(Side* side) {
    _side = side;
    // The opponent is read once here, so the side must have been through PrepareBattle before its
    // teams are set up.
    _opponentSide = side ? side->OpponentSide() : nullptr;
    _troops.clear();
    _dead = false;
}

void Team::OnTroopBorn(Troop* troop) {
    _troops.push_back(troop);
    if (_side) _side->OnTroopBorn(troop);
}

void Team::OnTroopDie(Troop* troop) {
    auto it = std::find(_troops.begin(), _troops.end(), troop);
    // A troop that is no longer listed is ignored, so a second report of the same death changes
    // nothing.
    if (it == _troops.end()) return;
    _troops.erase(it);
    OnTroopRemoved(troop);
    if (_side) _side->OnTroopDie(troop);
    if (_troops.empty()) Die();
}

void Team::Die() {
    if (_dead) return;
    // Set before the hooks run, so a call to Die from inside them returns at once.
    _dead = true;
    OnTeamDie();
    if (BattleTrace::On()) BattleTrace::Emit("team_died", {{"team", _traceName}});
    if (_side) _side->OnTeamDie(this);
}

glm::vec3 Team::GetCentroid() const {
    if (_troops.empty()) return glm::vec3(0.f);
    glm::vec3 sum(0.f);
    for (Troop* t : _troops) sum += t->Position();
    return sum / static_cast<float>(_troops.size());
}

void Team::OnEndGame() {
    for (Troop* troop : _troops) troop->OnEndGame();
}

void Team::InitCalculateAnchor(const GatherArea& gatherArea, int numberTroop) {
    int k = 0;
    const std::vector<glm::vec3>* points = FormationFor(gatherArea, numberTroop, k);
    if (!points) return;
    _commanderIndex = k;
    // No positions are compared here: troop i simply gets point i. Without a table the earlier
    // points and commander index stay.
    std::copy(points->begin(), points->end(), _troopAnchors.begin());
}

void Team::ReCalculateAnchor(const GatherArea& gatherArea) {
    const int n = static_cast<int>(_troops.size());
    int k = 0;
    const std::vector<glm::vec3>* table = FormationFor(gatherArea, n, k);
    if (!table) return;
    const std::vector<glm::vec3>& points = *table;
    _commanderIndex = k;

    // Each troop's place in the group against each point's place in the formation,
    // both taken from their centres.
    const glm::vec3 centroid = GetCentroid();
    for (int i = 0; i < n; ++i) {
        const glm::vec3 inGroup = _troops[i]->Position() - centroid;
        for (int j = 0; j < n; ++j) {
            const glm::vec3 d = inGroup - (points[j] - Constant::areaHalfSize);
            // Squared distance is enough because the values are only compared. A troop 1 unit
            // along x from the centroid and a point 3 units along x from the area's centre give 4.
            _distanceMap[i][j] = glm::dot(d, d);
        }
    }
    _troopFlag.fill(false);
    _anchorFlag.fill(false);

    for (int i = 0; i < n; ++i) {
        if (!_troops[i]->IsCommander()) continue;
        // The commander takes the formation's own commander point before the others choose,
        // however far away it is. With no commander alive, that point stays free for an ordinary
        // troop.
        _troopAnchors[i] = points[k];
        _troopFlag[i] = true;
        _anchorFlag[k] = true;
    }

    // Greedy: the closest free pair first; the first smallest pair wins ties.
    for (int iLook = 0; iLook < n; ++iLook) {
        // iLook only counts rounds, one per ordinary troop; the pair settled in a round may belong
        // to another troop. With squared distances A-p 1, A-q 4, B-p 0.5 and B-q 9, the first
        // round gives p to B and the second gives q to A.
        if (_troops[iLook]->IsCommander()) continue;
        float best = std::numeric_limits<float>::max();
        int bestTroop = -1;
        int bestPoint = -1;
        for (int i = 0; i < n; ++i) {
            if (_troopFlag[i]) continue;
            for (int j = 0; j < n; ++j) {
                if (_anchorFlag[j]) continue;
                if (bestTroop < 0 || _distanceMap[i][j] < best) {
                    best = _distanceMap[i][j];
                    bestTroop = i;
                    bestPoint = j;
                }
            }
        }
        if (bestTroop < 0) {
            tw::LogError("Case iLook {0} not found!", iLook);
            continue;
        }
        _troopAnchors[bestTroop] = points[bestPoint];
        _troopFlag[bestTroop] = true;
        _anchorFlag[bestPoint] = true;
    }
}
