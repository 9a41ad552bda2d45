/*
 * Checks a loaded progress tree and corrects it in place, counting each correction so that Repair
 * can tell a Valid tree from a Repaired one. The formation comes first because it decides whether
 * the tree is usable at all. Within it, unusable teams are dropped, ids made unique, each
 * remaining team's values brought into range, and the recent-play list matched to the teams that
 * are left. The inventory follows, since a dropped team's item is appended to it. Checks that need
 * configuration tables fall away where those are absent.
 */
#include "progress/ProgressValidator.h"

#include "progress/ProgressData.h"
#include "progress/ProgressLinks.h"

#include "config/GameConfig.h"
#include "config/ItemsConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TroopsConfig.h"
#include "flow/Constant.h"

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

// Commander marks a team's leader; it is not a class the members can have.
bool IsMemberClass(DefenderID id) {
    return id == DefenderID::Militia || id == DefenderID::Infantry || id == DefenderID::Archer ||
           id == DefenderID::Pike;
}

// Room for a team of every commander after the largest id, so new ids never overflow.
constexpr int kLargestTeamID =
    std::numeric_limits<int>::max() - static_cast<int>(tw::EnumInfo<CommanderID>::entries.size());

// The index is the team's position in the file as read, so a warning still points at the right
// entry after earlier teams were dropped.
std::string TeamPath(size_t index) {
    return fmt::format("_formation._teams[{}]", index);
}

}  // namespace

ProgressValidator::Outcome ProgressValidator::Repair(ProgressData& data, const GameConfig* config,
                                                     const std::string& source) {
    ProgressValidator validator(config, source);
    if (!validator.RepairFormation(data)) return Outcome::Unusable;
    validator.RepairInventory(data);
    validator.RepairMap(data);
    return validator._repairs == 0 ? Outcome::Valid : Outcome::Repaired;
}

// Repair derives its outcome from this count, so a repair that changes the tree without calling
// Warn would be reported as Valid.
void ProgressValidator::Warn(const std::string& path, const std::string& what) {
    tw::LogWarning("{0}: {1}: {2}", _source, path, what);
    ++_repairs;
}

// Finds the first reason a team cannot be used, commander before class; an empty Fault means it is
// usable. Levels, item and energy are left out because RepairTeam can correct them without
// dropping the team.
ProgressValidator::Fault ProgressValidator::TeamFault(const ProgressTeam& team) const {
    const TroopsConfig* troops = _config ? _config->Troops() : nullptr;
    // A troop that is listed but has no stat counts as unknown too.
    auto hasStat = [](const TroopConfig* troop) { return troop && troop->stat(); };
    if (EnumPosition(team._commanderID) < 0 ||
        (troops && !hasStat(troops->TryGetTroop(team._commanderID))))
        return {"_commanderID", fmt::format("{0} is not a known commander", team._commanderID)};
    if (!IsMemberClass(team._classID) || (troops && !hasStat(troops->TryGetTroop(team._classID))))
        return {"_classID", fmt::format("{0} is not a known class", team._classID)};
    return {};
}

// An id outside the enum fails without asking the configuration; one inside it passes when there
// is no item table to check against.
bool ProgressValidator::IsKnownItem(ItemID itemID) const {
    if (EnumPosition(itemID) < 0) return false;
    const ItemsConfig* items = _config ? _config->Items() : nullptr;
    return !items || items->Item(itemID) != nullptr;
}

