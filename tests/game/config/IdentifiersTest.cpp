// The identifiers' numbers are stored in files and their names reach term keys and
// sprite names, so the whole table is pinned here.
#include "config/Classify.h"
#include "config/Identifiers.h"
#include "config/Key.h"

#include "engine/core/Archive.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Joins the entries of one identifier type into a string in stored order, as "name=number " with a
// trailing space after each, which is why the expected strings end in a space. A single comparison
// therefore fails on a renamed, renumbered, moved, added or dropped enumerator.
template <typename E>
std::string Table() {
    std::string out;
    for (auto& e : tw::EnumInfo<E>::entries)
        out += fmt::format("{}={} ", e.name, static_cast<int>(e.value));
    return out;
}

TEST(Identifiers, EveryEnumeratorHasItsFixedNumberAndName) {
    EXPECT_EQ(Table<SideID>(), "Defense=0 Attack=1 ");
    EXPECT_EQ(Table<DefenderID>(),
              "Commander=1000 Militia=2000 Infantry=3000 Archer=4000 Pike=5000 ");
    // The numbered commanders run one thousand ahead of their suffix: Commander3 is 4000, not
    // 3000. The three basic ones sit below 1000 and are declared first, which shifts the positions
    // tested further down.
    EXPECT_EQ(Table<CommanderID>(),
              "CommanderBasic0=500 CommanderBasic1=510 CommanderBasic2=520 Commander0=1000 "
              "Commander1=2000 Commander2=3000 Commander3=4000 Commander4=5000 Commander5=6000 "
              "Commander6=7000 Commander7=8000 Commander8=9000 Commander9=10000 Commander10=11000 "
              "Commander11=12000 Commander12=13000 ");
    // Numbers have meaning only together with their type. Militia is 1000 here but 2000 in
    // DefenderID, and 4000 is Huscarl here, Archer among defenders and Commander3 among
    // commanders.
    EXPECT_EQ(Table<AttackerID>(),
              "Militia=1000 Infantry=2000 Archer=3000 Huscarl=4000 Brute=5000 BruteArcher=6000 "
              "DualWielder=7000 ");
    EXPECT_EQ(Table<BoatID>(), "Small=0 Normal=1 Large=2 Huge=3 ");
    EXPECT_EQ(Table<MoveMethod>(), "Manual=0 Agent=1 Rigidbody=2 ");
    EXPECT_EQ(Table<AttackEffectType>(), "PushBack=0 PushBackStun=1 FlyBack=2 ");
    EXPECT_EQ(Table<ItemID>(),
              "RingofCommand=0 Warhammer=1 WarHorn=2 Bomb=3 PhilosophersStone=4 Mines=5 "
              "HolyGrail=6 Jabena=7 LuckyGem=8 ");
    EXPECT_EQ(Table<CurrencyID>(), "Coin=1000 Gem=2000 ");
    EXPECT_EQ(Table<ChestID>(), "Gem=1000 Item=2000 Commander=3000 ");
    EXPECT_EQ(Table<IslandRewardID>(), "None=0 Gem=1 Item=2 Commander=3 ");
    EXPECT_EQ(Table<AddType>(), "Add=0 AddPercent=1 ");
    EXPECT_EQ(Table<EventID>(), "None=0 CurrencyChange=1 ChestChange=2 ItemChange=3 ");
    EXPECT_EQ(Table<TutorialID>(),
              "MapTapIsland=100 DeployTapDeploy=200 BattleHandSlide=300 BattleHandPinch=400 "
              "BattleTapDefender=500 BattleTapArea=600 BattleDefenseMessage=700 "
              "MapTapCommander=800 FormationTapArcher=900 FormationTapUpgrade=1000 ");
    // The numbering skips 25000, 27000 and 28000, and the tests below rely on those gaps. Names
    // are compared letter for letter, so respelling an enumerator fails here just as renumbering
    // does.
    EXPECT_EQ(Table<UpgradeID>(),
              "NormalAttackDamage=1000 Defense=2000 AttackDelay=3000 Range=4000 "
              "ArcherHitTargetRate=5000 SkillYDistance=6000 SkillXZDistance=7000 "
              "SkillAttackDamage=8000 SkillAOERange=9000 SkillArcherNumberArrow=10000 "
              "SKillArcherShootWidthLenght=11000 AttackEffect=12000 SkillUpgradeCost=13000 "
              "RecoverTime=14000 ItemUpgradeCost=15000 TeamTroopCount=16000 SkillCooldown=17000 "
              "AttackEffectResistant=18000 Speed=19000 Energy=20000 ItemAttackDamage=21000 "
              "ItemCooldown=22000 ItemWarHornTroopNumber=23000 ItemCastTime=24000 "
              "BonusCoinPerWin=26000 ArcherRange=29000 WinGem=30000 ");
    EXPECT_EQ(Table<SceneID>(), "SplashScene=0 HomeScene=1 BattleScene=2 ");
    EXPECT_EQ(Table<FogID>(), "Fog0=0 Fog1=1 Fog2=2 Fog3=3 ");
    EXPECT_EQ(Table<EffectType>(), "Once=0 Loop=1 ");
    EXPECT_EQ(Table<GroupID>(), "Home=0 Battle=1 Overlay=2 ");
    EXPECT_EQ(Table<WindowID>(),
              "Home=100 Map=200 Formation=300 Shop=400 Deploy=1100 Battle=1200 Win=1300 "
              "Lose=1400 Pause=1500 Noti=2100 Tutorial=2200 Load=2300 Settings=2400 "
              "Debug=2900 ");
}

