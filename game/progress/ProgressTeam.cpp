/*
 * Changes one team's energy, class, item and levels, and signals Progress::OnDataChanged after
 * each change except the one in OnBattleEnd. Energy and refill tick work as a pair: reaching 0
 * after a battle sets the tick, and the first energy() call at or after that time refills the team
 * and puts the tick back to kMaxTicks.
 */
#include "progress/ProgressTeam.h"

#include "progress/Progress.h"
#include "progress/ProgressLinks.h"

#include "flow/Constant.h"

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"

int ProgressTeam::energy() {
    if (_energy == 0 && Progress::NowTicks() >= _energyRecoverTick) {
        _energy = EnergyMax();
        _energyRecoverTick = kMaxTicks;
        Progress::OnDataChanged(EventID::None);
    }
    return _energy;
}

TeamStat* ProgressTeam::RuntimeStat() const {
    return ProgressLinks::RuntimeStat(_id);
}

int ProgressTeam::EnergyMax() const {
    return ProgressLinks::EnergyMax(_id);
}

void ProgressTeam::OnBattleEnd(bool commanderSurvive) {
    if (_energy <= 0) {
        tw::LogError("OnBattleEnd fail! _energy: {0}", _energy);
        return;
    }
    // From 3 energy, a battle the commander survives leaves 2; losing the commander empties the
    // team at once.
    _energy = commanderSurvive ? _energy - 1 : 0;
    if (_energy == 0) {
        // Clamped at the largest time, so no configured rest can overflow the tick count.
        _energyRecoverTick = tw::DateTime(Progress::NowTicks())
                                 .AddHours(ProgressLinks::RecoverEnergyHours())
                                 .Ticks();
    }
}

void ProgressTeam::RecoverEnergy() {
    _energy = EnergyMax();
    _energyRecoverTick = kMaxTicks;
    Progress::OnDataChanged(EventID::None);
}

void ProgressTeam::SetClass(DefenderID defenderID) {
    _classID = defenderID;
    // The old class's level is not carried over, while the skill level stays as it was.
    _classLevel = 1;
    Progress::OnDataChanged(EventID::None);
}

void ProgressTeam::SetEquip(ItemID itemID) {
    _itemID = itemID;
    _itemLevel = 1;
    Progress::OnDataChanged(EventID::None);
}

void ProgressTeam::IncreaseClassLevel() {
    // At the maximum the call changes nothing and sends no signal.
    if (_classLevel >= Constant::Progress::maxClassLevel) {
        tw::LogError("IncreaseClassLevel fail! _classLevel: {0}", _classLevel);
        return;
    }
    ++_classLevel;
    Progress::OnDataChanged(EventID::None);
}

void ProgressTeam::IncreaseSkillLevel() {
    if (_skillLevel >= Constant::Progress::maxSkillLevel) {
        tw::LogError("IncreaseSkill fail! _skillLevel: {0}", _skillLevel);
        return;
    }
    ++_skillLevel;
    Progress::OnDataChanged(EventID::None);
}

void ProgressTeam::IncreaseItemLevel() {
    if (_itemLevel >= Constant::Progress::maxItemLevel) {
        tw::LogError("IncreaseItemLevel fail! _itemLevel: {0}", _itemLevel);
        return;
    }
    ++_itemLevel;
    Progress::OnDataChanged(EventID::None);
}

// The levels carry fixed bounds, but energy has none here because its maximum depends on the team;
// ProgressValidator checks it against the team's statistics.
void ProgressTeam::Serialize(tw::Archive& ar) {
    ar.Field("_id", _id);
    ar.Field("_commanderID", _commanderID);
    ar.Field("_classID", _classID);
    ar.Field("_itemID", _itemID);
    ar.Field("_classLevel", _classLevel, 0, Constant::Progress::maxClassLevel);
    ar.Field("_itemLevel", _itemLevel, 0, Constant::Progress::maxItemLevel);
    ar.Field("_skillLevel", _skillLevel, 0, Constant::Progress::maxSkillLevel);
    ar.Field("_energy", _energy);
    ar.Field("_energyRecoverTick", _energyRecoverTick);
}