// Works in two passes: the first only collects faults, the second drops teams and moves their
// items. Returns false, with the tree unchanged, when no team is usable, which includes an empty
// team list.
bool ProgressValidator::RepairFormation(ProgressData& data) {
    Formation& formation = data.formation();
    std::vector<ProgressTeam>& teams = formation._teams;

    // Every fault first, changing nothing: a tree without a usable team is set aside as read.
    std::vector<Fault> faults(teams.size());
    std::map<CommanderID, size_t> leaderOf;  // commander -> the first usable team it leads
    bool anyUsable = false;
    for (size_t i = 0; i < teams.size(); ++i) {
        faults[i] = TeamFault(teams[i]);
        if (!faults[i].any()) {
            // One commander leads one team. The first usable team keeps the commander and later
            // ones are marked as faulty, so a duplicate can never be what makes the whole tree
            // unusable. Teams that already have a fault are not entered and do not block a later
            // good one.
            auto [first, inserted] = leaderOf.emplace(teams[i]._commanderID, i);
            if (!inserted)
                faults[i] = {"_commanderID",
                             fmt::format("{0} already leads {1}", teams[i]._commanderID,
                                         TeamPath(first->second))};
        }
        anyUsable = anyUsable || !faults[i].any();
    }
    // These warnings bypass Warn because nothing is repaired, and Repair returns Unusable without
    // looking at the count.
    if (!anyUsable) {
        for (size_t i = 0; i < teams.size(); ++i)
            tw::LogWarning("{0}: {1}.{2}: {3}; team unusable", _source, TeamPath(i),
                           faults[i].field, faults[i].message);
        return false;
    }

    std::vector<ProgressTeam> kept;
    // Runs parallel to kept: entry k is the file position of kept team k. If team 0 of three is
    // dropped, it holds 1 and 2.
    std::vector<size_t> indexInFile;
    for (size_t i = 0; i < teams.size(); ++i) {
        if (!faults[i].any()) {
            kept.push_back(teams[i]);
            indexInFile.push_back(i);
            continue;
        }
        Warn(TeamPath(i) + "." + faults[i].field, faults[i].message + "; team dropped");
        // The item was the player's whatever became of the team.
        if (teams[i].hasItem() && IsKnownItem(teams[i]._itemID)) {
            // RepairInventory runs later and checks the list again, so only a known item is worth
            // adding here.
            data.inventory()._items.push_back(teams[i]._itemID);
            Warn(TeamPath(i) + "._itemID",
                 fmt::format("{0} put back into _inventory._items", teams[i]._itemID));
        }
    }
    teams = std::move(kept);

    // The order matters: ids must be final before RepairRecentPlay looks teams up by them.
    RepairTeamIds(teams, indexInFile);
    for (size_t k = 0; k < teams.size(); ++k) RepairTeam(teams[k], TeamPath(indexInFile[k]));
    RepairRecentPlay(formation);
    return true;
}

// Gives a new id to each team whose id is out of range or already taken; the first holder in file
// order keeps its id. With ids 4, 4 and -1, next starts at 5, so the teams end up with 4, 5 and 6.
void ProgressValidator::RepairTeamIds(std::vector<ProgressTeam>& teams,
                                      const std::vector<size_t>& indexInFile) {
    // New ids continue after the largest good one, as CreateNewTeam would.
    int next = 0;
    // Scanning all teams before assigning puts next above every good id, so a new id cannot clash
    // with one that a later team already has.
    for (const ProgressTeam& team : teams)
        if (team._id >= 0 && team._id <= kLargestTeamID) next = std::max(next, team._id + 1);

    std::map<int, size_t> ownerOf;  // id -> index in the file of the team that keeps it
    for (size_t k = 0; k < teams.size(); ++k) {
        int& id = teams[k]._id;
        const std::string path = TeamPath(indexInFile[k]) + "._id";
        if (id < 0 || id > kLargestTeamID) {
            // The warning is written before the assignment because id refers to the team's own
            // field and would otherwise show the new value.
            Warn(path, fmt::format("{0} is not a team id; given {1}", id, next));
            id = next++;
        } else if (auto owner = ownerOf.find(id); owner != ownerOf.end()) {
            Warn(path, fmt::format("{0} is already the id of {1}; given {2}", id,
                                   TeamPath(owner->second), next));
            id = next++;
        }
        // Replaced ids are recorded as well; for a duplicate, the entry is made under its new id.
        ownerOf.emplace(id, indexInFile[k]);
    }
}

// Brings a level to the nearest bound and warns only if that changes it. With bounds starting at
// 1, a level of 0 becomes 1. Callers must pass min no greater than max, as std::clamp requires.
void ProgressValidator::RepairLevel(int& level, int min, int max, const std::string& path) {
    const int clamped = std::clamp(level, min, max);
    if (clamped == level) return;
    Warn(path, fmt::format("{0} is outside {1}..{2}; set to {3}", level, min, max, clamped));
    level = clamped;
}

