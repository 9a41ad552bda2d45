// The states every troop brain knows, and the gait a running troop shows.
#pragma once

#include "config/Identifiers.h"

#include <cstdint>

namespace Battle::TroopFSM {

// Numeric ids for brain states and gaits, each paired with a name table that the tw::EnumInfo
// specialisations use for lookups and validity checks. A new value needs a table entry and a
// larger count in both the base class and the array.
enum class EState : int32_t {
    Idle = 0,
    Run = 1,
    Attack = 2,
    Skill = 3,
    Item = 4,
    Passive = 5,
    Die = 6,
};

// The numbering differs from EState: Idle is 2 here but 0 there, so raw integers cannot be swapped
// between the two.
enum class MoveState : int32_t {
    Run = 0,
    Walk = 1,
    Idle = 2,
};

}  // namespace Battle::TroopFSM

template <>
struct tw::EnumInfo<Battle::TroopFSM::EState> : EnumTableInfo<Battle::TroopFSM::EState, 7> {
    using E = Battle::TroopFSM::EState;
    static constexpr std::array<EnumEntry<E>, 7> entries{{
        {E::Idle, "Idle"},
        {E::Run, "Run"},
        {E::Attack, "Attack"},
        {E::Skill, "Skill"},
        {E::Item, "Item"},
        {E::Passive, "Passive"},
        {E::Die, "Die"},
    }};
    static const char* Name(E v) { return NameIn(entries, v); }
    // Checks a raw integer against the table, so a value left out of it would not be recognised.
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "EState"; }
};

template <>
struct tw::EnumInfo<Battle::TroopFSM::MoveState> : EnumTableInfo<Battle::TroopFSM::MoveState, 3> {
    using E = Battle::TroopFSM::MoveState;
    static constexpr std::array<EnumEntry<E>, 3> entries{{
        {E::Run, "Run"},
        {E::Walk, "Walk"},
        {E::Idle, "Idle"},
    }};
    static const char* Name(E v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "MoveState"; }
};