TEST(Identifiers, PrintByNameAndNumbersWithoutName) {
    EXPECT_EQ(fmt::format("{}", static_cast<UpgradeID>(13000)), "SkillUpgradeCost");
    EXPECT_EQ(fmt::format("{}", static_cast<TutorialID>(900)), "FormationTapArcher");
    // The enumerator's name goes into the term key, not its number 4000, so renaming Commander3
    // would make this lookup key a different one.
    EXPECT_EQ(fmt::format("commander/{0}-name", CommanderID::Commander3),
              "commander/Commander3-name");
    // No name for the sentinel or a gap: the number is printed.
    EXPECT_EQ(fmt::format("{}", EnumNone<ItemID>()), "-1");
    EXPECT_EQ(fmt::format("{}", static_cast<UpgradeID>(25000)), "25000");
}

// Validity means membership in the table or being the sentinel; lying between the smallest and
// largest number is not enough.
TEST(Identifiers, DataMayHoldEnumeratorsAndTheSentinelOnly) {
    using Info = tw::EnumInfo<UpgradeID>;
    EXPECT_TRUE(Info::IsValid(kEnumNone));
    EXPECT_TRUE(Info::IsValid(24000));
    EXPECT_TRUE(Info::IsValid(26000));
    // Covers a number below the first entry, the three gaps, one past the last entry (30000) and
    // -2, which shows that -1 is the one negative number let through. The streamed value tells
    // which number failed.
    for (int gap : {0, 25000, 27000, 28000, 31000, -2}) EXPECT_FALSE(Info::IsValid(gap)) << gap;

    // A file holding a gap value is an error naming the field; the default is kept.
    tw::Json json = tw::Json::parse(R"({"_affectID": 25000, "_addType": 1, "_amount": 0.5})");
    // Defaults differ from what the file holds, so the checks can tell a field that was read from
    // one left alone: Defense must survive the bad number, while Add must change to AddPercent.
    struct Affect {
        UpgradeID id = UpgradeID::Defense;
        AddType type = AddType::Add;
        float amount = 0;
        void Serialize(tw::Archive& ar) {
            ar.Field("_affectID", id);
            ar.Field("_addType", type);
            ar.Field("_amount", amount);
        }
    } affect;
    tw::Archive ar = tw::Archive::Reader(json, "upgrades.json");
    ar.Value(affect);
    // Stops the test here on a wrong count, because the next line indexes the first error. Exactly
    // one error also shows that the two fields after the bad one were read without complaint.
    ASSERT_EQ(ar.errors().size(), 1u);
    EXPECT_EQ(ar.errors()[0].path, "_affectID");
    EXPECT_EQ(affect.id, UpgradeID::Defense);
    EXPECT_EQ(affect.type, AddType::AddPercent);
}

// A position is the zero-based index in the table, unrelated to the stored number. Commander0 is
// 1000 but sits at 3 behind the three basic commanders; WinGem is 30000 but sits at 26, since the
// gaps take up no position.
TEST(Identifiers, PositionsFollowDeclarationOrder) {
    EXPECT_EQ(EnumPosition(CommanderID::CommanderBasic0), 0);
    EXPECT_EQ(EnumPosition(CommanderID::Commander0), 3);
    EXPECT_EQ(EnumPosition(UpgradeID::WinGem), 26);
    EXPECT_EQ(EnumPosition(EnumNone<TutorialID>()), -1);
    EXPECT_EQ(EnumAt<ChestID>(2), ChestID::Commander);
    // ChestID has three entries, so 2 is the last position. An index past it gives the sentinel
    // instead of reading beyond the table.
    EXPECT_EQ(static_cast<int>(EnumAt<ChestID>(3)), kEnumNone);
}