// Expects a team that passed TeamFault, so the class that picks the lower bound is a known one.
void ProgressValidator::RepairTeam(ProgressTeam& team, const std::string& path) {
    // Only militia has a level 0: the other classes' troop templates start at level 1.
    const int classMin = team._classID == DefenderID::Militia ? 0 : 1;
    RepairLevel(team._classLevel, classMin, Constant::Progress::maxClassLevel,
                path + "._classLevel");
    RepairLevel(team._skillLevel, 0, Constant::Progress::maxSkillLevel, path + "._skillLevel");
    if (team.hasItem() && !IsKnownItem(team._itemID)) {
        Warn(path + "._itemID", fmt::format("{0} is not a known item; item dropped", team._itemID));
        team._itemID = EnumNone<ItemID>();
        // The level belonged to the dropped item, so it goes with it.
        team._itemLevel = 0;
    }
    RepairLevel(team._itemLevel, 0, Constant::Progress::maxItemLevel, path + "._itemLevel");
    // Comes last because the energy maximum is worked out from the item and levels corrected
    // above.
    RepairEnergy(team, path);
}

// Nothing is returned when the tables are missing or the statistics cannot be built; RepairEnergy
// then skips its upper check rather than guess a limit.
std::optional<int> ProgressValidator::EnergyMax(const ProgressTeam& team,
                                                const std::string& path) const {
    if (!_config || !_config->Troops() || !_config->TeamConfigShared()) return std::nullopt;
    // The maximum depends on the commander, the item and the levels: the team's own
    // statistics say it, built here on their own since the registry does not exist yet.
    try {
        TeamStat stat(team);
        stat.OnProgressDataChanged(*_config, team);
        if (stat.Team()) return stat.Team()->EnergyMax();
    } catch (const std::exception& e) {
        // A configuration fault rather than a save fault: reported, the energy left alone.
        tw::LogError("{0}: {1}: the team's statistics cannot be built: {2}", _source, path,
                     e.what());
    }
    return std::nullopt;
}

// Brings energy into range, then makes sure an empty team has a refill time. A team read with -2
// energy and no refill pending gets both repairs: energy 0, then a refill tick counted from now.
void ProgressValidator::RepairEnergy(ProgressTeam& team, const std::string& path) {
    const std::string energyPath = path + "._energy";
    if (team._energy < 0) {
        Warn(energyPath, fmt::format("{0} is below 0; set to 0", team._energy));
        team._energy = 0;
    } else if (std::optional<int> max = EnergyMax(team, path); max && team._energy > *max) {
        Warn(energyPath,
             fmt::format("{0} is above the team's maximum {1}; set to {1}", team._energy, *max));
        team._energy = *max;
    }
    // Without a refill time an exhausted team could only fight again for gems.
    if (team._energy == 0 && team._energyRecoverTick >= ProgressTeam::kMaxTicks) {
        team._energyRecoverTick = tw::DateTime(ProgressLinks::NowTicks())
                                      .AddHours(ProgressLinks::RecoverEnergyHours())
                                      .Ticks();
        Warn(path + "._energyRecoverTick",
             fmt::format("an exhausted team had no refill time; it refills at {0}",
                         tw::DateTime(team._energyRecoverTick).ToString()));
    }
}

// Rebuilds the list so that it names each existing team exactly once, keeping the order of the
// entries that stay. With teams 2 and 5 and a list of 2, 2, 8, the second 2 and the 8 are dropped
// and 5 is put in front, giving 5, 2.
void ProgressValidator::RepairRecentPlay(Formation& formation) {
    std::vector<int> kept;
    std::set<int> listed;
    const std::vector<int>& recent = formation._recentPlayTeams;
    for (size_t i = 0; i < recent.size(); ++i) {
        const std::string path = fmt::format("_formation._recentPlayTeams[{}]", i);
        if (!formation.GetTeam(recent[i]))
            Warn(path, fmt::format("{0} is not the id of a team; entry dropped", recent[i]));
        else if (!listed.insert(recent[i]).second)
            Warn(path, fmt::format("{0} is listed twice; entry dropped", recent[i]));
        else
            kept.push_back(recent[i]);
    }
    // A team missing from the list counts as never played: like a new team, at the front.
    for (const ProgressTeam& team : formation._teams) {
        // A team that was given a new id normally lands here, because the old list cannot have
        // known that id for it.
        if (listed.count(team._id)) continue;
        Warn("_formation._recentPlayTeams",
             fmt::format("team {0} was missing; added at the front", team._id));
        // Each insertion goes to the very front, so several missing teams end up in reverse
        // formation order.
        kept.insert(kept.begin(), team._id);
    }
    formation._recentPlayTeams = std::move(kept);
}

