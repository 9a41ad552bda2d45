/*
 * Finds the spawn template for a commander, attacker or defender. List lookups go through Entry,
 * which turns a bad index into an exception naming the troop. The returned references point into
 * the configuration itself, so they last no longer than it does.
 */
#include "config/TroopsConfig.h"

#include <stdexcept>

namespace {
const tw::AssetRef& Entry(const std::vector<tw::AssetRef>& list, int index,
                          const std::string& what) {
    // Level 0 arrives as -1 and is caught by the first test; level 3 with two entries arrives as 2
    // and is caught by the second.
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw std::out_of_range(
            fmt::format("No troop template for {0} (entry {1} of {2})", what, index, list.size()));
    return list[index];
}
}  // namespace

const tw::AssetRef& TroopsAssetConfig::GetCommanderAR(CommanderID id) const {
    return Entry(_commandersAR, EnumPosition(id), tw::EnumName(id));
}

const tw::AssetRef& TroopsAssetConfig::GetAttackerAR(AttackerID id) const {
    return Entry(_attackersAR, EnumPosition(id), tw::EnumName(id));
}

const std::vector<tw::AssetRef>& TroopsAssetConfig::ClassList(DefenderID classID) const {
    switch (classID) {
        case DefenderID::Infantry:
            return _infantrysAR;
        case DefenderID::Archer:
            return _archersAR;
        case DefenderID::Pike:
            return _pikesAR;
        default:
            throw std::logic_error(fmt::format("Not implement for {0}", classID));
    }
}

const tw::AssetRef& TroopsAssetConfig::GetDefenderAR(DefenderID classID, int level) const {
    // Tested first because ClassList throws for Militia.
    if (classID == DefenderID::Militia) return _militiaAR;
    return Entry(ClassList(classID), level - 1, fmt::format("{0} level {1}", classID, level));
}
