/*
 * Sails an attacking team's boat to the shore, rams the defenders there and reports where the crew
 * can land. Setup must come first, as it stores the team and wave that the later steps read.
 * StartDepart then begins a chain of tweens, each starting the next on completion: to point B
 * short of the dock, on to D beyond it while shoving defenders, and back to the dock, where the
 * landing points go to the team. The scans and the final shove share hittedDefenders, so one ram
 * shoves a defender at most once.
 */
#include "battle/Boat.h"

#include "battle/BoatVFX.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/Side.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/Shortcut.h"
#include "troops/Troop.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"

#include <algorithm>
#include <cmath>
#include <string>

using Orvel::Util::GeoUtil;
using Orvel::Util::NavMeshUtil;

namespace {

// How close to the navigation mesh a landing point must lie.
constexpr float kLandingMeshDistance = 0.1f;
// A wave without a usable speed still arrives, at the default sailing speed.
constexpr float kFallbackBoatSpeed = 10.f;

// The knock-back of the prow, through the troop's single entry for hits with effects.
template <typename T>
void TakeShove(T& troop, glm::vec3 from, const AttackEffectUnit& effect) {
    // The first call form that T accepts is chosen at compile time. This has to be a template:
    // outside one, a form that does not exist would be an error and not a false condition. If no
    // form fits, the body is empty and the shove does nothing.
    if constexpr (requires { troop.TakeDamageFrom(from, &effect, &effect, 0.f); })
        troop.TakeDamageFrom(from, &effect, nullptr, 0.f);
    else if constexpr (requires { troop.TakeDamageFrom(from, effect, effect, 0.f); })
        troop.TakeDamageFrom(from, effect, effect, 0.f);
    else if constexpr (requires { troop.TakeDamageFrom(from, &effect); })
        troop.TakeDamageFrom(from, &effect);
    else if constexpr (requires { troop.TakeDamageFrom(from, effect); })
        troop.TakeDamageFrom(from, effect);
}

std::string TeamName(const AttackTeam* team) {
    return team ? team->traceName() : std::string();
}

}  // namespace

// SeatCountOf reads "_sailorPositions" from the raw template by the same name, so a rename has to
// be made in both places.
void Boat::Serialize(tw::Archive& ar) {
    ar.Field("_sailorPositions", _sailorPositions);
    ar.Field("_borderPath", _borderPath);
    ar.Field("_departRange", _departRange, 0.f, 100.f);
    ar.Field("_prow", _prow);
    ar.Field("_config", _config);
    ar.Field("_boatVFX", _boatVFX);
}

void Boat::Awake() {
    if (_sailorPositions.empty()) {
        // Seats named "Seat0", "Seat1", ... when the template lists none.
        for (int i = 0;; ++i) {
            // The first gap ends the search: with Seat0, Seat1 and Seat3 the boat gets two seats.
            tw::Transform* seat = transform().Find("Seat" + std::to_string(i));
            if (!seat) break;
            _sailorPositions.push_back(&seat->gameObject());
        }
    }
    // Later loops follow these pointers without a check. This runs after the search by name, so a
    // list holding only nulls ends up empty and does not fall back to the named seats.
    std::erase(_sailorPositions, nullptr);
    if (!_config.empty()) {
        if (auto loaded = BoatConfig::Load(_config)) _configAsset = std::move(loaded);
    } else {
        tw::LogWarning("Boat {0} names no BoatConfig: the default ram is used",
                       gameObject().name());
    }
    // May still be null afterwards, which is why each use tests it.
    if (!_boatVFX) _boatVFX = gameObject().GetComponent<BoatVFX>();
}

// The tween callbacks capture this boat, so the tween must end before the boat does. The team is
// told as well, so that it can let go of its pointer.
void Boat::OnDestroy() {
    moveTween.Kill();
    if (attackTeam) attackTeam->OnBoatGone(this);
    attackTeam = nullptr;
}