// One Serialize serves both directions; whether a field is written or read depends on how the
// archive was made.
TEST(Identifiers, NumbersRoundTripThroughJson) {
    struct Wallet {
        CurrencyID a = CurrencyID::Coin, b = CurrencyID::Gem;
        void Serialize(tw::Archive& ar) {
            ar.Field("a", a);
            ar.Field("b", b);
        }
    } wallet;
    tw::Json out;
    tw::Archive w = tw::Archive::Writer(out);
    w.Value(wallet);
    EXPECT_EQ(out.dump(), R"({"a":1000,"b":2000})");
    Wallet back;
    // Field a starts with the wrong value, so a read that did nothing would be caught when Coin is
    // expected.
    back.a = back.b = CurrencyID::Gem;
    tw::Archive r = tw::Archive::Reader(out, "mem");
    r.Value(back);
    EXPECT_EQ(back.a, CurrencyID::Coin);
    EXPECT_EQ(back.b, CurrencyID::Gem);
}

TEST(Key, SeparateKeysDifferAndAKeyEqualsItself) {
    Key a, b;
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a != a);
    // Codes are random; two keys can coincide only by chance, so try a few.
    std::set<int32_t> codes;
    for (int i = 0; i < 8; ++i) codes.insert(Key().code());
    // Fails by chance only if all eight random codes are the same.
    EXPECT_GT(codes.size(), 1u);
    for (int32_t c : codes) {
        EXPECT_GE(c, 0);
        EXPECT_LT(c, 2147483647);
    }
    // Two random keys may coincide, so inequality can't be demanded. What must hold is that key
    // equality agrees with code equality.
    EXPECT_EQ(a == b, a.code() == b.code());
}

// Equality goes by code, not by object: a and same are separate objects that both hold 7.
TEST(Key, EqualsAndHashAndMissingKeys) {
    Key a(7), same(7), other(8);
    EXPECT_TRUE(a.Equals(&same));
    EXPECT_FALSE(a.Equals(&other));
    EXPECT_FALSE(a.Equals(nullptr));
    // The hash is the code plus 249886028, so 7 gives 249886035. For 2147483646 the sum 2397369674
    // no longer fits in a signed 32-bit number and becomes -1897597622.
    EXPECT_EQ(a.GetHashCode(), 249886035);
    // The hash wraps in 32 bits.
    EXPECT_EQ(Key(2147483646).GetHashCode(), static_cast<int32_t>(2147483646u + 249886028u));
    EXPECT_TRUE(Key::Same(&a, &same));
    // Null is treated differently by the two comparisons: the member Equals answers false, while
    // the static Same throws.
    EXPECT_THROW(Key::Same(&a, nullptr), std::invalid_argument);
}

// The ids of a fresh record start at the sentinel, not at the enumerator numbered 0, which would
// be Defense for the side.
TEST(Classify, FreshRecordIsNothing) {
    Classify c;
    EXPECT_FALSE(c.IsArcher());
    EXPECT_FALSE(c.IsCommander());
    EXPECT_EQ(static_cast<int>(c.sideID()), kEnumNone);
    EXPECT_EQ(static_cast<int>(c.attackerID()), kEnumNone);
}

TEST(Classify, ArchersCommandersAndTheResolvedKind) {
    struct Case {
        Classify c;
        bool archer, commander;
        int kind;
    };
    const auto noneD = EnumNone<DefenderID>();
    const auto noneC = EnumNone<CommanderID>();
    const auto noneA = EnumNone<AttackerID>();
    // Each record lists side, defender, commander and attacker. The kind comes from the id that
    // matters for the side: the attacker id when attacking, the defender id when defending, except
    // that DefenderID::Commander (1000) gives way to the commander id, here 4000. Archer with 4000
    // shows that the bare kind number does not tell a commander from a defender.
    const Case cases[] = {
        {{SideID::Attack, noneD, noneC, AttackerID::BruteArcher}, true, false, 6000},
        {{SideID::Attack, noneD, noneC, AttackerID::Archer}, true, false, 3000},
        {{SideID::Attack, noneD, noneC, AttackerID::Brute}, false, false, 5000},
        {{SideID::Defense, DefenderID::Archer, noneC, noneA}, true, false, 4000},
        {{SideID::Defense, DefenderID::Commander, CommanderID::Commander3, noneA},
         false,
         true,
         4000},
        {{SideID::Defense, DefenderID::Pike, noneC, noneA}, false, false, 5000},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.c.IsArcher(), k.archer) << k.kind;
        EXPECT_EQ(k.c.IsCommander(), k.commander) << k.kind;
        EXPECT_EQ(k.c.KindValue(), k.kind);
    }
}

}  // namespace
