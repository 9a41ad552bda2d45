// The game-wide identifiers. Their numbers are stored in configuration files and in the
// save file, and their names reach term keys, sprite names and logs, so both are fixed:
// never renumber or rename an enumerator (odd spellings included).
//
// -1 (kEnumNone) means "no value" in any field of these types; it is not an enumerator,
// but data files may hold it, so IsValid accepts it.
#pragma once

#include "engine/base/EnumInfo.h"

#include <array>
#include <cstdint>
#include <span>

// No enumerator below is negative, so -1 cannot collide with a real value. It is a plain int,
// which a scoped enum does not compare with directly; EnumNone at the end of the header gives it
// the type of the enum asked for.
inline constexpr int kEnumNone = -1;

// One row of a name table. The name points at a string literal, so nobody owns or frees it and it
// stays valid for the whole run.
template <typename E>
struct EnumEntry {
    E value;
    const char* name;
};

// Shared body of the EnumInfo specialisations below.
template <typename E, size_t N>
struct EnumTableInfo {
    // Inherited by each specialisation below, so none of them has to set it itself.
    static constexpr bool defined = true;
    // Walks the table from the top and returns the name in the first matching row. The cost grows
    // with the number of rows, at most 27 here.
    static const char* NameIn(const std::array<EnumEntry<E>, N>& t, E v) {
        for (auto& e : t)
            if (e.value == v) return e.name;
        // No row matched. kEnumNone ends up here too, since no table lists it, so a value that
        // passes IsValid can still have a null name; test the result before building a string from
        // it.
        return nullptr;
    }
    // Takes a raw int so that a number can be tested before it is cast to the enum. For
    // DefenderID, 3000 matches the Infantry row and passes, 3500 matches nothing and fails, and -1
    // passes without a look at the table.
    static bool IsValidIn(const std::array<EnumEntry<E>, N>& t, int v) {
        // Has to come before the search, because no row holds -1 and the loop would reject it.
        if (v == kEnumNone) return true;
        for (auto& e : t)
            if (static_cast<int>(e.value) == v) return true;
        return false;
    }
};
// The two sides of a battle.
enum class SideID : int32_t {
    // Zero is a real side, so a zeroed field reads as Defense and not as "no value".
    Defense = 0,
    Attack = 1,
};

// Defender troop classes; Commander marks the team leader.
enum class DefenderID : int32_t {
    // Several names occur in AttackerID as well, with other numbers: Infantry is 3000 here and
    // 2000 there. Casting a number from one type to the other therefore changes the troop;
    // defender Archer, 4000, would become attacker Huscarl.
    Commander = 1000,
    Militia = 2000,
    Infantry = 3000,
    Archer = 4000,
    Pike = 5000,
};

// The commanders a player can own.
enum class CommanderID : int32_t {
    // The three basic commanders are numbered below 1000 and are declared first, so they hold
    // positions 0 to 2.
    CommanderBasic0 = 500,
    CommanderBasic1 = 510,
    CommanderBasic2 = 520,
    // From here the number is (n + 1) * 1000, so Commander12 is 13000. The position is n + 3
    // because of the three basic entries above: Commander0 is at 3 and Commander12 at 15.
    Commander0 = 1000,
    Commander1 = 2000,
    Commander2 = 3000,
    Commander3 = 4000,
    Commander4 = 5000,
    Commander5 = 6000,
    Commander6 = 7000,
    Commander7 = 8000,
    Commander8 = 9000,
    Commander9 = 10000,
    Commander10 = 11000,
    Commander11 = 12000,
    Commander12 = 13000,
};

// Attacker troop kinds.
enum class AttackerID : int32_t {
    // Island configurations list their attackers with these values. The numbers rise in steps of
    // 1000 without a gap, so Militia, 1000, is at position 0 and DualWielder, 7000, at position 6.
    Militia = 1000,
    Infantry = 2000,
    Archer = 3000,
    Huscarl = 4000,
    Brute = 5000,
    BruteArcher = 6000,
    DualWielder = 7000,
};

