// The configuration lookups with logic: random clips, dictionary lookups, fog and
// troop template indexes, island lookup, fresh defaults.
#include "config/AudioConfig.h"
#include "config/CommonConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/PresentationConfig.h"
#include "config/TroopsConfig.h"
#include "config/TutorialsConfig.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

// Fills a default-constructed T from JSON text, so fields absent from the text keep their
// defaults. Without an errors vector, a read error fails the test, though the value is still
// returned; with one, the errors are handed to the caller, who must check them.
template <typename T>
T Read(const char* text, std::vector<tw::SerialError>* errors = nullptr) {
    tw::Json json = tw::Json::parse(text);
    T value;
    tw::Archive ar = tw::Archive::Reader(json, "test.json");
    ar.Value(value);
    if (errors)
        *errors = ar.errors();
    else
        EXPECT_TRUE(ar.ok()) << ar.errors()[0].ToString();
    return value;
}

TEST(Lookups, FreshCommonConfig) {
    CommonConfig c;
    EXPECT_FLOAT_EQ(c.HouseThrowDelay(), 3);
    EXPECT_FLOAT_EQ(c.CommanderRecoverEnergyTime(), 3);
}

TEST(Lookups, RandomClipsAndEmptyLists) {
    BattleSoundConfig sounds;
    // Must be alive before the call below, whose error message it has to catch.
    tw::LogCapture log;
    EXPECT_EQ(sounds.TeamSelect(), nullptr);
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "OvRandomElement fail because the list is empty!"));
    // With one clip in the list the random pick has a single valid outcome, so repeated draws can
    // be checked exactly.
    sounds.SetTeamSelects({tw::AssetRef("audio/sfx/select.ogg")});
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(sounds.TeamSelect(), nullptr);
        EXPECT_EQ(sounds.TeamSelect()->path, "audio/sfx/select.ogg");
    }
    // A fresh troop sound record has two empty attack entries.
    TroopSoundConfig troop;
    // A null pointer means the list had nothing to pick from; here an entry was picked and it is
    // the reference itself that is empty.
    ASSERT_NE(troop.Attack(), nullptr);
    EXPECT_TRUE(troop.Attack()->empty());
}

TEST(Lookups, KeyedSoundsAndTutorialsFailForMissingKeys) {
    // Dictionaries are stored as two parallel arrays, the key at an index belonging to the value
    // at the same index. Key 4000 is Huscarl in AttackerID; a key that is not listed throws
    // instead of giving a default sound.
    auto battle = Read<BattleSoundConfig>(
        R"({"_startWaves": {"m_keys": [4000], "m_values": ["audio/sfx/horn.ogg"]}})");
    EXPECT_EQ(battle.StartWaves(AttackerID::Huscarl).path, "audio/sfx/horn.ogg");
    EXPECT_THROW(battle.StartWaves(AttackerID::Brute), std::out_of_range);

    auto tutorials = Read<TutorialsConfig>(
        R"({"_dict": {"m_keys": [900], "m_values": [{"_delay": 1.5, "_mode": 1}]}})");
    EXPECT_FLOAT_EQ(tutorials.GetTutorial(TutorialID::FormationTapArcher).Delay(), 1.5f);
    EXPECT_EQ(tutorials.GetTutorial(TutorialID::FormationTapArcher).Mode(), TutorialMode::Compact);
    EXPECT_THROW(tutorials.GetTutorial(TutorialID::MapTapIsland), std::out_of_range);

    // Key 4000 stands in two dictionaries, as Archer among defenders and Huscarl among attackers.
    // The side must pick the dictionary before the number is looked up.
    auto troops = Read<TroopsSoundConfig>(R"({
        "_defenders": {"m_keys": [4000], "m_values": [{"_dead": "d-archer"}]},
        "_commanders": {"m_keys": [500], "m_values": [{"_dead": "d-basic0"}]},
        "_attackers": {"m_keys": [4000], "m_values": [{"_dead": "a-huscarl"}]}})");
    const auto none = [] { return EnumNone<AttackerID>(); };
    EXPECT_EQ(troops
                  .GetTroop(Classify(SideID::Attack, EnumNone<DefenderID>(),
                                     EnumNone<CommanderID>(), AttackerID::Huscarl))
                  .Dead()
                  .path,
              "a-huscarl");
    // The defenders dictionary has no entry for DefenderID::Commander, so this succeeds only
    // because a commander is looked up by its own id, 500, in the commanders dictionary.
    EXPECT_EQ(troops
                  .GetTroop(Classify(SideID::Defense, DefenderID::Commander,
                                     CommanderID::CommanderBasic0, none()))
                  .Dead()
                  .path,
              "d-basic0");
    EXPECT_EQ(troops
                  .GetTroop(Classify(SideID::Defense, DefenderID::Archer, EnumNone<CommanderID>(),
                                     none()))
                  .Dead()
                  .path,
              "d-archer");
    EXPECT_THROW(troops.GetTroop(
                     Classify(SideID::Defense, DefenderID::Pike, EnumNone<CommanderID>(), none())),
                 std::out_of_range);
}