// With 5 seats, 7 sailors give 5 and a negative quantity gives 0. Setup relies on the upper limit
// when it takes the first seats of the list.
int Boat::SeatsFor(int quantity) const {
    return std::clamp(quantity, 0, static_cast<int>(_sailorPositions.size()));
}

void Boat::Setup(AttackTeam* team, const WaveConfig& wave, BoatID boatID) {
    attackTeam = team;
    _wave = wave;
    _boatID = boatID;
    _phase = Phase::Waiting;
    _landingPoints.clear();
    _ramHits.clear();
    hittedDefenders.clear();

    // The seats as built, before the boat is placed and turned: boat-local positions.
    std::vector<glm::vec3> seats;
    for (tw::GameObject* seat : _sailorPositions)
        seats.push_back(transform().InverseTransformPoint(seat->transform().position()));
    const int used = SeatsFor(wave.Quantity());
    glm::vec3 meanAll = GeoUtil::GetCenter(seats);
    // Shifts every seat so that the used ones sit where the centre of all seats was. With seats at
    // x = 0, 1, 2, 3 and two sailors the centres are 1.5 and 0.5, so all move by +1 and the crew
    // sits at 1 and 2.
    glm::vec3 meanUsed = GeoUtil::GetCenter(
        std::vector<glm::vec3>(seats.begin(), seats.begin() + used));
    _sailorAnchors.clear();
    for (size_t i = 0; i < seats.size(); ++i) {
        _sailorAnchors.push_back(seats[i] - (meanUsed - meanAll));
        // The seat objects move there too, so a crew parented to its seats sits alike.
        _sailorPositions[i]->transform().SetPosition(transform().TransformPoint(_sailorAnchors[i]));
    }

    transform().SetPosition(wave.DepartureLocation());
    glm::vec3 way = GeoUtil::Normalized(wave.DockingLocation() - wave.DepartureLocation());
    // When departure and dock coincide there is no direction to face, so the boat keeps its
    // rotation.
    if (glm::dot(way, way) > 0.f) transform().SetRotation(tw::LookRotation(way));
    if (_boatVFX) _boatVFX->Setup();
}

// An index outside the anchors gives the boat's own origin in local coordinates; GetSailorSeat
// answers the same case with null.
glm::vec3 Boat::GetSailorAnchor(int sailorIndex) const {
    if (sailorIndex < 0 || sailorIndex >= static_cast<int>(_sailorAnchors.size()))
        return glm::vec3(0.f);
    return _sailorAnchors[static_cast<size_t>(sailorIndex)];
}

tw::Transform* Boat::GetSailorSeat(int sailorIndex) const {
    if (sailorIndex < 0 || sailorIndex >= static_cast<int>(_sailorPositions.size())) return nullptr;
    return &_sailorPositions[static_cast<size_t>(sailorIndex)]->transform();
}

glm::vec3 Boat::prowPosition() const {
    return _prow ? _prow->transform().position() : transform().position();
}

// World positions in the order of _borderPath, with null corners left out. With fewer than three
// corners left, FindLandingPoints skips its outline test.
std::vector<glm::vec3> Boat::BorderPolygon() const {
    std::vector<glm::vec3> outline;
    for (tw::GameObject* corner : _borderPath)
        if (corner) outline.push_back(corner->transform().position());
    return outline;
}

void Boat::StartDepart() {
    const glm::vec3 a = _wave.DepartureLocation();
    const glm::vec3 c = DockPosition();
    transform().SetPosition(a);
    glm::vec3 way = GeoUtil::Normalized(c - a);
    if (glm::dot(way, way) > 0.f) transform().SetRotation(tw::LookRotation(way));
    // B lies on the course, short of the dock. With the dock 50 away and a speed-up distance of
    // 10, the boat sails 40 before it starts to ram.
    _pointB = c + GeoUtil::Normalized(a - c) * config().startSpeedUpDistance();
    float speed = _wave.BoatSpeed();
    // Written as a negation so that NaN is caught as well as zero and negative speeds.
    if (!(speed > 0.f)) {
        tw::LogError("Boat {0}: boat speed {1} is not above 0; sailing at {2}",
                     TeamName(attackTeam), speed, kFallbackBoatSpeed);
        speed = kFallbackBoatSpeed;
    }
    _phase = Phase::Sailing;
    MoveTo(_pointB, speed, &Boat::OnReachB, false);
}