// Boat size class, from the number of troops carried.
enum class BoatID : int32_t {
    // Value and position agree here, and GameConfig keeps its boat list indexed by the value. A
    // further size would have to be 4, with a fifth entry in that list.
    Small = 0,
    Normal = 1,
    Large = 2,
    Huge = 3,
};

// How a troop is moved right now.
enum class MoveMethod : int32_t {
    Manual = 0,
    Agent = 1,
    Rigidbody = 2,
};

// Kind of knock-back a hit applies.
enum class AttackEffectType : int32_t {
    PushBack = 0,
    PushBackStun = 1,
    FlyBack = 2,
};

// Equipment items; contiguous from 0.
enum class ItemID : int32_t {
    // Zero is a real item, so "no item" has to be kEnumNone; a zeroed field would mean
    // RingofCommand.
    RingofCommand = 0,
    Warhammer = 1,
    WarHorn = 2,
    Bomb = 3,
    PhilosophersStone = 4,
    Mines = 5,
    HolyGrail = 6,
    Jabena = 7,
    LuckyGem = 8,
};

// Wallet currencies.
enum class CurrencyID : int32_t {
    // Gem has a different number in each type that names it: 2000 here, 1000 in ChestID and 1 in
    // IslandRewardID. Convert between them by case, never by casting the number.
    Coin = 1000,
    Gem = 2000,
};

// Chest kinds, named by what they yield.
enum class ChestID : int32_t {
    Gem = 1000,
    Item = 2000,
    Commander = 3000,
};

// Extra reward for a first win on an island.
enum class IslandRewardID : int32_t {
    // A listed value, unlike kEnumNone: Name gives "None" for 0 but null for -1. Code that looks
    // for an island without a reward has to compare with this one, not with EnumNone.
    None = 0,
    Gem = 1,
    Item = 2,
    Commander = 3,
};

// How an upgrade amount is applied.
enum class AddType : int32_t {
    Add = 0,
    AddPercent = 1,
};

// Notifications posted when progress changes; None posts nothing.
enum class EventID : int32_t {
    // As with IslandRewardID, this is a listed value with number 0 and differs from kEnumNone.
    None = 0,
    CurrencyChange = 1,
    ChestChange = 2,
    ItemChange = 3,
};

// Tutorial steps in the order they are shown.
enum class TutorialID : int32_t {
    // The steps of 100 leave numbers free, so a step between DeployTapDeploy and BattleHandSlide
    // could be 250 without moving any stored number. Its table row has to go in the same place,
    // since positions come from the row order and not from the number.
    MapTapIsland = 100,
    DeployTapDeploy = 200,
    BattleHandSlide = 300,
    BattleHandPinch = 400,
    BattleTapDefender = 500,
    BattleTapArea = 600,
    BattleDefenseMessage = 700,
    MapTapCommander = 800,
    FormationTapArcher = 900,
    FormationTapUpgrade = 1000,
};

// The statistic an upgrade step changes. The gaps (25000, 27000, 28000) are deliberate: stored
// numbers never move.
enum class UpgradeID : int32_t {
    // One list serves troops, skills, items and rewards, so a receiver handles only the values
    // that concern it. ItemConfig::RuntimeUpdate, for one, acts on ItemCooldown and logs the
    // others as not implemented.
    NormalAttackDamage = 1000,
    Defense = 2000,
    AttackDelay = 3000,
    Range = 4000,
    ArcherHitTargetRate = 5000,
    SkillYDistance = 6000,
    SkillXZDistance = 7000,
    SkillAttackDamage = 8000,
    SkillAOERange = 9000,
    SkillArcherNumberArrow = 10000,
    // The odd spelling appears again as a string in the name table, and the two have to stay the
    // same.
    SKillArcherShootWidthLenght = 11000,
    AttackEffect = 12000,
    SkillUpgradeCost = 13000,
    RecoverTime = 14000,
    ItemUpgradeCost = 15000,
    TeamTroopCount = 16000,
    SkillCooldown = 17000,
    AttackEffectResistant = 18000,
    Speed = 19000,
    Energy = 20000,
    ItemAttackDamage = 21000,
    ItemCooldown = 22000,
    ItemWarHornTroopNumber = 23000,
    ItemCastTime = 24000,
    // After the first gap, number and position drift apart. BonusCoinPerWin is 26000 but sits at
    // position 24, where 26000 / 1000 - 1 would give 25, so use EnumPosition and not arithmetic on
    // the number.
    BonusCoinPerWin = 26000,
    ArcherRange = 29000,
    WinGem = 30000,
};

