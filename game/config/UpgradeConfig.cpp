/*
 * Turns an upgrade effect into the amount to add to a value, and picks the list of levels for a
 * class or an item. The CalculateAddAmount overloads return the increment, not the new total, so
 * the caller does the adding.
 */
#include "config/UpgradeConfig.h"

#include <cmath>

float CalculateAddAmount(float base, const UgradeUnitAffect& affect) {
    // For a base of 10, AddPercent with 0.25 gives 2.5; any other type gives 0.25 whatever the
    // base.
    return affect.AddType() == AddType::AddPercent ? base * affect.Amount() : affect.Amount();
}

int CalculateAddAmount(int base, const UgradeUnitAffect& affect) {
    float increment = affect.AddType() == AddType::AddPercent
                          ? static_cast<float>(base) * affect.Amount()
                          : affect.Amount();
    // Drops the fraction towards zero, for flat amounts too: a base of 9 with AddPercent 0.25
    // gives 2.25, so 2, and with -0.25 gives -2.
    return static_cast<int>(std::trunc(increment));
}

glm::vec2 CalculateAddAmount(glm::vec2 base, const UgradeUnitAffect& affect) {
    return {CalculateAddAmount(base.x, affect), CalculateAddAmount(base.y, affect)};
}

const LevelList& ClassLevelsConfig::operator[](DefenderID classID) const {
    // Levels only selects a member and writes nothing, so the cast lets both forms share one
    // switch.
    return const_cast<ClassLevelsConfig*>(this)->Levels(classID);
}

LevelList& ClassLevelsConfig::Levels(DefenderID classID) {
    switch (classID) {
        case DefenderID::Infantry:
            return _infantryLevels;
        case DefenderID::Archer:
            return _archerLevels;
        case DefenderID::Pike:
            return _pikeLevels;
        default:
            throw std::logic_error(fmt::format("Not implement for {0}", classID));
    }
}

const LevelList& ItemUpgradeConfig::GetItem(ItemID id) const {
    return const_cast<ItemUpgradeConfig*>(this)->Levels(id);
}

LevelList& ItemUpgradeConfig::Levels(ItemID id) {
    switch (id) {
        case ItemID::RingofCommand:
            return _ringofCommand;
        case ItemID::Warhammer:
            return _warhammer;
        case ItemID::WarHorn:
            return _warHorn;
        case ItemID::Bomb:
            return _bomb;
        case ItemID::PhilosophersStone:
            return _philosophersStone;
        case ItemID::Mines:
            return _mines;
        case ItemID::HolyGrail:
            return _holyGrail;
        case ItemID::Jabena:
            return _jabena;
        case ItemID::LuckyGem:
            return _luckyGem;
    }
    // With no default case, a compiler that checks enum switches can report an ItemID left out
    // above; a value without a case ends here.
    throw std::logic_error(fmt::format("Not implement for {0}", id));
}
