/*
 * Carries one wave from its launch to its last attacker. Setup builds the boat and crew or throws;
 * OnBoatDockedSuccess gives each attacker a path and sends it off; finished walks report through
 * OnTroopDepartDone, and CheckLanded moves the team to OnLand once nobody is still on the way.
 * From then on OnUpdate picks houses and hands throws to attackers that have reported themselves
 * as waiting. The brains carry out the orders while the team keeps the shared flags, paths and
 * waiters, so an attacker that leaves must be struck from all three.
 */
#include "battle/sides/AttackTeam.h"

#include "battle/Battlefield.h"
#include "battle/Boat.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "flow/AssetLoader.h"
#include "flow/BattleTrace.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"
#include "troops/Attacker.h"
#include "troops/fsm/AttackerBrain.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"
#include "util/PoolHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using Battle::TroopFSM::AttackerBrain;
using Orvel::Util::GeoUtil;
using Orvel::Util::NavMeshUtil;

namespace {

// How far from the prow the crew looks for ground when the boat found none.
constexpr float kNoLandingSearch = 100.f;

// Takes only a template that is already loaded, since a launch does not wait;
// AttackSide::PrepareBattle has to load it beforehand. A missing loader and a missing template end
// in the same exception, which AttackSide::LaunchWave catches.
std::shared_ptr<tw::ObjectTemplate> LoadedTemplate(const tw::AssetRef& ref) {
    GameManager* gm = GameManager::Ins();
    AssetLoader* loader = gm && gm->Wingman() ? gm->Wingman()->assetLoader() : nullptr;
    std::shared_ptr<tw::ObjectTemplate> tmpl = loader ? loader->GetInstantAsset(ref) : nullptr;
    if (!tmpl) throw std::runtime_error(fmt::format("{0} was not loaded before use", ref.path));
    return tmpl;
}

// Null for a null attacker and for a brain of another type; callers then give no order.
AttackerBrain* BrainOf(Attacker* attacker) {
    return attacker ? dynamic_cast<AttackerBrain*>(attacker->brain()) : nullptr;
}

// The choice is made at compile time: an attacker type with its own CommandThrowHouse gets the
// order directly, any other gets it through its brain. This has to be a template, because the
// requires test tolerates a missing member only when the type is a template parameter.
template <typename A>
void OrderThrow(A& attacker) {
    if constexpr (requires { attacker.CommandThrowHouse(); })
        attacker.CommandThrowHouse();
    else if (AttackerBrain* brain = BrainOf(&attacker))
        brain->CommandThrowHouse();
}

}  // namespace

AttackTeam::~AttackTeam() {
    // The boat is told to drop its link to this team before the team is gone.
    if (_boat) _boat->ForgetAttackTeam();
}

