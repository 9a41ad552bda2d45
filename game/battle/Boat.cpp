#include "battle/Boat.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

void Boat::Serialize(tw::Archive& ar) { ar.Field("_seats", _seats); }
void Boat::Setup(AttackTeam* team, const WaveConfig&, BoatID boatID) {
    _team = team;
    _boatID = boatID;
}
tw::Transform* Boat::GetSailorAnchor(int s) const {
    if (_seats.empty()) return nullptr;
    tw::GameObject* seat = _seats[static_cast<size_t>(s) % _seats.size()];
    return seat ? &seat->transform() : nullptr;
}
void Boat::StartDepart() {}
void Boat::ClearBattle() {}

TW_COMPONENT(Boat)