void ProgressValidator::RepairCount(int& value, const std::string& path) {
    if (value >= 0) return;
    Warn(path, fmt::format("{0} is below 0; set to 0", value));
    value = 0;
}

// Leaves the table with one entry for each listed enum value and no negative count. Foreign keys
// go first, missing ones are then added with 0, and the counts are checked last, over the final
// set of keys.
template <typename E>
void ProgressValidator::RepairCounts(Orvel::Util::SerializableDictionary<E, int>& table,
                                     const std::string& path) {
    // -1 passes as "none" when a key is read, but no table is keyed by none.
    for (E key : table.Keys()) {
        if (EnumPosition(key) >= 0) continue;
        Warn(path + ".m_keys", fmt::format("{0} is not a {1}; entry dropped", static_cast<int>(key),
                                           tw::EnumInfo<E>::TypeName()));
        table.Remove(key);
    }
    for (const auto& e : tw::EnumInfo<E>::entries) {
        if (table.ContainsKey(e.value)) continue;
        Warn(path, fmt::format("no entry for {0}; added with 0", e.name));
        table.Set(e.value, 0);
    }
    // The entries are bound by reference, so RepairCount corrects the stored value itself.
    for (auto& [key, value] : table) RepairCount(value, fmt::format("{0}[{1}]", path, key));
}

void ProgressValidator::RepairInventory(ProgressData& data) {
    Inventory& wallet = data.inventory();
    RepairCounts(wallet._currency, "_inventory._currency");
    RepairCounts(wallet._chests, "_inventory._chests");
    RepairCounts(wallet._chestsOpened, "_inventory._chestsOpened");

    // Duplicates stay, unlike in the attacker list: the same item can be owned more than once.
    std::vector<ItemID> kept;
    for (size_t i = 0; i < wallet._items.size(); ++i) {
        if (IsKnownItem(wallet._items[i]))
            kept.push_back(wallet._items[i]);
        else
            Warn(fmt::format("_inventory._items[{}]", i),
                 fmt::format("{0} is not a known item; entry dropped", wallet._items[i]));
    }
    wallet._items = std::move(kept);
}

// Adds missing campaigns, raises negative win and loss counts to 0, and reduces the met attackers
// to known kinds listed once. Campaigns beyond maxCampaign are kept and their islands checked too.
void ProgressValidator::RepairMap(ProgressData& data) {
    MapProgress& map = data.map();
    while (map._campaigns.size() < static_cast<size_t>(Constant::maxCampaign)) {
        // The size before the append is the index the new campaign will get, so the warning has to
        // come first.
        Warn(fmt::format("_map._campaigns[{}]", map._campaigns.size()),
             "missing; added with no island played");
        map._campaigns.emplace_back();
    }
    for (size_t c = 0; c < map._campaigns.size(); ++c) {
        auto& islands = map._campaigns[c]._islands;
        for (size_t i = 0; i < islands.size(); ++i) {
            const std::string path = fmt::format("_map._campaigns[{}]._islands[{}]", c, i);
            RepairCount(islands[i]._winCount, path + "._winCount");
            RepairCount(islands[i]._loseCount, path + "._loseCount");
        }
    }

    std::vector<AttackerID> kept;
    // A reference to the stored list, which must stay untouched until the loop ends so that the
    // indexes in the warnings match the file.
    const auto& met = map._encounterAttackers;
    for (size_t i = 0; i < met.size(); ++i) {
        const std::string path = fmt::format("_map._encounterAttackers[{}]", i);
        if (EnumPosition(met[i]) < 0)
            Warn(path, fmt::format("{0} is not an attacker; entry dropped", met[i]));
        else if (std::find(kept.begin(), kept.end(), met[i]) != kept.end())
            Warn(path, fmt::format("{0} is listed twice; entry dropped", met[i]));
        else
            kept.push_back(met[i]);
    }
    map._encounterAttackers = std::move(kept);
}