// The three scenes.
enum class SceneID : int32_t {
    // Value and position are the same for these three, 0 to 2.
    SplashScene = 0,
    HomeScene = 1,
    BattleScene = 2,
};

// Fog variant; an index into the fog template list.
enum class FogID : int32_t {
    Fog0 = 0,
    Fog1 = 1,
    Fog2 = 2,
    Fog3 = 3,
};

// Whether a visual effect plays once or loops.
enum class EffectType : int32_t {
    Once = 0,
    Loop = 1,
};

// Window groups of the UI frame.
enum class GroupID : int32_t {
    // Home and Battle are also names in WindowID, where they are 100 and 1200, so a name alone
    // does not tell which type it came from.
    Home = 0,
    Battle = 1,
    Overlay = 2,
};

// Windows of the UI frame.
enum class WindowID : int32_t {
    // The numbers come in three bands, 100 to 400, 1100 to 1500 and 2100 to 2900, with unused
    // numbers between them. Positions ignore the gaps: Shop, 400, is at 3 and Deploy, 1100, is at
    // 4.
    Home = 100,
    Map = 200,
    Formation = 300,
    Shop = 400,
    Deploy = 1100,
    Battle = 1200,
    Win = 1300,
    Lose = 1400,
    Pause = 1500,
    Noti = 2100,
    Tutorial = 2200,
    Load = 2300,
    Settings = 2400,
    Debug = 2900,
};

