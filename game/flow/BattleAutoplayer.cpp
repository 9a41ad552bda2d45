/*
 * Turns the state of a running battle into at most one order per decision and plays it as script
 * commands. Update drives a three-step machine: Think builds a View, hands it to Decide and queues
 * a select command; once the right team is found selected, a later frame queues the order itself,
 * and the last step checks whether a gather order took. Decide works from the View alone, so equal
 * views give equal orders. LookForSkillTargets has to run between Look and Decide, or no team has
 * skill targets to cast at. The pending order, the frame countdown and the missed areas carry over
 * from frame to frame.
 */
#include "flow/BattleAutoplayer.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "config/ItemsConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "flow/BattleTapper.h"
#include "flow/CameraManager.h"
#include "flow/GameManager.h"
#include "progress/ProgressTeam.h"
#include "troops/Troop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Kind = ScriptCommand::Kind;
using View = BattleAutoplayer::View;

// Only x and z count, so heights never matter: (0, 5, 0) and (3, 0, 4) are 5 apart.
float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Compares pointers. The result also indexes View::areas, because Look fills that from the same
// list in the same order. An area that is not in the list, such as the null of a team without one,
// gives -1.
int IndexOf(const std::vector<GatherArea*>& areas, const GatherArea* area) {
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i] == area) return static_cast<int>(i);
    return -1;
}

// As the command zone enables its skill button.
bool SkillReady(const DefenseTeam& team) {
    const ProgressTeam* progress = team.progressData();
    const TeamStat* stat = team.runtimeStat();
    if (!progress || !stat || !stat->Member()) return false;
    // Militia teams and teams at skill level 0 have nothing to cast.
    if (progress->classID() == DefenderID::Militia || progress->skillLevel() == 0) return false;
    const SkillExtraConfig* skill = stat->Member()->skillExtra();
    if (!skill) return false;
    // What is left of the cooldown, in game time. With a cooldown of 20 and a last cast at 100,
    // time 115 leaves 5 and the skill is not ready; time 120 leaves 0, which counts as ready.
    return skill->Cooldown() + team.skillLastCast() - tw::Time::time() <= 0.0;
}

// As the command zone enables its item button.
View::ItemUse ItemReady(const DefenseTeam& team) {
    const ProgressTeam* progress = team.progressData();
    const TeamStat* stat = team.runtimeStat();
    if (!progress || !stat || !stat->Team() || !progress->hasItem() || progress->itemLevel() <= 0)
        return View::ItemUse::None;
    const ItemConfig* item = stat->Item();
    if (!item || !item->CanCast()) return View::ItemUse::None;
    // Items have a cast limit on top of the cooldown; a team that has reached it gets None however
    // long it waits.
    if (team.itemCastCount() >= stat->Team()->ItemCastMaxTime()) return View::ItemUse::None;
    if (item->Cooldown() + team.itemLastCast() - tw::Time::time() > 0.0) return View::ItemUse::None;
    // Area items are settled here, so the checks below, full strength among them, apply only to
    // items that are not cast on an area.
    if (item->CastOnAreaOrHouse()) return View::ItemUse::OnArea;
    // The war horn is the one item used on a house; it is no use to a full team.
    if (progress->itemID() != ItemID::WarHorn) return View::ItemUse::None;
    if (static_cast<int>(team.troops().size()) >= team.TroopCount()) return View::ItemUse::None;
    return View::ItemUse::OnHouse;
}

// The raiders to be met first: a crew already ashore before one still at sea, and among
// those the earliest launched.
const AttackTeam* FirstRaiders(const AttackSide& side) {
    // Holds the first living crew in list order as a fallback. The loop returns at once on a crew
    // ashore, so this one is used only when no crew has landed.
    const AttackTeam* first = nullptr;
    for (const Team* team : side.Teams()) {
        const auto* raiders = dynamic_cast<const AttackTeam*>(team);
        if (!raiders || raiders->isDead() || raiders->troops().empty()) continue;
        if (raiders->state() == AttackTeam::State::OnLand) return raiders;
        if (!first) first = raiders;
    }
    return first;
}