void AttackTeam::Setup(AttackSide* side, const WaveConfig& wave, int waveIndex) {
    _wave = wave;
    Team::Setup(side);
    // waveIndex counts from 0, so the first wave is traced as "wave-1".
    SetTraceName("wave-" + std::to_string(waveIndex + 1));

    const BoatID boatID = AttackSide::NumberTroopToBoatID(wave.Quantity());
    const GameManager* gm = GameManager::Ins();
    const GameConfig* config = gm ? gm->Config() : nullptr;
    if (!config || !config->TroopsAsset()) throw std::runtime_error("No game configuration");
    // A quantity without a boat size arrives here as -1; the range test must stop it before the
    // cast to size_t would turn it into a huge index.
    const int boatIndex = static_cast<int>(boatID);
    if (boatIndex < 0 || boatIndex >= static_cast<int>(config->BoatARs().size()))
        throw std::runtime_error(fmt::format("No boat for {0} troops", wave.Quantity()));
    const tw::AssetRef& boatRef = config->BoatARs()[static_cast<size_t>(boatIndex)];
    const tw::AssetRef& attackerRef = config->TroopsAsset()->GetAttackerAR(wave.AttackerId());
    // Both templates are checked before anything is built, so a failed launch leaves
    // nothing behind.
    std::shared_ptr<tw::ObjectTemplate> boatTemplate = LoadedTemplate(boatRef);
    // The result is dropped on purpose: the call is made for the exception it throws when the
    // attacker template is missing.
    LoadedTemplate(attackerRef);

    const Battlefield* battlefield = side ? side->Battlefield() : nullptr;
    // Without a battlefield or a units holder the boat is created with a null parent.
    tw::Transform* holder = battlefield && battlefield->UnitsHolder()
                                ? &battlefield->UnitsHolder()->transform()
                                : nullptr;
    tw::GameObject* boatObject = tw::Instantiate(*boatTemplate, holder);
    _boat = boatObject ? boatObject->GetComponent<::Boat>() : nullptr;
    if (!_boat) {
        if (boatObject) tw::GameObject::Destroy(boatObject);
        throw std::runtime_error(fmt::format("{0} has no Boat", boatRef.path));
    }
    // The seats limit the crew: a wave of 8 on a boat with 6 seats logs the error and sails with
    // 6.
    const int crew = _boat->SeatsFor(wave.Quantity());
    if (crew < wave.Quantity())
        tw::LogError("{0} has {1} seats for a wave of {2}: only {1} sail", boatRef.path,
                     _boat->seatCount(), wave.Quantity());
    if (crew == 0) {
        // A team without troops would never die, and the battle could never be won.
        _boat->ForgetAttackTeam();
        tw::GameObject::Destroy(boatObject);
        _boat = nullptr;
        throw std::runtime_error(fmt::format("{0} has no seat", boatRef.path));
    }
    _boat->Setup(this, wave, boatID);

    for (int s = 0; s < crew; ++s) {
        Attacker* attacker = Orvel::Util::PoolHelper::GetPoolableObject<Attacker>(attackerRef);
        if (!attacker) {
            // If the very first attacker is missing, the boat is empty and is removed at once. On
            // a later failure it stays, because attackers already sit in it; LaunchWave then kills
            // them and keeps the team alive.
            if (s == 0) {
                _boat->ForgetAttackTeam();
                tw::GameObject::Destroy(boatObject);
                _boat = nullptr;
            }
            throw std::runtime_error(fmt::format("{0} has no Attacker", attackerRef.path));
        }
        attacker->Setup(this, wave.AttackerId(), _boat->GetSailorSeat(s));
        // It faces the boat's way.
        attacker->transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    _boat->StartDepart();

    _state = State::OnBoat;
    _attackHouseWaiters.clear();
    _departFlags.clear();
    _departPaths.clear();
    _docked = false;
    _targetHouse = nullptr;
    _targetArea = nullptr;
    // No clock reading equals the lowest double, so the comparison with the current time in
    // OnUpdate cannot match before the landing.
    _departTime = std::numeric_limits<double>::lowest();
    _frequencyAgent.StartListen();
}

// Returns one target per attacker, in crew order. With 5 attackers and 3 points, paired is 3: the
// first three are matched one to one, and the other two each take the point nearest to them, so a
// point can be shared.
std::vector<glm::vec3> AttackTeam::MatchLandingPoints(const std::vector<Attacker*>& crew,
                                                      const std::vector<glm::vec3>& departPoints,
                                                      glm::vec3 boatProw) const {
    std::vector<glm::vec3> points = departPoints;
    if (points.empty()) {
        tw::LogError("The boat of {0} found no free ground at its prow: the crew steps off "
                     "at the nearest ground",
                     traceName());
        points.push_back(NavMeshUtil::GetNearestWalkable(boatProw, kNoLandingSearch));
    }
    const size_t paired = std::min(crew.size(), points.size());
    if (paired < crew.size())
        tw::LogWarning("The boat of {0} found {1} landing points for {2} attackers: the rest "
                       "step off at the nearest of them",
                       traceName(), points.size(), crew.size());
    // The points come nearest first, so with more points than attackers the cut keeps those
    // closest to the prow.
    std::vector<glm::vec3> from, to(points.begin(), points.begin() + paired);
    for (size_t i = 0; i < paired; ++i) from.push_back(crew[i]->Position());
    std::vector<int> match(paired);
    // The identity is the fallback: when no correspondence is found, attacker i takes point i.
    for (size_t i = 0; i < paired; ++i) match[i] = static_cast<int>(i);
    if (auto found = GeoUtil::GetCorrespondingPosition(from, to)) match = *found;

    std::vector<glm::vec3> targets;
    for (size_t i = 0; i < crew.size(); ++i) {
        if (i < paired) {
            targets.push_back(to[static_cast<size_t>(match[i])]);
            continue;
        }
        const glm::vec3 at = crew[i]->Position();
        // The fallback above has made sure of at least one point, so the iterator can be
        // dereferenced. Squared distances give the same order as real ones and save the root.
        auto nearest = std::min_element(points.begin(), points.end(),
                                        [&at](const glm::vec3& l, const glm::vec3& r) {
                                            return glm::dot(l - at, l - at) < glm::dot(r - at, r - at);
                                        });
        targets.push_back(*nearest);
    }
    return targets;
}

void AttackTeam::OnBoatDockedSuccess(const std::vector<glm::vec3>& departPoints,
                                     glm::vec3 boatProw) {
    _docked = true;
    _departFlags.clear();
    _departPaths.clear();
    std::vector<Attacker*> crew;
    for (Troop* troop : _troops) crew.push_back(static_cast<Attacker*>(troop));
    if (crew.empty()) return;

    const std::vector<glm::vec3> targets = MatchLandingPoints(crew, departPoints, boatProw);
    // With no boat left, the positive z axis stands in for its heading.
    const glm::vec3 forward = _boat ? _boat->transform().forward() : glm::vec3(0.f, 0.f, 1.f);
    for (size_t i = 0; i < crew.size(); ++i) {
        // With the prow at (0, 0, 10), forward along z and a seat at (1, 0, 4), the nearest point
        // of the centre line is (0, 0, 4). The lane is then (1, 0, 0) and the first waypoint (1,
        // 0, 10), so the crew keep their spacing as they cross the prow.
        const glm::vec3 at = crew[i]->Position();
        // Over the prow, each in its own lane: its sideways offset from the centre line.
        const glm::vec3 lane = at - GeoUtil::NearestPointOnLine(boatProw, boatProw + forward, at);
        _departPaths[crew[i]] = {boatProw + lane, targets[i]};
        _departFlags[crew[i]] = false;
    }
    // Flags first: a walk that ends at once must not find the others unflagged.
    for (Attacker* attacker : crew) {
        // A walk that ends at once can call back into the team; crew is a local list, so changes
        // to _troops do not disturb this loop.
        if (!attacker->IsAlive()) continue;
        if (AttackerBrain* brain = BrainOf(attacker)) brain->OffBoat(_departPaths[attacker]);
    }
}

void AttackTeam::OnTroopDepartDone(Attacker* attacker) {
    if (!attacker) return;
    _departFlags[attacker] = true;
    CheckLanded();
}

// An attacker without a flag, one not yet sent ashore or already removed, counts as not ashore.
bool AttackTeam::IsAshore(Attacker* attacker) const {
    auto it = _departFlags.find(attacker);
    return it != _departFlags.end() && it->second;
}

void AttackTeam::CheckLanded() {
    // The landing is recorded once, so _departTime is not moved by later calls. Nothing counts
    // before docking, and an empty team must not land: the loop below would pass with nobody to
    // check.
    if (_state == State::OnLand || !_docked || _troops.empty()) return;
    for (Troop* troop : _troops)
        if (!IsAshore(static_cast<Attacker*>(troop))) return;
    _state = State::OnLand;
    // The wave's WaitOtherTeam counts from this moment.
    _departTime = tw::Time::time();
    if (BattleTrace::On()) BattleTrace::Emit("crew_landed", {{"team", traceName()}});
}

void AttackTeam::OnTroopStartWaitingAttackHouse(Attacker* attacker) {
    // An attacker is listed once, so reporting twice does not raise its odds in the random draw.
    if (attacker && std::find(_attackHouseWaiters.begin(), _attackHouseWaiters.end(), attacker) ==
                        _attackHouseWaiters.end())
        _attackHouseWaiters.push_back(attacker);
}

void AttackTeam::OnTroopStopWaitingAttackHouse(Attacker* attacker) {
    std::erase(_attackHouseWaiters, attacker);
}

void AttackTeam::OnUpdate() {
    const double now = tw::Time::time();
    // The agent limits how often the rest runs. An update at the very game time of the landing
    // passes regardless, so a wave with no wait can pick its house at once.
    if (!_frequencyAgent.IsAllow() && _departTime != now) return;
    if (_state != State::OnLand) return;

    // One pass orders at most one throw, and only while the house is open to one; the other
    // waiters stay listed for later passes.
    if (_targetHouse && _targetHouse->availableForThrow() && !_attackHouseWaiters.empty()) {
        const int pick = tw::Random::Range(0, static_cast<int>(_attackHouseWaiters.size()));
        Attacker* thrower = _attackHouseWaiters[static_cast<size_t>(pick)];
        // The order may change the waiters (the thrower stops waiting): the gate first.
        _targetHouse->OnAttackerThrowTouch();
        if (BattleTrace::On())
            BattleTrace::Emit("throw_ordered", {{"team", traceName()},
                                                {"troop", thrower->traceName()},
                                                {"house", _targetHouse->gameObject().name()}});
        OrderThrow(*thrower);
    }

    // After a landing at 40 with a wait of 5, the first scan comes at 45 or later. From then on
    // the time test stays true, and a new scan needs the target to be missing or dead.
    if (now >= _departTime + _wave.WaitOtherTeam() && (!_targetHouse || !_targetHouse->isAlive()))
        ScanForRandomHouse();
}

void AttackTeam::ScanForRandomHouse() {
    Island* island = _side ? _side->island() : nullptr;
    House* house = island ? island->GetRandomAliveHouse() : nullptr;
    if (!house) return;
    const glm::vec3 centroid = GetCentroid();
    GatherArea* area = house->GetNearFreeNeighborArea(centroid);
    // Defenders standing next to the house hold its areas: form up on the nearest free
    // area of the island instead.
    if (!area) area = island->GetNearestFreeArea(house->position());
    if (!area) {
        // Nowhere to stand: no target yet, the next allowed update tries again.
        _targetHouse = nullptr;
        _targetArea = nullptr;
        return;
    }
    _targetHouse = house;
    _targetArea = area;
    // The anchors are worked out for this area before the loop below reads them through
    // troopAnchor.
    ReCalculateAnchor(*area);
    if (BattleTrace::On())
        BattleTrace::Emit("target_house", {{"team", traceName()}, {"house", house->gameObject().name()}});
    // A copy, since an order may change _troops. The index also selects the anchor, so an attacker
    // without a suitable brain is skipped without shifting the places of those after it.
    const std::vector<Troop*> crew = _troops;
    for (size_t i = 0; i < crew.size(); ++i) {
        AttackerBrain* brain = BrainOf(static_cast<Attacker*>(crew[i]));
        if (brain) brain->CommandTargetHouse(house, area->position() + troopAnchor(static_cast<int>(i)));
    }
}

void AttackTeam::OnBoatGone(const Boat* boat) {
    // A notice about some other boat leaves this team's pointer alone.
    if (_boat == boat) _boat = nullptr;
}

void AttackTeam::OnTroopRemoved(Troop* troop) {
    auto* attacker = static_cast<Attacker*>(troop);
    // A removed attacker must not stay among the waiters, where the random draw in OnUpdate could
    // still pick it.
    std::erase(_attackHouseWaiters, attacker);
    _departFlags.erase(attacker);
    _departPaths.erase(attacker);
    // The last one still walking may just have died: the others are all ashore.
    CheckLanded();
}

void AttackTeam::OnTeamDie() {
    // Ends the listening that Setup started.
    _frequencyAgent.StopListen();
    _attackHouseWaiters.clear();
}
