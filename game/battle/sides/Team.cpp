#include "battle/sides/Team.h"

#include "battle/sides/Side.h"
#include "troops/Troop.h"

#include <algorithm>

void Team::Setup(Side* side) {
    _side = side;
    _opponentSide = side ? side->OpponentSide() : nullptr;
    _troops.clear();
}
void Team::OnTroopBorn(Troop* troop) {
    _troops.push_back(troop);
    if (_side) _side->OnTroopBorn(troop);
}
void Team::OnTroopDie(Troop* troop) {
    std::erase(_troops, troop);
    if (_side) _side->OnTroopDie(troop);
    if (_troops.empty() && _side) _side->OnTeamDie(this);
}
glm::vec3 Team::GetCentroid() const {
    if (_troops.empty()) return glm::vec3(0.f);
    glm::vec3 sum(0.f);
    for (Troop* t : _troops) sum += t->Position();
    return sum / static_cast<float>(_troops.size());
}
void Team::OnEndGame() {}
void Team::InitCalculateAnchor(const GatherArea&, int) {}
void Team::ReCalculateAnchor(const GatherArea&) {}
