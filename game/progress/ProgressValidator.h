// Checks a progress tree read from a save against what the game needs, before anything
// else uses it, and repairs it in place where that loses nothing the player owns.
//
// A save can hold values this build cannot use: a hand edit, a field that could not be
// read and kept its default, or a file written by another version whose configuration
// names a commander, class or item this one lacks. Left alone, such a value reaches a
// dictionary lookup or a table index at start-up and throws inside a task, and the game
// never leaves the splash. Every repair is logged as a warning with the file and the
// field path.
#pragma once

#include "config/Identifiers.h"
#include "util/SerializableDictionary.h"

#include <optional>
#include <string>
#include <vector>

class Formation;
class GameConfig;
class ProgressData;
class ProgressTeam;

class ProgressValidator {
public:
    enum class Outcome {
        Valid,     // nothing needed repairing; the tree is untouched
        Repaired,  // repaired in place, every repair logged
        Unusable,  // no team the game can use: to be treated like an unreadable file
    };

    // config: what commanders, classes, items and energy maxima are checked against; with
    // none (or without those tables) only what the identifiers allow is checked.
    // source: the file name the warnings start with ("data.sav").
    // An Unusable tree is left as it was read.
    static Outcome Repair(ProgressData& data, const GameConfig* config, const std::string& source);

private:
    // Why the game cannot use a team: the field and what is wrong with it.
    struct Fault {
        std::string field;
        std::string message;
        bool any() const { return !message.empty(); }
    };

    ProgressValidator(const GameConfig* config, const std::string& source)
        : _config(config), _source(source) {}

    bool RepairFormation(ProgressData& data);
    void RepairTeamIds(std::vector<ProgressTeam>& teams, const std::vector<size_t>& indexInFile);
    void RepairTeam(ProgressTeam& team, const std::string& path);
    void RepairEnergy(ProgressTeam& team, const std::string& path);
    void RepairRecentPlay(Formation& formation);
    void RepairInventory(ProgressData& data);
    void RepairMap(ProgressData& data);
    template <typename E>
    void RepairCounts(Orvel::Util::SerializableDictionary<E, int>& table, const std::string& path);
    void RepairCount(int& value, const std::string& path);
    void RepairLevel(int& level, int min, int max, const std::string& path);

    Fault TeamFault(const ProgressTeam& team) const;
    bool IsKnownItem(ItemID itemID) const;
    // The team's effective maximum energy, or nothing when the configuration cannot say.
    std::optional<int> EnergyMax(const ProgressTeam& team, const std::string& path) const;

    void Warn(const std::string& path, const std::string& what);

    const GameConfig* _config;
    const std::string& _source;
    int _repairs = 0;
};