namespace tw {

// Specialisations have to be declared in the namespace of the template, hence the block in tw, and
// the leading :: names the game's global enums from inside it. Each must appear before the first
// use of EnumInfo for its type. The others below follow the same pattern: a table of rows plus
// three small functions over it.
template <>
struct EnumInfo<::SideID> : EnumTableInfo<::SideID, 2> {
    // The count is written twice, here and in the base class, and NameIn only accepts an array of
    // the base's size, so two differing counts do not compile. Too many rows do not compile
    // either, but too few do: the rest are filled with value 0 and a null name.
    static constexpr std::array<EnumEntry<::SideID>, 2> entries{{
        {::SideID::Defense, "Defense"},
        {::SideID::Attack, "Attack"},
    }};
    // The base class is not told about the derived type and cannot reach its table, so the table
    // is passed in on each call.
    static const char* Name(::SideID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "SideID"; }
};

template <>
struct EnumInfo<::DefenderID> : EnumTableInfo<::DefenderID, 5> {
    // A new enumerator needs a row here as well as a line in the enum, and the compiler does not
    // check that. Without the row, IsValid rejects its number, Name returns null and EnumValues
    // leaves it out.
    static constexpr std::array<EnumEntry<::DefenderID>, 5> entries{{
        {::DefenderID::Commander, "Commander"},
        {::DefenderID::Militia, "Militia"},
        {::DefenderID::Infantry, "Infantry"},
        {::DefenderID::Archer, "Archer"},
        {::DefenderID::Pike, "Pike"},
    }};
    static const char* Name(::DefenderID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "DefenderID"; }
};

template <>
struct EnumInfo<::CommanderID> : EnumTableInfo<::CommanderID, 16> {
    // Row order is what EnumValues, EnumPosition and EnumAt work from. Inserting a row in the
    // middle shifts the position of every row below it, even though no stored number changes.
    static constexpr std::array<EnumEntry<::CommanderID>, 16> entries{{
        {::CommanderID::CommanderBasic0, "CommanderBasic0"},
        {::CommanderID::CommanderBasic1, "CommanderBasic1"},
        {::CommanderID::CommanderBasic2, "CommanderBasic2"},
        {::CommanderID::Commander0, "Commander0"},
        {::CommanderID::Commander1, "Commander1"},
        {::CommanderID::Commander2, "Commander2"},
        {::CommanderID::Commander3, "Commander3"},
        {::CommanderID::Commander4, "Commander4"},
        {::CommanderID::Commander5, "Commander5"},
        {::CommanderID::Commander6, "Commander6"},
        {::CommanderID::Commander7, "Commander7"},
        {::CommanderID::Commander8, "Commander8"},
        {::CommanderID::Commander9, "Commander9"},
        {::CommanderID::Commander10, "Commander10"},
        {::CommanderID::Commander11, "Commander11"},
        {::CommanderID::Commander12, "Commander12"},
    }};
    static const char* Name(::CommanderID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "CommanderID"; }
};

template <>
struct EnumInfo<::AttackerID> : EnumTableInfo<::AttackerID, 7> {
    // The names are only unique within one type; "Militia", "Infantry" and "Archer" are in the
    // DefenderID table too.
    static constexpr std::array<EnumEntry<::AttackerID>, 7> entries{{
        {::AttackerID::Militia, "Militia"},
        {::AttackerID::Infantry, "Infantry"},
        {::AttackerID::Archer, "Archer"},
        {::AttackerID::Huscarl, "Huscarl"},
        {::AttackerID::Brute, "Brute"},
        {::AttackerID::BruteArcher, "BruteArcher"},
        {::AttackerID::DualWielder, "DualWielder"},
    }};
    static const char* Name(::AttackerID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "AttackerID"; }
};

template <>
struct EnumInfo<::BoatID> : EnumTableInfo<::BoatID, 4> {
    // Keep the rows in ascending order, so that the position goes on matching the value that
    // indexes the boat list.
    static constexpr std::array<EnumEntry<::BoatID>, 4> entries{{
        {::BoatID::Small, "Small"},
        {::BoatID::Normal, "Normal"},
        {::BoatID::Large, "Large"},
        {::BoatID::Huge, "Huge"},
    }};
    static const char* Name(::BoatID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "BoatID"; }
};

template <>
struct EnumInfo<::MoveMethod> : EnumTableInfo<::MoveMethod, 3> {
    static constexpr std::array<EnumEntry<::MoveMethod>, 3> entries{{
        {::MoveMethod::Manual, "Manual"},
        {::MoveMethod::Agent, "Agent"},
        {::MoveMethod::Rigidbody, "Rigidbody"},
    }};
    static const char* Name(::MoveMethod v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "MoveMethod"; }
};

template <>
struct EnumInfo<::AttackEffectType> : EnumTableInfo<::AttackEffectType, 3> {
    static constexpr std::array<EnumEntry<::AttackEffectType>, 3> entries{{
        {::AttackEffectType::PushBack, "PushBack"},
        {::AttackEffectType::PushBackStun, "PushBackStun"},
        {::AttackEffectType::FlyBack, "FlyBack"},
    }};
    static const char* Name(::AttackEffectType v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "AttackEffectType"; }
};

template <>
struct EnumInfo<::ItemID> : EnumTableInfo<::ItemID, 9> {
    // ItemsConfig::FillItems walks these rows through EnumValues, so an item without a row gets no
    // default entry there.
    static constexpr std::array<EnumEntry<::ItemID>, 9> entries{{
        {::ItemID::RingofCommand, "RingofCommand"},
        {::ItemID::Warhammer, "Warhammer"},
        {::ItemID::WarHorn, "WarHorn"},
        {::ItemID::Bomb, "Bomb"},
        {::ItemID::PhilosophersStone, "PhilosophersStone"},
        {::ItemID::Mines, "Mines"},
        {::ItemID::HolyGrail, "HolyGrail"},
        {::ItemID::Jabena, "Jabena"},
        {::ItemID::LuckyGem, "LuckyGem"},
    }};
    static const char* Name(::ItemID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "ItemID"; }
};

template <>
struct EnumInfo<::CurrencyID> : EnumTableInfo<::CurrencyID, 2> {
    static constexpr std::array<EnumEntry<::CurrencyID>, 2> entries{{
        {::CurrencyID::Coin, "Coin"},
        {::CurrencyID::Gem, "Gem"},
    }};
    static const char* Name(::CurrencyID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "CurrencyID"; }
};

template <>
struct EnumInfo<::ChestID> : EnumTableInfo<::ChestID, 3> {
    // "Gem", "Item" and "Commander" are also names in IslandRewardID, with the numbers 1 to 3 in
    // place of 1000 to 3000.
    static constexpr std::array<EnumEntry<::ChestID>, 3> entries{{
        {::ChestID::Gem, "Gem"},
        {::ChestID::Item, "Item"},
        {::ChestID::Commander, "Commander"},
    }};
    static const char* Name(::ChestID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "ChestID"; }
};

template <>
struct EnumInfo<::IslandRewardID> : EnumTableInfo<::IslandRewardID, 4> {
    // None has a row because it is a real value that data can hold, so 0 passes IsValid by the
    // search and -1 by the early test.
    static constexpr std::array<EnumEntry<::IslandRewardID>, 4> entries{{
        {::IslandRewardID::None, "None"},
        {::IslandRewardID::Gem, "Gem"},
        {::IslandRewardID::Item, "Item"},
        {::IslandRewardID::Commander, "Commander"},
    }};
    static const char* Name(::IslandRewardID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "IslandRewardID"; }
};

template <>
struct EnumInfo<::AddType> : EnumTableInfo<::AddType, 2> {
    static constexpr std::array<EnumEntry<::AddType>, 2> entries{{
        {::AddType::Add, "Add"},
        {::AddType::AddPercent, "AddPercent"},
    }};
    static const char* Name(::AddType v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "AddType"; }
};

template <>
struct EnumInfo<::EventID> : EnumTableInfo<::EventID, 4> {
    static constexpr std::array<EnumEntry<::EventID>, 4> entries{{
        {::EventID::None, "None"},
        {::EventID::CurrencyChange, "CurrencyChange"},
        {::EventID::ChestChange, "ChestChange"},
        {::EventID::ItemChange, "ItemChange"},
    }};
    static const char* Name(::EventID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "EventID"; }
};

template <>
struct EnumInfo<::TutorialID> : EnumTableInfo<::TutorialID, 10> {
    // The rows repeat the order in which the steps are shown, so EnumAt with position 0 gives
    // MapTapIsland and with position 9 FormationTapUpgrade.
    static constexpr std::array<EnumEntry<::TutorialID>, 10> entries{{
        {::TutorialID::MapTapIsland, "MapTapIsland"},
        {::TutorialID::DeployTapDeploy, "DeployTapDeploy"},
        {::TutorialID::BattleHandSlide, "BattleHandSlide"},
        {::TutorialID::BattleHandPinch, "BattleHandPinch"},
        {::TutorialID::BattleTapDefender, "BattleTapDefender"},
        {::TutorialID::BattleTapArea, "BattleTapArea"},
        {::TutorialID::BattleDefenseMessage, "BattleDefenseMessage"},
        {::TutorialID::MapTapCommander, "MapTapCommander"},
        {::TutorialID::FormationTapArcher, "FormationTapArcher"},
        {::TutorialID::FormationTapUpgrade, "FormationTapUpgrade"},
    }};
    static const char* Name(::TutorialID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "TutorialID"; }
};

template <>
struct EnumInfo<::UpgradeID> : EnumTableInfo<::UpgradeID, 27> {
    // There are 27 rows although the numbers reach 30000, because 25000, 27000 and 28000 are
    // unused. IsValid rejects those three, so a file that holds one is not taken for a known
    // upgrade.
    static constexpr std::array<EnumEntry<::UpgradeID>, 27> entries{{
        {::UpgradeID::NormalAttackDamage, "NormalAttackDamage"},
        {::UpgradeID::Defense, "Defense"},
        {::UpgradeID::AttackDelay, "AttackDelay"},
        {::UpgradeID::Range, "Range"},
        {::UpgradeID::ArcherHitTargetRate, "ArcherHitTargetRate"},
        {::UpgradeID::SkillYDistance, "SkillYDistance"},
        {::UpgradeID::SkillXZDistance, "SkillXZDistance"},
        {::UpgradeID::SkillAttackDamage, "SkillAttackDamage"},
        {::UpgradeID::SkillAOERange, "SkillAOERange"},
        {::UpgradeID::SkillArcherNumberArrow, "SkillArcherNumberArrow"},
        {::UpgradeID::SKillArcherShootWidthLenght, "SKillArcherShootWidthLenght"},
        {::UpgradeID::AttackEffect, "AttackEffect"},
        {::UpgradeID::SkillUpgradeCost, "SkillUpgradeCost"},
        {::UpgradeID::RecoverTime, "RecoverTime"},
        {::UpgradeID::ItemUpgradeCost, "ItemUpgradeCost"},
        {::UpgradeID::TeamTroopCount, "TeamTroopCount"},
        {::UpgradeID::SkillCooldown, "SkillCooldown"},
        {::UpgradeID::AttackEffectResistant, "AttackEffectResistant"},
        {::UpgradeID::Speed, "Speed"},
        {::UpgradeID::Energy, "Energy"},
        {::UpgradeID::ItemAttackDamage, "ItemAttackDamage"},
        {::UpgradeID::ItemCooldown, "ItemCooldown"},
        {::UpgradeID::ItemWarHornTroopNumber, "ItemWarHornTroopNumber"},
        {::UpgradeID::ItemCastTime, "ItemCastTime"},
        {::UpgradeID::BonusCoinPerWin, "BonusCoinPerWin"},
        {::UpgradeID::ArcherRange, "ArcherRange"},
        {::UpgradeID::WinGem, "WinGem"},
    }};
    static const char* Name(::UpgradeID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "UpgradeID"; }
};

template <>
struct EnumInfo<::SceneID> : EnumTableInfo<::SceneID, 3> {
    static constexpr std::array<EnumEntry<::SceneID>, 3> entries{{
        {::SceneID::SplashScene, "SplashScene"},
        {::SceneID::HomeScene, "HomeScene"},
        {::SceneID::BattleScene, "BattleScene"},
    }};
    static const char* Name(::SceneID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "SceneID"; }
};

template <>
struct EnumInfo<::FogID> : EnumTableInfo<::FogID, 4> {
    // Positions and values are equal here and have to stay so while the value serves as an index.
    static constexpr std::array<EnumEntry<::FogID>, 4> entries{{
        {::FogID::Fog0, "Fog0"},
        {::FogID::Fog1, "Fog1"},
        {::FogID::Fog2, "Fog2"},
        {::FogID::Fog3, "Fog3"},
    }};
    static const char* Name(::FogID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "FogID"; }
};

template <>
struct EnumInfo<::EffectType> : EnumTableInfo<::EffectType, 2> {
    static constexpr std::array<EnumEntry<::EffectType>, 2> entries{{
        {::EffectType::Once, "Once"},
        {::EffectType::Loop, "Loop"},
    }};
    static const char* Name(::EffectType v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "EffectType"; }
};

template <>
struct EnumInfo<::GroupID> : EnumTableInfo<::GroupID, 3> {
    static constexpr std::array<EnumEntry<::GroupID>, 3> entries{{
        {::GroupID::Home, "Home"},
        {::GroupID::Battle, "Battle"},
        {::GroupID::Overlay, "Overlay"},
    }};
    static const char* Name(::GroupID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "GroupID"; }
};

template <>
struct EnumInfo<::WindowID> : EnumTableInfo<::WindowID, 14> {
    // The rows keep the order of the enum, from Home at position 0 to Debug at position 13.
    static constexpr std::array<EnumEntry<::WindowID>, 14> entries{{
        {::WindowID::Home, "Home"},
        {::WindowID::Map, "Map"},
        {::WindowID::Formation, "Formation"},
        {::WindowID::Shop, "Shop"},
        {::WindowID::Deploy, "Deploy"},
        {::WindowID::Battle, "Battle"},
        {::WindowID::Win, "Win"},
        {::WindowID::Lose, "Lose"},
        {::WindowID::Pause, "Pause"},
        {::WindowID::Noti, "Noti"},
        {::WindowID::Tutorial, "Tutorial"},
        {::WindowID::Load, "Load"},
        {::WindowID::Settings, "Settings"},
        {::WindowID::Debug, "Debug"},
    }};
    static const char* Name(::WindowID v) { return NameIn(entries, v); }
    static bool IsValid(int v) { return IsValidIn(entries, v); }
    static const char* TypeName() { return "WindowID"; }
};

}  // namespace tw

