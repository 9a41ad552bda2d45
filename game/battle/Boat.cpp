#include "battle/Boat.h"

#include "config/WavesConfig.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <string>

void Boat::Serialize(tw::Archive& ar) {
    ar.Field("_seats", _seats);
}

void Boat::Awake() {
    if (!_seats.empty()) return;
    for (int i = 0;; ++i) {
        tw::Transform* seat = transform().Find(kSeatPrefix + std::to_string(i));
        if (!seat) break;
        _seats.push_back(&seat->gameObject());
    }
}

void Boat::Setup(AttackTeam* team, const WaveConfig& wave, BoatID boatID) {
    _team = team;
    _boatID = boatID;
    transform().SetPosition(wave.DepartureLocation());
    const glm::vec3 way = wave.DockingLocation() - wave.DepartureLocation();
    const glm::vec3 flat(way.x, 0.f, way.z);
    if (glm::dot(flat, flat) > 1e-8f)
        transform().SetRotation(tw::LookRotation(glm::normalize(flat)));
}

tw::Transform* Boat::GetSailorAnchor(int s) const {
    if (_seats.empty() || s < 0) return nullptr;
    tw::GameObject* seat = _seats[static_cast<size_t>(s) % _seats.size()];
    return seat ? &seat->transform() : nullptr;
}

void Boat::StartDepart() {}
void Boat::ClearBattle() {}

TW_COMPONENT(Boat)