// Where a crew is to be met: the house it attacks, unless its members ashore stand away
// from it, else the ground its members stand on, else where its boat lands. Raiders that
// stopped short of their house (archers shooting from the beach) are met where they
// stand: a team at the house would watch them from beyond its leash for ever.
glm::vec3 RaidersFocus(const AttackTeam& raiders) {
    glm::vec3 sum(0.f);
    int ashore = 0;
    for (const Troop* troop : raiders.troops()) {
        // The dead and those still aboard are left out, or they would pull the average away from
        // where the crew really stands.
        if (!troop->IsAlive() || troop->onBoat()) continue;
        sum += troop->Position();
        ++ashore;
    }
    const House* house = raiders.targetHouse();
    const bool houseStands = house && house->isAlive();
    // Returning here also keeps the division below from dividing by zero.
    if (ashore == 0) return houseStands ? house->center() : raiders.wave().DockingLocation();
    const glm::vec3 ground = sum / static_cast<float>(ashore);
    // With kAtHouseReach at 10, a crew averaging 8 units from its house is met at the house, and
    // one averaging 12 is met on its own ground.
    if (houseStands && FlatDistance(ground, house->center()) <= BattleAutoplayer::kAtHouseReach)
        return house->center();
    return ground;
}

// The free house nearest to the point, or -1.
int NearestFreeHouse(const View& view, glm::vec3 from) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < view.houses.size(); ++i) {
        if (!view.houses[i].free) continue;
        float d = FlatDistance(view.houses[i].center, from);
        // The strict comparison keeps the earlier house when two are equally near, so the choice
        // does not vary between runs.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The target with most raiders at it (the first on a tie), or -1 when no raider is at any.
// A team Decide would have cast its skill, given a raided target.
bool MayCastSkill(const View::Team& team) {
    return !team.retreating && !team.releasing && team.skillReady;
}

// Missed areas are passed over. The count to beat starts at 0 and must be exceeded, so an area
// without raiders never wins and a tie stays with the earlier target: targets 2, 0, 3 with 1, 3
// and 3 raiders give 0. Targets are used as indices into view.areas without a range check, so they
// must be valid ones.
int MostRaided(const View& view, const std::vector<int>& targets) {
    int best = -1;
    int bestCount = 0;
    for (int index : targets) {
        if (view.areas[static_cast<size_t>(index)].missed) continue;
        int count = BattleAutoplayer::RaidersAt(view, view.areas[static_cast<size_t>(index)]);
        if (count > bestCount) {
            bestCount = count;
            best = index;
        }
    }
    return best;
}

// Builds one command in the form a script lists it: a time and a single key that names the
// command. A time of 12.3456 is stored as 12.345.
nlohmann::ordered_json Entry(double realSeconds, const char* key, nlohmann::ordered_json value) {
    nlohmann::ordered_json entry;
    // Cut to the millisecond so the trace and a replayed script read cleanly; cut down, so
    // the command is due on the frame that gives it.
    entry["atReal"] = std::floor(realSeconds * 1000.0) / 1000.0;
    entry[key] = std::move(value);
    return entry;
}

// Covers the four kinds that Decide can return. A new kind of order needs its key here, since the
// result goes straight into Entry.
const char* KeyOf(Kind kind) {
    switch (kind) {
        case Kind::Gather:
            return "gather";
        case Kind::Skill:
            return "skill";
        case Kind::Item:
            return "item";
        case Kind::Recover:
            return "recover";
        default:
            break;
    }
    return nullptr;
}

}  // namespace