// Every enumerator of E in declaration order (the order tables indexed by position use).
template <tw::NamedEnum E>
constexpr auto EnumValues() {
    // The size is taken from the table at compile time, so the array grows with it. The braces
    // zero the elements first, and the loop then overwrites each of them.
    std::array<E, tw::EnumInfo<E>::entries.size()> values{};
    // Only the values are copied, not the names. For CurrencyID the result is Coin, Gem.
    for (size_t i = 0; i < values.size(); ++i) values[i] = tw::EnumInfo<E>::entries[i].value;
    return values;
}

// Position of v in declaration order, or -1 when v is not an enumerator (kEnumNone included).
template <tw::NamedEnum E>
constexpr int EnumPosition(E v) {
    // Bound by reference, so the table is not copied for the search.
    const auto& t = tw::EnumInfo<E>::entries;
    // The first matching row wins. For CommanderID::Commander0 the rows 500, 510 and 520 are
    // passed and the result is 3.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].value == v) return static_cast<int>(i);
    // The same number as kEnumNone, but here it means "not in the list". Check for it before using
    // the result as an index.
    return -1;
}

// The enumerator at a position in declaration order; kEnumNone outside the list.
template <tw::NamedEnum E>
constexpr E EnumAt(int position) {
    // The inverse of EnumPosition: for a listed value, EnumAt(EnumPosition(v)) gives v back. For
    // an unlisted one EnumPosition returns -1, which comes back from here as kEnumNone.
    const auto& t = tw::EnumInfo<E>::entries;
    // The size is cast to int so that both sides of the comparison are signed. With the 16
    // commanders, positions 0 to 15 pass, while -1 and 16 give kEnumNone; without this test the
    // access below would run outside the array.
    if (position < 0 || position >= static_cast<int>(t.size())) return static_cast<E>(kEnumNone);
    return t[position].value;
}

// Gives "no value" in the type of E, for comparing or filling a typed field without a cast at each
// use.
template <tw::NamedEnum E>
constexpr E EnumNone() {
    // The cast is well defined because the enums in this header fix int32_t as their underlying
    // type, which can hold -1 even though no enumerator has that number.
    return static_cast<E>(kEnumNone);
}