TEST(Lookups, GetIslandTakesTheLastMatch) {
    auto islands = Read<IslandsOutsideConfig>(R"({"_islands": [
        {"_id": "a", "_name": "First"}, {"_id": "b", "_name": "Other"},
        {"_id": "a", "_name": "Second", "_attackers": [1000, 7000],
         "_reward": {"_type": 3, "_commanderID": 4000}}]})");
    // Of two islands with the same id the later one wins, so its whole record counts, reward and
    // attackers included. The result is a pointer because an unknown id gives null, not an
    // exception.
    const IslandOutsideConfig* a = islands.GetIsland("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "Second");
    EXPECT_EQ(a->Attackers(),
              (std::vector<AttackerID>{AttackerID::Militia, AttackerID::DualWielder}));
    EXPECT_EQ(a->Reward().Type(), IslandRewardID::Commander);
    EXPECT_EQ(a->Reward().CommanderID(), CommanderID::Commander3);
    EXPECT_EQ(islands.GetIsland("A"), nullptr);  // exact comparison
    EXPECT_EQ(islands.GetIsland("missing"), nullptr);
    EXPECT_TRUE(IslandsOutsideConfig().Islands().empty());

    // A fresh reward already carries a quantity, an item and a commander, so only its type tells
    // that there is nothing to give.
    IslandRewardConfig fresh;
    EXPECT_EQ(fresh.Type(), IslandRewardID::None);
    EXPECT_EQ(fresh.GemQuantity(), 3);
    EXPECT_EQ(fresh.ItemID(), ItemID::RingofCommand);
    EXPECT_EQ(fresh.CommanderID(), CommanderID::Commander0);
}

TEST(Lookups, FogAndTroopTemplatesByIndex) {
    auto fogs = Read<FogsConfig>(R"({"_prefabs": ["f0", "f1"]})");
    EXPECT_EQ(fogs.GetFogPrefab(FogID::Fog1).path, "f1");
    // Two prefabs cover positions 0 and 1. Both an index past the end and the sentinel's -1 throw.
    EXPECT_THROW(fogs.GetFogPrefab(FogID::Fog2), std::out_of_range);
    EXPECT_THROW(fogs.GetFogPrefab(EnumNone<FogID>()), std::out_of_range);

    auto assets = Read<TroopsAssetConfig>(R"({
        "_commandersAR": ["c0", "c1", "c2", "c3"], "_militiaAR": "m",
        "_infantrysAR": ["i1", "i2", "i3"], "_archersAR": ["a1"], "_pikesAR": [],
        "_attackersAR": ["x0", "x1"]})");
    // The list is indexed by declaration position, not by number: Commander0 is the fourth
    // enumerator, so it takes the fourth asset. Inserting an enumerator would shift the assets of
    // those behind it.
    EXPECT_EQ(assets.GetCommanderAR(CommanderID::Commander0).path, "c3");  // position 3
    EXPECT_EQ(assets.GetAttackerAR(AttackerID::Infantry).path, "x1");
    EXPECT_THROW(assets.GetAttackerAR(AttackerID::Archer), std::out_of_range);
    // Militia has a single asset, so the second argument makes no difference.
    EXPECT_EQ(assets.GetDefenderAR(DefenderID::Militia, 0).path, "m");
    EXPECT_EQ(assets.GetDefenderAR(DefenderID::Militia, 3).path, "m");
    // For the classes with lists the second argument counts from 1: 3 takes the third asset, i3,
    // and for the one-element archer list 1 is valid while 2 throws.
    EXPECT_EQ(assets.GetDefenderAR(DefenderID::Infantry, 3).path, "i3");
    EXPECT_EQ(assets.GetDefenderAR(DefenderID::Archer, 1).path, "a1");
    EXPECT_THROW(assets.GetDefenderAR(DefenderID::Archer, 2), std::out_of_range);
    // Commanders have no list among the defender assets; theirs are reached through
    // GetCommanderAR.
    EXPECT_THROW(assets.GetDefenderAR(DefenderID::Commander, 1), std::logic_error);
}

TEST(Lookups, UnsafeAssetPathsAreRefusedWhenRead) {
    std::vector<tw::SerialError> errors;
    // Passing the vector keeps Read from failing the test on the expected error. The path that
    // climbs out with ".." is reported under its field name, while the ordinary one beside it adds
    // no error.
    Read<SpritesConfig>(R"({"_classes": "../../etc/passwd", "_maptip": "sprites/maptip.json"})",
                        &errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "_classes");
}

}  // namespace
