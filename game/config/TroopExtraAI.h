// How a troop looks for enemies, stored inside its statistics.
#pragma once

#include "config/Classify.h"

#include "engine/core/Archive.h"

#include <glm/glm.hpp>

// Groups the settings for how a troop scans, backs away and stops, split into general values and
// separate Defender and Attacker blocks. It holds data only: there are no setters, so a value is
// either the default below or what Serialize read. The outer Serialize hands the two nested blocks
// to the archive under their own keys, and each block lists its own fields.
enum class ScanType : int32_t { Melee = 0, MeleeCombative = 1, Range = 2 };

// The count 3 appears here and in the array type. A new ScanType value needs its own entry and
// both counts raised, because Name and IsValid work from the entries.
template <>
struct tw::EnumInfo<ScanType> : EnumTableInfo<ScanType, 3> {
    static constexpr std::array<EnumEntry<ScanType>, 3> entries{{
        {ScanType::Melee, "Melee"},
        {ScanType::MeleeCombative, "MeleeCombative"},
        {ScanType::Range, "Range"},
    }};
    static const char* Name(ScanType v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "ScanType"; }
};

class TroopExtraAI {
public:
    class Defender {
    public:
        bool runToTargetWhenInLine() const { return _runToTargetWhenInLine; }
        float stopWhenGatheringRate() const { return _stopWhenGatheringRate; }
        float stopWhenGatheringMinTime() const { return _stopWhenGatheringMinTime; }
        void Serialize(tw::Archive& ar) {
            ar.Field("_runToTargetWhenInLine", _runToTargetWhenInLine);
            // A fraction from 0 to 1, while the minimum time below is in seconds, up to ten
            // minutes.
            ar.Field("_stopWhenGatheringRate", _stopWhenGatheringRate, 0.f, 1.f);
            ar.Field("_stopWhenGatheringMinTime", _stopWhenGatheringMinTime, 0.f, 600.f);
        }

    private:
        bool _runToTargetWhenInLine = false;
        float _stopWhenGatheringRate = 0.5f;
        float _stopWhenGatheringMinTime = 2;  // seconds
    };

    class Attacker {
    public:
        float stopWhenEnemyBlockRate() const { return _stopWhenEnemyBlockRate; }
        glm::vec2 stopWhenEnemyBlockDistance() const { return _stopWhenEnemyBlockDistance; }
        float stopWhenEnemyBlockRedecide() const { return _stopWhenEnemyBlockRedecide; }
        void Serialize(tw::Archive& ar) {
            ar.Field("_stopWhenEnemyBlockRate", _stopWhenEnemyBlockRate, 0.f, 1.f);
            // A pair, passed without the range that its scalar neighbours carry; the default is 5
            // and 8.
            ar.Field("_stopWhenEnemyBlockDistance", _stopWhenEnemyBlockDistance);
            ar.Field("_stopWhenEnemyBlockRedecide", _stopWhenEnemyBlockRedecide, 0.f, 600.f);
        }

    private:
        float _stopWhenEnemyBlockRate = 0.5f;
        glm::vec2 _stopWhenEnemyBlockDistance{5, 8};
        float _stopWhenEnemyBlockRedecide = 2;  // seconds
    };

    const Classify& classify() const { return _classify; }
    ScanType scanType() const { return _scanType; }
    bool backwardDuringAttackDelay() const { return _backwardDuringAttackDelay; }
    float backwardSpeed() const { return _backwardSpeed; }
    float backwardHunterRange() const { return _backwardHunterRange; }
    const Defender& defender() const { return _defender; }
    const Attacker& attacker() const { return _attacker; }

    void Serialize(tw::Archive& ar) {
        ar.Field("_classify", _classify);
        ar.Field("_scanType", _scanType);
        ar.Field("_backwardDuringAttackDelay", _backwardDuringAttackDelay);
        ar.Field("_backwardSpeed", _backwardSpeed, 0.f, 100.f);
        ar.Field("_backwardHunterRange", _backwardHunterRange, 0.f, 100.f);
        ar.Field("_defender", _defender);
        ar.Field("_attacker", _attacker);
    }

private:
    Classify _classify;
    ScanType _scanType = ScanType::Melee;
    // Turning this on alone leaves the speed at 5 and the hunter range at 7 unless the data sets
    // them too.
    bool _backwardDuringAttackDelay = false;
    float _backwardSpeed = 5;
    float _backwardHunterRange = 7;
    Defender _defender;
    Attacker _attacker;
};