View BattleAutoplayer::Look(Battlefield& battlefield) {
    View view;
    ::Island* island = battlefield.Island();
    // An empty view is a valid answer: with no teams and no focus, Decide returns no order.
    if (!island) return view;
    const std::vector<GatherArea*>& areas = island->GatherAreas();
    for (const GatherArea* area : areas) {
        View::Area a;
        a.name = area->gameObject().name();
        a.center = area->center();
        if (const DefenseTeam* holder = area->registedTeam()) a.heldBy = holder->slot();
        view.areas.push_back(std::move(a));
    }
    for (const House* house : island->Houses()) {
        View::House h;
        h.name = house->gameObject().name();
        h.center = house->center();
        h.free = house->isAlive() && house->availableForRecover();
        view.houses.push_back(std::move(h));
    }
    if (DefenseSide* side = battlefield.DefenseSide()) {
        for (Team* team : side->Teams()) {
            auto* defense = dynamic_cast<DefenseTeam*>(team);
            // Dead or empty teams stay out of the view, so the decisions can count on at least one
            // troop in each team.
            if (!defense || defense->isDead() || defense->troops().empty()) continue;
            View::Team t;
            t.slot = defense->slot();
            t.troops = static_cast<int>(defense->troops().size());
            t.fullTroops = defense->TroopCount();
            t.retreating = defense->state() == DefenseTeam::State::Retreat;
            t.releasing = defense->isReleasing();
            t.centroid = defense->GetCentroid();
            // The team's area as an index, so that Decide can read its centre from the view
            // without touching the battlefield again.
            t.area = IndexOf(areas, defense->gatherArea());
            t.skillReady = SkillReady(*defense);
            // The skill's targets are looked for by LookForSkillTargets, only as far as
            // Decide will need them: the search walks the mesh to every area.
            t.itemReady = ItemReady(*defense);
            // Targets are asked for only when an area item is ready; for other teams the list
            // stays empty.
            if (t.itemReady == View::ItemUse::OnArea)
                for (const GatherArea* target : defense->GetItemTargetableAreasHouses().first)
                    t.itemTargets.push_back(IndexOf(areas, target));
            view.teams.push_back(std::move(t));
        }
        // Decide takes the first team that fits, so this order is what gives the lower deploy slot
        // precedence.
        std::sort(view.teams.begin(), view.teams.end(),
                  [](const View::Team& a, const View::Team& b) { return a.slot < b.slot; });
    }
    if (const AttackSide* side = battlefield.AttackSide()) {
        for (const Troop* troop : side->troops())
            if (troop->IsAlive() && !troop->onBoat()) view.raiders.push_back(troop->Position());
        if (const AttackTeam* first = FirstRaiders(*side)) {
            view.focus = RaidersFocus(*first);
            // The exact comparison works because RaidersFocus passes the docking location through
            // unchanged when nobody is ashore and no target house stands. A crew at sea bound for
            // a standing house has the house as its focus, so the flag stays false and the landing
            // clearance does not apply.
            view.focusIsLanding = *view.focus == first->wave().DockingLocation() &&
                                  first->state() == AttackTeam::State::OnBoat;
        }
    }
    return view;
}

// The reach is inclusive, and a raider standing between two areas whose centres are close enough
// counts for both.
int BattleAutoplayer::RaidersAt(const View& view, const View::Area& area) {
    int count = 0;
    for (glm::vec3 raider : view.raiders)
        if (FlatDistance(raider, area.center) <= kRaiderReach) ++count;
    return count;
}

// Takes the first weak team in slot order, not the weakest one. Decide and LookForSkillTargets
// share it, so both agree on when a recovery comes first.
std::optional<BattleAutoplayer::Order> BattleAutoplayer::RecoverOrder(const View& view) {
    // A team about to be lost: it comes back at full strength.
    for (const View::Team& team : view.teams) {
        // Doubling the count avoids the rounding of an integer division: 4 of 9 gives 8, below 9,
        // and the team recovers; 5 of 9 gives 10 and it fights on. Exactly half is not weak
        // enough.
        if (team.retreating || team.releasing || team.troops * 2 >= team.fullTroops) continue;
        int house = NearestFreeHouse(view, team.centroid);
        // Without a free house the loop simply moves on, and the teams stay available for the
        // other orders.
        if (house >= 0)
            return Order{Kind::Recover, team.slot, view.houses[static_cast<size_t>(house)].name};
    }
    return std::nullopt;
}

// MarkMissed must have run on the view before this, because MostRaided skips missed areas and its
// answer decides where the search stops.
void BattleAutoplayer::LookForSkillTargets(View& view, Battlefield& battlefield) {
    // What Decide reads: nothing once a recovery comes first, and from the first team (in
    // slot order) whose targets hold raiders on, nothing either.
    if (RecoverOrder(view) || view.raiders.empty()) return;
    ::Island* island = battlefield.Island();
    if (!island) return;
    for (View::Team& team : view.teams) {
        // The same test as in Decide; if the two differed, Decide could meet a team whose targets
        // were never looked up.
        if (!MayCastSkill(team)) continue;
        DefenseTeam* defense = BattleTapper::FindTeam(team.slot);
        if (!defense) continue;
        for (const GatherArea* target : defense->GetSkillTargetableAreas())
            team.skillTargets.push_back(IndexOf(island->GatherAreas(), target));
        // Decide will settle on this team, so the ones after it keep empty target lists and the
        // costly search is spared.
        if (MostRaided(view, team.skillTargets) >= 0) return;
    }
}