// Replaces any running tween, so only one leg moves the boat at a time. The speed must be above 0
// because it divides the distance: 40 units at speed 10 take 4 seconds.
void Boat::MoveTo(glm::vec3 end, float speed, void (Boat::*onReach)(), bool scan) {
    moveTween.Kill();
    const float seconds = glm::distance(transform().position(), end) / speed;
    moveTween = tw::DoMove(transform(), end, seconds).SetEase(tw::Ease::Linear);
    if (scan) moveTween.OnUpdate([this] { RamScan(); });
    moveTween.OnComplete([this, onReach] { (this->*onReach)(); });
}

void Boat::OnReachB() {
    const glm::vec3 a = _wave.DepartureLocation();
    const glm::vec3 c = DockPosition();
    // D lies past the dock on the same course: with the dock 50 from the start and an exceed
    // distance of 3, the boat runs to 53 and later backs up 3.
    _pointD = c + GeoUtil::Normalized(c - a) * config().exceedDistance();
    const GameConfig* gameConfig = Shortcut::Config();
    if (AudioService* audio = Shortcut::Audio(); audio && gameConfig && gameConfig->Audio())
        audio->PlaySound(gameConfig->Audio()->sound.battle.BoatGore());
    // Due at once, so the first update of the ramming tween already scans.
    nextTimeScan = tw::Time::time();
    hittedDefenders.clear();
    _phase = Phase::Ramming;
    MoveTo(_pointD, config().goreSpeed(), &Boat::OnReachD, true);
}

// Called on every tween update, but shoves at most once per scanPeriod of game time.
void Boat::RamScan() {
    if (tw::Time::time() < nextTimeScan) return;
    Shove(config().rangeSmall(), config().attackEffectSmall(), false);
    nextTimeScan = tw::Time::time() + scanPeriod;
}

// Without a team or an opposing side there is nobody to shove, and the ram just passes.
void Boat::Shove(float range, const AttackEffectUnit& effect, bool large) {
    const Side* side = attackTeam ? attackTeam->opponentSide() : nullptr;
    if (!side) return;
    const glm::vec3 prow = prowPosition();
    // A copy: a shove may kill, and the dead leave the side's list.
    const std::vector<Troop*> defenders = side->troops();
    for (Troop* defender : defenders) {
        // The copied list can still hold troops killed earlier in this loop, so life is checked
        // again for each one.
        if (!defender || !defender->IsAlive() || hittedDefenders.count(defender)) continue;
        if (GeoUtil::DistanceCompare(defender->Position(), prow, range) > 0) continue;
        // Noted before the shove, so a defender caught by a small scan is passed over by the later
        // scans and by the large shove.
        hittedDefenders.insert(defender);
        _ramHits.push_back({defender, large});
        TakeShove(*defender, prow, effect);
    }
}

// The large shove happens at the farthest point, before the boat turns back. The traced count
// covers both sizes, since _ramHits is cleared only in Setup.
void Boat::OnReachD() {
    Shove(config().rangeLarge(), config().attackEffectLarge(), true);
    if (BattleTrace::On())
        BattleTrace::Emit("boat_rammed",
                          {{"team", TeamName(attackTeam)}, {"hits", _ramHits.size()}});
    _phase = Phase::Backing;
    MoveTo(DockPosition(), config().backSpeed(), &Boat::OnReachC, false);
}

// Gives the middle of a unit cell at height 0: 2.3 becomes 2.5 and 2.7 becomes 3.5, while the
// halves 2.5 and 3.5 become 2.5 and 4.5.
glm::vec3 Boat::LandingGridOrigin(glm::vec3 prow) {
    // nearbyint follows the default rounding mode: halves go to the even neighbour.
    return {std::nearbyint(prow.x) + 0.5f, 0.f, std::nearbyint(prow.z) + 0.5f};
}

