// A raiders' boat: carries one attack team's crew on its seats from the departure point
// towards the beach.
#pragma once

#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <vector>

class AttackTeam;
class WaveConfig;
namespace tw {
class GameObject;
class Transform;
}  // namespace tw

class Boat : public tw::Component {
public:
    // Names of the seat objects when the template lists none: "Seat0", "Seat1", ...
    static constexpr const char* kSeatPrefix = "Seat";

    // At the wave's departure point, facing its docking point.
    void Setup(AttackTeam* team, const WaveConfig& wave, BoatID boatID);
    // The seat of sailor s (seats repeat when a crew is larger than the boat).
    tw::Transform* GetSailorAnchor(int s) const;
    void StartDepart();
    void ClearBattle();

    AttackTeam* team() const { return _team; }
    BoatID boatID() const { return _boatID; }
    size_t seatCount() const { return _seats.size(); }

    void Serialize(tw::Archive& ar) override;
    void Awake() override;

private:
    std::vector<tw::GameObject*> _seats;
    AttackTeam* _team = nullptr;
    BoatID _boatID = BoatID::Small;
};