// Each kind of order is tried for every team before the next kind, so a skill in a high slot goes
// ahead of an item in a low one. Within a kind the first team that fits wins, and the rest wait
// for a later decision.
std::optional<BattleAutoplayer::Order> BattleAutoplayer::Decide(const View& view) {
    if (std::optional<Order> recover = RecoverOrder(view)) return recover;
    for (const View::Team& team : view.teams) {
        if (!MayCastSkill(team)) continue;
        int area = MostRaided(view, team.skillTargets);
        if (area >= 0)
            return Order{Kind::Skill, team.slot, view.areas[static_cast<size_t>(area)].name};
    }
    for (const View::Team& team : view.teams) {
        if (team.retreating || team.releasing) continue;
        if (team.itemReady == View::ItemUse::OnArea) {
            int area = MostRaided(view, team.itemTargets);
            if (area >= 0)
                return Order{Kind::Item, team.slot, view.areas[static_cast<size_t>(area)].name};
        } else if (team.itemReady == View::ItemUse::OnHouse) {
            int house = NearestFreeHouse(view, team.centroid);
            if (house >= 0)
                return Order{Kind::Item, team.slot, view.houses[static_cast<size_t>(house)].name};
        }
    }
    // Without living raiders there is nowhere to go, so teams hold their areas.
    if (!view.focus) return std::nullopt;
    const glm::vec3 focus = *view.focus;
    for (const View::Team& team : view.teams) {
        if (team.retreating || team.releasing) continue;
        // The largest float stands for having no useful area, which makes a free area of any
        // distance a gain.
        float current = std::numeric_limits<float>::max();
        if (team.area >= 0) {
            current = FlatDistance(view.areas[static_cast<size_t>(team.area)].center, focus);
            // Standing where a boat will land is as bad as standing nowhere.
            if (view.focusIsLanding && current < kLandingClearance)
                current = std::numeric_limits<float>::max();
        }
        int best = -1;
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < view.areas.size(); ++i) {
            // An area a team holds or is walking to is no candidate, and that includes the team's
            // own. This keeps two teams from being sent to the same place.
            if (view.areas[i].heldBy >= 0 || view.areas[i].missed) continue;
            float d = FlatDistance(view.areas[i].center, focus);
            if (view.focusIsLanding && d < kLandingClearance) continue;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        // With kMinGain at 2.5, a team 9 units from the focus stays put for a free area at 7, a
        // gain of 2, but moves for one at 6, a gain of 3.
        if (best >= 0 && current - bestDistance >= kMinGain)
            return Order{Kind::Gather, team.slot, view.areas[static_cast<size_t>(best)].name};
    }
    return std::nullopt;
}

