// What troop behaviour asks the animator for (AnimGroup) and the concrete animations a
// group stands for (AnimType). Their numbers are stored in animation configuration files
// and every AnimType name is the name of an animator state, so neither may change.
#pragma once

#include "config/Identifiers.h"

#include <cstdint>

// Groups lie 1000 apart, which leaves numbers in between for variants. AnimHashHolder::Setup casts
// a group without its own case straight to AnimType, so a new group needs either an AnimType of
// the same number or a case there.
enum class AnimGroup : int32_t {
    Idle = 0,
    Run = 1000,
    Attack = 2000,
    Skill = 3000,
    PushBack = 4000,
    Stun = 5000,
    Fly = 6000,
    GetUp = 7000,
    DieStand = 8000,
    DieLie = 9000,
    ReadyFight = 10000,
    Throw = 11000,
    Walk = 12000,
    ItemWarhammer = 13000,
    ItemBomb = 14000,
    ItemMines = 15000,
    Backward = 16000,
};

// The first variant of a group takes the group's number and the second adds 100: Attack is 2000,
// so Attack_1 is 2000 and Attack_2 is 2100. A further variant must also be listed under its group
// in AnimHashHolder::Setup; otherwise it gets a hash but GetAnimHash does not draw it.
enum class AnimType : int32_t {
    Idle = 0,
    Run = 1000,
    Attack_1 = 2000,
    Attack_2 = 2100,
    Skill_1 = 3000,
    Skill_2 = 3100,
    PushBack = 4000,
    Stun = 5000,
    Fly = 6000,
    GetUp = 7000,
    DieStand = 8000,
    DieLie = 9000,
    ReadyFight = 10000,
    Throw = 11000,
    Walk = 12000,
    ItemWarhammer = 13000,
    ItemBomb = 14000,
    ItemMines = 15000,
    Backward = 16000,
};

namespace tw {

template <>
struct EnumInfo<::AnimGroup> : EnumTableInfo<::AnimGroup, 17> {
    // The size must equal the number of groups: one entry too many does not compile, while one too
    // few leaves a value-initialised slot at the end.
    static constexpr std::array<EnumEntry<::AnimGroup>, 17> entries{{
        {::AnimGroup::Idle, "Idle"},
        {::AnimGroup::Run, "Run"},
        {::AnimGroup::Attack, "Attack"},
        {::AnimGroup::Skill, "Skill"},
        {::AnimGroup::PushBack, "PushBack"},
        {::AnimGroup::Stun, "Stun"},
        {::AnimGroup::Fly, "Fly"},
        {::AnimGroup::GetUp, "GetUp"},
        {::AnimGroup::DieStand, "DieStand"},
        {::AnimGroup::DieLie, "DieLie"},
        {::AnimGroup::ReadyFight, "ReadyFight"},
        {::AnimGroup::Throw, "Throw"},
        {::AnimGroup::Walk, "Walk"},
        {::AnimGroup::ItemWarhammer, "ItemWarhammer"},
        {::AnimGroup::ItemBomb, "ItemBomb"},
        {::AnimGroup::ItemMines, "ItemMines"},
        {::AnimGroup::Backward, "Backward"},
    }};
    static const char* Name(::AnimGroup v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "AnimGroup"; }
};

template <>
struct EnumInfo<::AnimType> : EnumTableInfo<::AnimType, 19> {
    // AnimHashHolder hashes these names to find animator states, so the text matters as much as
    // the number. There are 19 entries against 17 groups because Attack and Skill have two types
    // each.
    static constexpr std::array<EnumEntry<::AnimType>, 19> entries{{
        {::AnimType::Idle, "Idle"},
        {::AnimType::Run, "Run"},
        {::AnimType::Attack_1, "Attack_1"},
        {::AnimType::Attack_2, "Attack_2"},
        {::AnimType::Skill_1, "Skill_1"},
        {::AnimType::Skill_2, "Skill_2"},
        {::AnimType::PushBack, "PushBack"},
        {::AnimType::Stun, "Stun"},
        {::AnimType::Fly, "Fly"},
        {::AnimType::GetUp, "GetUp"},
        {::AnimType::DieStand, "DieStand"},
        {::AnimType::DieLie, "DieLie"},
        {::AnimType::ReadyFight, "ReadyFight"},
        {::AnimType::Throw, "Throw"},
        {::AnimType::Walk, "Walk"},
        {::AnimType::ItemWarhammer, "ItemWarhammer"},
        {::AnimType::ItemBomb, "ItemBomb"},
        {::AnimType::ItemMines, "ItemMines"},
        {::AnimType::Backward, "Backward"},
    }};
    static const char* Name(::AnimType v) { return NameIn(entries, v); }
    // Takes a plain int, so a number can be tested before it is cast: 2100 is in this table but
    // not in AnimGroup's.
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "AnimType"; }
};

}  // namespace tw
