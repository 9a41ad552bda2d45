// Which troop kind a troop statistics file describes: the side plus the defender class,
// commander or attacker kind. Fields that do not apply stay at kEnumNone.
#pragma once

#include "config/Identifiers.h"

#include "engine/core/Archive.h"

class Classify {
public:
    Classify() = default;
    Classify(SideID side, DefenderID defender, CommanderID commander, AttackerID attacker)
        : _sideID(side), _defenderID(defender), _commanderID(commander), _attackerID(attacker) {}

    SideID sideID() const { return _sideID; }
    DefenderID defenderID() const { return _defenderID; }
    CommanderID commanderID() const { return _commanderID; }
    AttackerID attackerID() const { return _attackerID; }

    bool IsArcher() const {
        return _defenderID == DefenderID::Archer || _attackerID == AttackerID::Archer ||
               _attackerID == AttackerID::BruteArcher;
    }
    bool IsCommander() const { return _defenderID == DefenderID::Commander; }

    // The number that names the troop kind in per-kind tables: the attacker kind on the
    // attack side, else the commander for a commander troop, else the defender class.
    int KindValue() const {
        if (_sideID == SideID::Attack) return static_cast<int>(_attackerID);
        if (IsCommander()) return static_cast<int>(_commanderID);
        return static_cast<int>(_defenderID);
    }

    void Serialize(tw::Archive& ar) {
        ar.Field("_sideID", _sideID);
        ar.Field("_defenderID", _defenderID);
        ar.Field("_commanderID", _commanderID);
        ar.Field("_attackerID", _attackerID);
    }

private:
    SideID _sideID = EnumNone<SideID>();
    DefenderID _defenderID = EnumNone<DefenderID>();
    CommanderID _commanderID = EnumNone<CommanderID>();
    AttackerID _attackerID = EnumNone<AttackerID>();
};