// Without a battlefield the steps stand still, but commands already queued are still run by the
// last line.
void BattleAutoplayer::Update(double gameSeconds, double realSeconds, ScriptInput& input,
                              const std::function<void(size_t, const ScriptCommand&)>& onRun) {
    GameManager* gm = GameManager::Ins();
    Battlefield* battlefield = gm ? gm->Battlefield() : nullptr;
    if (battlefield) {
        switch (_step) {
            case Step::Idle:
                // The next decision time is moved past the present in whole periods, so a long
                // frame causes one decision and no backlog: due at 1.0 and reached at 2.3, the
                // next falls at 2.5.
                if (realSeconds >= _nextDecision) {
                    while (_nextDecision <= realSeconds) _nextDecision += kDecisionPeriod;
                    Think(*battlefield, realSeconds);
                }
                break;
            case Step::Selecting:
                // The countdown moves only once the select command has been played. With
                // kStepFrames at 2, the first frame that finds the script finished counts down to
                // 1, and the next one reaches 0 and checks the selection.
                if (!_script.finished() || --_framesLeft > 0) break;
                // The null test comes first because FindTeam may find no team for the slot, and
                // two nulls would pass as a match.
                if (battlefield->selectTeam() &&
                    battlefield->selectTeam() == BattleTapper::FindTeam(_order.slot)) {
                    std::string error;
                    if (!_script.Append(Entry(realSeconds, KeyOf(_order.kind), _order.target),
                                        error))
                        tw::LogError("Autoplay: {0}", error);
                    _step = Step::Ordering;
                } else {
                    // The tap missed (the team moved or died meanwhile); look again later.
                    _step = Step::Idle;
                }
                break;
            case Step::Ordering:
                if (!_script.finished()) break;
                _step = Step::Idle;
                // Only a gather order can be checked this way, by comparing the area the team now
                // has with the one it was sent to. A team that can no longer be found is not
                // counted as a miss.
                if (_order.kind == Kind::Gather) {
                    const DefenseTeam* team = BattleTapper::FindTeam(_order.slot);
                    const GatherArea* area = team ? team->gatherArea() : nullptr;
                    if (team && (!area || area->gameObject().name() != _order.target)) {
                        // Expired entries are dropped whenever a new miss is recorded, which keeps
                        // the list from growing through a long battle.
                        std::erase_if(_missed,
                                      [&](const auto& m) { return m.second <= realSeconds; });
                        // A miss at second 30 rests the area until second 40; meanwhile the
                        // decisions pick another.
                        _missed.emplace_back(_order.target, realSeconds + kMissedRest);
                    }
                }
                break;
        }
    }
    // Runs after the steps, so a command appended above can be played on this same frame.
    _script.Update(gameSeconds, realSeconds, input, onRun);
}

void BattleAutoplayer::Think(Battlefield& battlefield, double realSeconds) {
    // Clearing a leftover selection uses up this decision; the battle is looked at afresh on a
    // later one.
    if (battlefield.selectTeam()) {
        Deselect(battlefield, realSeconds);
        return;
    }
    View view = Look(battlefield);
    // Has to come before the skill search and Decide, which both pass over missed areas.
    MarkMissed(view, realSeconds);
    LookForSkillTargets(view, battlefield);
    std::optional<Order> order = Decide(view);
    if (!order) return;
    _order = *order;
    std::string error;
    // When the command is rejected the step stays Idle, so a later decision tries again.
    if (!_script.Append(Entry(realSeconds, "select", order->slot), error)) {
        tw::LogError("Autoplay: {0}", error);
        return;
    }
    _step = Step::Selecting;
    _framesLeft = kStepFrames;
}

void BattleAutoplayer::MarkMissed(View& view, double realSeconds) const {
    // The end of the rest is exclusive: with an entry until 40, the area is marked at 39.9 and
    // free again at 40. Several entries for one name do no harm, as a single unexpired one is
    // enough.
    for (View::Area& area : view.areas)
        for (const auto& [name, until] : _missed)
            if (name == area.name && realSeconds < until) area.missed = true;
}

void BattleAutoplayer::Deselect(Battlefield& battlefield, double realSeconds) {
    ::Island* island = battlefield.Island();
    GameManager* gm = GameManager::Ins();
    tw::Camera* camera = gm && gm->CameraManager() ? gm->CameraManager()->MainCamera() : nullptr;
    // The step stays Idle, so the next decision finds the team still selected and tries again.
    if (!island || !camera) return;
    // Open sea between the island and the camera: in view, and neither an area nor a house.
    glm::vec3 center = island->cameraAdjust().center();
    glm::vec3 toCamera = camera->gameObject().transform().position() - center;
    toCamera.y = 0.f;
    // A camera straight above the centre leaves no horizontal direction, and a zero vector cannot
    // be normalized, so a fixed direction is used.
    if (glm::length(toCamera) < 0.001f) toCamera = glm::vec3(0.f, 0.f, -1.f);
    // Six units past the island's edge: with a radius of 20, the point lies 26 units from the
    // centre.
    glm::vec3 sea =
        center + glm::normalize(toCamera) * (island->cameraAdjust().islandRadius() + 6.f);
    sea.y = island->SeaLevel();
    std::string error;
    if (!_script.Append(Entry(realSeconds, "tap", {sea.x, sea.y, sea.z}), error))
        tw::LogError("Autoplay: {0}", error);
    // Waiting in this step keeps the next decision back until the tap has been played.
    _step = Step::Ordering;
}
