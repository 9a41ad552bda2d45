// One owned commander and its team: class, levels, equipped item and energy.
#pragma once

#include "config/Identifiers.h"

#include "engine/core/Archive.h"

#include <cstdint>

class TeamStat;

class ProgressTeam {
public:
    // 31 December 9999 23:59:59.9999999 in ticks: no refill pending.
    static constexpr int64_t kMaxTicks = 3155378975999999999LL;
    // Ticks are 100 ns.
    static constexpr int64_t kTicksPerHour = 36'000'000'000LL;

    ProgressTeam() = default;
    ProgressTeam(int id, CommanderID commanderID) : _id(id), _commanderID(commanderID) {}

    int ID() const { return _id; }
    CommanderID commanderID() const { return _commanderID; }
    DefenderID classID() const { return _classID; }
    ItemID itemID() const { return _itemID; }
    bool hasItem() const { return static_cast<int>(_itemID) != kEnumNone; }
    int classLevel() const { return _classLevel; }
    int itemLevel() const { return _itemLevel; }
    int skillLevel() const { return _skillLevel; }
    // Refills an exhausted team once its refill time has come (a change), then reads.
    int energy();
    // The stored value, without the refill check.
    int storedEnergy() const { return _energy; }
    int64_t energyRecoverTick() const { return _energyRecoverTick; }
    // The team's effective statistics, or null before team statistics know it.
    TeamStat* RuntimeStat() const;

    // The team's effective energy maximum (the shipped default when statistics are not set up).
    int EnergyMax() const;

    // Energy after a battle; signals nothing itself (the formation does).
    void OnBattleEnd(bool commanderSurvive);
    void RecoverEnergy();
    void SetClass(DefenderID defenderID);
    void SetEquip(ItemID itemID);
    void IncreaseClassLevel();
    void IncreaseSkillLevel();
    void IncreaseItemLevel();

    void Serialize(tw::Archive& ar);

private:
    friend class ProgressValidator;

    int _id = 0;
    CommanderID _commanderID = CommanderID::CommanderBasic0;
    DefenderID _classID = DefenderID::Militia;
    ItemID _itemID = static_cast<ItemID>(kEnumNone);
    int _classLevel = 0;
    int _itemLevel = 0;
    int _skillLevel = 0;
    int _energy = 3;  // Constant::Progress::maxEnergy
    int64_t _energyRecoverTick = kMaxTicks;
};
