// A raiders' boat: carries one attack team's crew from the wave's departure point to the
// beach on a four-point course. It sails A -> B at the wave's speed, rams B -> D past the
// docking point (shoving defenders near its prow), backs D -> C to the docking point, and
// then finds the free ground around its prow where the crew can step off.
//   A  the wave's departure point
//   B  startSpeedUpDistance before the docking point
//   C  the docking point
//   D  exceedDistance beyond the docking point
#pragma once

#include "battle/BoatConfig.h"
#include "config/Identifiers.h"
#include "config/WavesConfig.h"
#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class AttackTeam;
class BoatVFX;
class Troop;
namespace tw {
class GameObject;
class Transform;
}  // namespace tw

class Boat : public tw::Component {
public:
    enum class Phase : int32_t { Waiting = 0, Sailing = 1, Ramming = 2, Backing = 3, Docked = 4 };

    // Stores the three, takes the seat offsets while the boat still lies as built, and
    // puts the boat at the departure point facing its docking point.
    void Setup(AttackTeam* attackTeam, const WaveConfig& wave, BoatID boatID);
    // Local position on the boat for sailor i: the used seats shifted so that their centre
    // lies on the centre of all seats (a small crew sits mid-boat).
    glm::vec3 GetSailorAnchor(int sailorIndex) const;
    // The seat object of sailor i; null past the last seat.
    tw::Transform* GetSailorSeat(int sailorIndex) const;
    void StartDepart();
    void OnReachB();
    void OnReachD();
    void OnReachC();
    // Stops the boat where it is, for good.
    void ClearBattle();
    // The attack team is going away: nothing may call it any more.
    void ForgetAttackTeam() { attackTeam = nullptr; }

    BoatID boatID() const { return _boatID; }
    AttackTeam* team() const { return attackTeam; }
    const WaveConfig& wave() const { return _wave; }
    size_t seatCount() const { return _sailorPositions.size(); }
    // Sailors that fit the seats of this boat.
    int SeatsFor(int quantity) const;
    glm::vec3 DockPosition() const { return _wave.DockingLocation(); }
    glm::vec3 prowPosition() const;
    Phase phase() const { return _phase; }
    bool isMoving() const { return moveTween.IsActive(); }
    glm::vec3 pointB() const { return _pointB; }
    glm::vec3 pointD() const { return _pointD; }
    const BoatConfig& config() const { return *_configAsset; }
    BoatVFX* boatVFX() const { return _boatVFX; }
    float departRange() const { return _departRange; }
    // The outline on the water, in world space.
    std::vector<glm::vec3> BorderPolygon() const;
    // The free ground found at docking, nearest to the prow first.
    const std::vector<glm::vec3>& landingPoints() const { return _landingPoints; }
    // Defenders the ram has shoved, in the order they were hit, and with which shove.
    struct RamHit {
        Troop* troop = nullptr;
        bool large = false;  // the impact's shove rather than the ram's
    };
    const std::vector<RamHit>& ramHits() const { return _ramHits; }

    // The landing points around a prow: cell centres of a square of half-width range
    // around it (the prow rounded half to even, plus half a cell), outside the outline and
    // on the navigation mesh, nearest to that origin first.
    static std::vector<glm::vec3> FindLandingPoints(glm::vec3 prow, float range,
                                                    const std::vector<glm::vec3>& outline);
    // The grid origin of FindLandingPoints.
    static glm::vec3 LandingGridOrigin(glm::vec3 prow);
    // The seats a boat template file gives ({"object": ...}), counted as Awake finds
    // them; none when the file describes no boat.
    static std::optional<size_t> SeatCountOf(const tw::Json& templateFile);

    void Serialize(tw::Archive& ar) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void MoveTo(glm::vec3 end, float speed, void (Boat::*onReach)(), bool scan);
    void RamScan();
    void Shove(float range, const AttackEffectUnit& effect, bool large);

    std::vector<tw::GameObject*> _sailorPositions;
    std::vector<tw::GameObject*> _borderPath;
    float _departRange = 7.f;
    tw::GameObject* _prow = nullptr;
    tw::AssetRef _config;
    BoatVFX* _boatVFX = nullptr;

    WaveConfig _wave;
    BoatID _boatID = BoatID::Small;
    AttackTeam* attackTeam = nullptr;
    double nextTimeScan = 0.0;
    float scanPeriod = 0.1f;
    std::unordered_set<const Troop*> hittedDefenders;
    tw::Tween moveTween;

    std::shared_ptr<const BoatConfig> _configAsset = BoatConfig::Defaults();
    std::vector<glm::vec3> _sailorAnchors;  // boat-local, taken at Setup
    Phase _phase = Phase::Waiting;
    glm::vec3 _pointB{0.f};
    glm::vec3 _pointD{0.f};
    std::vector<glm::vec3> _landingPoints;
    std::vector<RamHit> _ramHits;
};