std::vector<glm::vec3> Boat::FindLandingPoints(glm::vec3 prow, float range,
                                               const std::vector<glm::vec3>& outline) {
    const glm::vec3 g = LandingGridOrigin(prow);
    // The range limits each axis, so the cells form a square and not a circle: 2.5 gives 2 cells
    // each way, 25 candidates in all. The small addition keeps a range just under a whole number
    // from losing a row.
    const int cells = static_cast<int>(std::floor(range + 1e-4f));
    std::vector<glm::vec3> points;
    for (int i = -cells; i <= cells; ++i) {
        for (int k = -cells; k <= cells; ++k) {
            const glm::vec3 p{g.x + static_cast<float>(i), 0.f, g.z + static_cast<float>(k)};
            if (outline.size() >= 3 && GeoUtil::IsPointInPolygon(p, outline)) continue;
            if (!NavMeshUtil::IsWalkable(p, kLandingMeshDistance)) continue;
            points.push_back(p);
        }
    }
    auto squared = [&g](const glm::vec3& p) {
        const glm::vec3 d = p - g;
        return glm::dot(d, d);
    };
    // Nearest first, measured from the grid origin and not from the prow. The stable sort keeps
    // equal distances in loop order, so the same input gives the same order.
    std::stable_sort(points.begin(), points.end(), [&](const glm::vec3& l, const glm::vec3& r) {
        return squared(l) < squared(r);
    });
    return points;
}

// Counts seats from the template file without building the boat, by the rules Awake follows. No
// value means that no Boat component was found, while 0 means a boat without seats.
std::optional<size_t> Boat::SeatCountOf(const tw::Json& templateFile) {
    if (!templateFile.is_object() || !templateFile.contains("object")) return std::nullopt;
    const tw::Json& object = templateFile["object"];
    if (!object.contains("components") || !object["components"].is_array()) return std::nullopt;
    for (const tw::Json& component : object["components"]) {
        if (!component.is_object() || component.value("type", "") != "Boat") continue;
        if (component.contains("_sailorPositions") && component["_sailorPositions"].is_array() &&
            !component["_sailorPositions"].empty()) {
            size_t seats = 0;
            // Nulls are not counted, because Awake removes them.
            for (const tw::Json& seat : component["_sailorPositions"]) seats += seat.is_null() ? 0 : 1;
            return seats;
        }
        // No list: the children named "Seat0", "Seat1", ... in a row.
        size_t seats = 0;
        const tw::Json children = object.value("children", tw::Json::array());
        // Each pass looks through all children for the next number, so their order in the file
        // does not matter, and the first missing number ends the count.
        for (bool found = true; found; ) {
            found = false;
            for (const tw::Json& child : children)
                if (child.is_object() && child.value("name", "") == "Seat" + std::to_string(seats)) {
                    found = true;
                    ++seats;
                    break;
                }
        }
        return seats;
    }
    return std::nullopt;
}

// The phase is set before the team is called, so the team already finds the boat docked. The
// landing points are passed on even when there are none.
void Boat::OnReachC() {
    _phase = Phase::Docked;
    const glm::vec3 prow = prowPosition();
    _landingPoints = FindLandingPoints(prow, _departRange, BorderPolygon());
    if (BattleTrace::On())
        BattleTrace::Emit("boat_docked",
                          {{"team", TeamName(attackTeam)}, {"landing_points", _landingPoints.size()}});
    if (attackTeam) attackTeam->OnBoatDockedSuccess(_landingPoints, prow);
    if (_boatVFX) _boatVFX->OnDepartDone();
}

// Ends the current leg where it is, so no later callback moves the boat into another phase.
void Boat::ClearBattle() {
    moveTween.Kill();
}

TW_COMPONENT(Boat)
