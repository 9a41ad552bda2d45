// The runtime-copy protocol of the upgradeable records: bind a copy to its base and a
// key, add effects from the base value, reset back to the base.
#include "config/AttackConfig.h"
#include "config/ItemsConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TroopStatConfig.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

// Builds a named record from JSON text; fields not in the text keep their defaults, so a test
// states just the values it depends on. The name "test" is what the clone's name is later built
// from.
template <typename T>
std::shared_ptr<T> FromJson(const char* text) {
    tw::Json json = tw::Json::parse(text);
    auto asset = std::make_shared<T>();
    tw::Archive ar = tw::Archive::Reader(json, "test.json");
    ar.Value(*asset);
    EXPECT_TRUE(ar.ok()) << (ar.ok() ? "" : ar.errors()[0].ToString());
    asset->SetName("test");
    return asset;
}

// Holds a base record and a bound deep copy of it. The record, its range, its movement and its
// skill are bound by separate calls, all with the same key and one reset list, so a single Run
// undoes upgrades to any of these parts.
struct Bound {
    // The copy is made from the base in the initializer list, and members are initialized in
    // declaration order, so base must stay declared first.
    std::shared_ptr<TroopStatConfig> base, copy;
    Key key;
    ResetActions reset;
    explicit Bound(const char* json, DefenderID cls = DefenderID::Militia)
        : base(FromJson<TroopStatConfig>(json)), copy(DeepCopy(*base)) {
        copy->RuntimeSetup(key, cls, base.get(), reset);
        copy->range().RuntimeSetup(key, &base->range(), reset);
        copy->move().RuntimeSetup(key, &base->move(), reset);
        // The skill part is optional, so it is bound only when the copy has one.
        if (copy->skillExtra()) copy->skillExtra()->RuntimeSetup(key, base->skillExtra(), reset);
    }
};

// Each update adds its amount to the copy's current value: 3 becomes 5, then 7.
TEST(RuntimeCopy, DefenseAddsUpFromTheBase) {
    Bound b(R"({"defense": 3})");
    UgradeUnitAffect plus2(UpgradeID::Defense, AddType::Add, 2);
    b.copy->RuntimeUpdate(b.key, plus2);
    EXPECT_FLOAT_EQ(b.copy->Defense(), 5);
    b.copy->RuntimeUpdate(b.key, plus2);
    EXPECT_FLOAT_EQ(b.copy->Defense(), 7);
    EXPECT_FLOAT_EQ(b.base->Defense(), 3);  // the shared record is never touched
    EXPECT_EQ(b.copy->name(), "test-RuntimeClone");
}

TEST(RuntimeCopy, PercentsAddFromTheBaseWithoutCompounding) {
    Bound b(R"({"attackDelay": 2})");
    // A percentage is turned into an amount using the base value, here -0.25 of 2, or -0.5 per
    // update. Without a clamp, the total therefore doesn't depend on the order in which upgrades
    // arrive.
    UgradeUnitAffect faster(UpgradeID::AttackDelay, AddType::AddPercent, -0.25f);
    b.copy->RuntimeUpdate(b.key, faster);
    b.copy->RuntimeUpdate(b.key, faster);
    EXPECT_FLOAT_EQ(b.copy->BaseAttackDelay(), 1);  // 2 - 0.5 - 0.5, not 2 * 0.75 * 0.75
}

TEST(RuntimeCopy, ResistanceIsClampedAfterEveryStep) {
    Bound b(R"({"attackEffectResistant": 0.8})");
    UgradeUnitAffect half(UpgradeID::AttackEffectResistant, AddType::AddPercent, 0.5f);
    b.copy->RuntimeUpdate(b.key, half);
    EXPECT_FLOAT_EQ(b.copy->AttackEffectResistant(), 1);
    b.copy->RuntimeUpdate(b.key, half);
    EXPECT_FLOAT_EQ(b.copy->AttackEffectResistant(), 1);
    UgradeUnitAffect down(UpgradeID::AttackEffectResistant, AddType::Add, -3);
    b.copy->RuntimeUpdate(b.key, down);
    EXPECT_FLOAT_EQ(b.copy->AttackEffectResistant(), 0);
}

TEST(RuntimeCopy, SpeedMovesBothBoundsOfEveryRange) {
    Bound b("{}");
    // One Speed upgrade shifts the lower and upper bound of all three ranges by the same amount:
    // the default speed range of 9 to 11 becomes 10 to 12. The walk threshold is not a range and
    // stays at 3.
    b.copy->move().RuntimeUpdate(b.key, UgradeUnitAffect(UpgradeID::Speed, AddType::Add, 1));
    EXPECT_EQ(b.copy->move().speedRange(), glm::vec2(10, 12));
    EXPECT_EQ(b.copy->move().upSpeedRange(), glm::vec2(8, 10));
    EXPECT_EQ(b.copy->move().downSpeedRange(), glm::vec2(12, 16));
    EXPECT_FLOAT_EQ(b.copy->move().walkThreshold(), 3);
}

TEST(RuntimeCopy, SkillScanWindowsChangeTheirUpperBoundOnly) {
    std::vector<tw::SerialError> errors;
    // This loader collects read errors in the vector, which lets the assertion below print the
    // first one if the file did not load.
    ConfigLoader withErrors(TW_TEST_DATA_DIR "/teams", &errors);
    auto base = withErrors.Load<TroopStatConfig>(tw::AssetRef("config/infantry.json"));
    ASSERT_TRUE(base && base->skillExtra()) << (errors.empty() ? "" : errors[0].ToString());
    auto copy = DeepCopy(*base);
    Key key;
    ResetActions reset;
    // Binding the record comes first. It leaves the copy with a skill object of its own, which is
    // then bound and upgraded separately.
    copy->RuntimeSetup(key, DefenderID::Infantry, base.get(), reset);
    // The copy has its own skill, of the class's kind.
    ASSERT_NE(copy->skillExtra(), base->skillExtra());
    ASSERT_NE(dynamic_cast<DefenderInfantrySEC*>(copy->skillExtra()), nullptr);
    copy->skillExtra()->RuntimeSetup(key, base->skillExtra(), reset);
    // Only the second component grows: the Y window goes from (-1, 5) to (-1, 7) and the XZ window
    // from (0, 10) to (0, 11). This differs from Speed, which moves both bounds.
    copy->skillExtra()->RuntimeUpdate(key,
                                      UgradeUnitAffect(UpgradeID::SkillYDistance, AddType::Add, 2));
    copy->skillExtra()->RuntimeUpdate(
        key, UgradeUnitAffect(UpgradeID::SkillXZDistance, AddType::Add, 1));
    EXPECT_EQ(copy->skillExtra()->ScanYDistance(), glm::vec2(-1, 7));
    EXPECT_EQ(copy->skillExtra()->ScanXZDistance(), glm::vec2(0, 11));
    EXPECT_EQ(base->skillExtra()->ScanYDistance(), glm::vec2(-1, 5));
    reset.Run();
    EXPECT_EQ(copy->skillExtra()->ScanYDistance(), glm::vec2(-1, 5));
}

// Binding checks that the skill stored in the record suits the class passed in. An archer's skill
// bound as Militia or as Infantry throws instead of being ignored.
TEST(RuntimeCopy, ASkillOfTheWrongClassIsAProgrammingError) {
    std::vector<tw::SerialError> errors;
    ConfigLoader loader(TW_TEST_DATA_DIR "/teams", &errors);
    auto archer = loader.Load<TroopStatConfig>(tw::AssetRef("config/archer.json"));
    ASSERT_TRUE(archer);
    Key key;
    ResetActions reset;
    auto copy = DeepCopy(*archer);
    EXPECT_THROW(copy->RuntimeSetup(key, DefenderID::Militia, archer.get(), reset),
                 std::logic_error);
    // The second attempt uses a new copy, so nothing the first, interrupted setup left behind can
    // influence it.
    auto again = DeepCopy(*archer);
    EXPECT_THROW(again->RuntimeSetup(key, DefenderID::Infantry, archer.get(), reset),
                 std::logic_error);
}

TEST(RuntimeCopy, ForeignKeysAreIgnoredAndUnknownEffectsLogged) {
    Bound b(R"({"defense": 3})");
    tw::LogCapture log;
    // One more than the bound code is certain to differ, whereas a new random key could match by
    // chance. Codes stay below 2147483647, so the addition can't overflow.
    Key stranger(b.key.code() + 1);
    b.copy->RuntimeUpdate(stranger, UgradeUnitAffect(UpgradeID::Defense, AddType::Add, 2));
    EXPECT_FLOAT_EQ(b.copy->Defense(), 3);
    // A foreign key is an ordinary case: the update returns without a change and without a log
    // entry.
    EXPECT_TRUE(log.Entries().empty());
    // With the right key, an effect this record doesn't handle is logged as an error by name, and
    // the values stay as they were.
    b.copy->RuntimeUpdate(b.key, UgradeUnitAffect(UpgradeID::WinGem, AddType::Add, 2));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Not implement for WinGem"));
    EXPECT_FLOAT_EQ(b.copy->Defense(), 3);

    // A part that was never bound throws, unlike a bound part that is given another key.
    TroopStatRangeConfig unbound;
    EXPECT_THROW(unbound.RuntimeUpdate(b.key, UgradeUnitAffect(UpgradeID::Range, AddType::Add, 1)),
                 std::logic_error);
}

TEST(RuntimeCopy, ResetRestoresUpgradedFieldsAndNeverTouchesOthers) {
    Bound b(R"({"health": 80, "defense": 3, "attackDelay": 1.5, "attackEffectResistant": 0.2,
               "_range": {"_attack": 4, "_chase": 9, "_sight": 18}})");
    b.copy->RuntimeUpdate(b.key, UgradeUnitAffect(UpgradeID::Defense, AddType::Add, 4));
    b.copy->RuntimeUpdate(b.key, UgradeUnitAffect(UpgradeID::AttackDelay, AddType::Add, -1));
    b.copy->RuntimeUpdate(b.key,
                          UgradeUnitAffect(UpgradeID::AttackEffectResistant, AddType::Add, 0.5f));
    // The percentage is applied to each distance from its own base: sight gains half of 18 and
    // becomes 27, and attack gains half of 4 and becomes 6.
    b.copy->range().RuntimeUpdate(b.key,
                                  UgradeUnitAffect(UpgradeID::Range, AddType::AddPercent, 0.5f));
    b.copy->move().RuntimeUpdate(b.key, UgradeUnitAffect(UpgradeID::Speed, AddType::Add, 2));
    EXPECT_FLOAT_EQ(b.copy->range().sight(), 27);
    // One Run puts back the record, its range and its movement, since all of them registered with
    // the same list when they were bound.
    b.reset.Run();
    EXPECT_FLOAT_EQ(b.copy->Defense(), 3);
    EXPECT_FLOAT_EQ(b.copy->BaseAttackDelay(), 1.5f);
    EXPECT_FLOAT_EQ(b.copy->AttackEffectResistant(), 0.2f);
    EXPECT_FLOAT_EQ(b.copy->range().attack(), 4);
    EXPECT_FLOAT_EQ(b.copy->range().sight(), 18);
    // The text gives no movement values, so the range returns to its default of 9 to 11.
    EXPECT_EQ(b.copy->move().speedRange(), glm::vec2(9, 11));
    EXPECT_FLOAT_EQ(b.copy->Health(), 80);
    EXPECT_FLOAT_EQ(b.copy->move().idleThreshold(), 0.1f);
}

// The separate delay needs both conditions: the flag must be true and the class must be Pike or
// Archer. In the other combinations tested, the plain attackDelay of 1.2 is used.
TEST(RuntimeCopy, CommanderAttackDelayDependsOnTheTeamClass) {
    auto s = FromJson<TroopStatConfig>(R"({"attackDelay": 1.2,
        "_commanderExtraStat": {"archerPikeAttackDelay": 2.5}})");
    EXPECT_FLOAT_EQ(s->AttackDelay(true, DefenderID::Infantry), 1.2f);
    EXPECT_FLOAT_EQ(s->AttackDelay(true, DefenderID::Pike), 2.5f);
    EXPECT_FLOAT_EQ(s->AttackDelay(true, DefenderID::Archer), 2.5f);
    EXPECT_FLOAT_EQ(s->AttackDelay(false, DefenderID::Archer), 1.2f);
}

// Shared by two tests below, so a changed force affects both. Keys are the kinds being struck and
// mean different troops in each dictionary: 2000 is Infantry among attackers but Militia among
// defenders. The entry for defender 3000 leaves out its apply flag on purpose of testing the
// default.
const char* kEffects = R"({
  "_deadEffect": {"_type": 2, "_force": 20},
  "_attackerEffects": {"m_keys": [1000, 2000], "m_values": [
     {"_onLandApply": true, "_onLand": {"_force": 5}, "_onBoatApply": false, "_onBoat": {"_force": 1}},
     {"_onLandApply": false, "_onLand": {"_force": 6}, "_onBoatApply": true, "_onBoat": {"_force": 2}}]},
  "_defenderEffects": {"m_keys": [2000, 3000], "m_values": [
     {"_onLandApply": false, "_onLand": {"_force": 7}},
     {"_onLand": {"_force": 8}}]}
})";

TEST(AttackEffects, EffectByStruckKindAndPlace) {
    auto e = FromJson<AttackEffectConfig>(kEffects);
    // Forces in the text above are positive, so -1 is free to mark the cases where no effect is
    // expected.
    struct Case {
        StruckTroop troop;
        float force;  // -1: no effect
    };
    const Case cases[] = {
        {{SideID::Defense, DefenderID::Militia, EnumNone<AttackerID>(), false}, -1},  // not applied
        {{SideID::Defense, DefenderID::Infantry, EnumNone<AttackerID>(), false},
         8},  // default applies
        {{SideID::Defense, DefenderID::Pike, EnumNone<AttackerID>(), false}, -1},   // no entry
        {{SideID::Attack, EnumNone<DefenderID>(), AttackerID::Militia, true}, -1},  // boat off
        {{SideID::Attack, EnumNone<DefenderID>(), AttackerID::Militia, false}, 5},
        {{SideID::Attack, EnumNone<DefenderID>(), AttackerID::Infantry, true}, 2},
        {{SideID::Attack, EnumNone<DefenderID>(), AttackerID::Infantry, false}, -1},
    };
    for (const Case& c : cases) {
        // The pair holds the effect for this hit, null when the struck kind has no entry or its
        // flag for land or boat is off, and the dead effect, which comes back in every case here,
        // even when the first is null.
        auto [effect, dead] = e->GetEffect(c.troop);
        ASSERT_NE(dead, nullptr);
        EXPECT_FLOAT_EQ(dead->force(), 20);
        if (c.force < 0) {
            EXPECT_EQ(effect, nullptr) << static_cast<int>(c.troop.defenderID) << " "
                                       << static_cast<int>(c.troop.attackerID);
        } else {
            ASSERT_NE(effect, nullptr) << c.force;
            EXPECT_FLOAT_EQ(effect->force(), c.force);
        }
    }
    // Defaults of the two entry kinds: defenders are not knocked about on boats.
    EXPECT_TRUE(AttackEffect4Attacker().onBoatApply());
    EXPECT_FALSE(AttackEffect4Defender().onBoatApply());
}

TEST(AttackEffects, UpgradesReachEveryUnitButTheDeadEffect) {
    auto base = FromJson<AttackEffectConfig>(kEffects);
    auto copy = DeepCopy(*base);
    Key key;
    ResetActions reset;
    // Unlike the troop record's parts, the entries in both dictionaries are reached by this one
    // setup call and by the one update after it.
    copy->RuntimeSetup(key, base.get(), reset);
    // An AddPercent of 1 adds the whole base value once more and so doubles it: 5 to 10, 2 to 4, 8
    // to 16. The stun duration doubles as well, from a default the text doesn't set.
    copy->RuntimeUpdate(key, UgradeUnitAffect(UpgradeID::AttackEffect, AddType::AddPercent, 1));
    EXPECT_FLOAT_EQ(copy->attackerEffects()[AttackerID::Militia].onLand().force(), 10);
    EXPECT_FLOAT_EQ(copy->attackerEffects()[AttackerID::Infantry].onBoat().force(), 4);
    EXPECT_FLOAT_EQ(copy->defenderEffects()[DefenderID::Infantry].onLand().force(), 16);
    EXPECT_FLOAT_EQ(copy->attackerEffects()[AttackerID::Militia].onLand().stunDuration(), 6);
    // The dead effect is left out of the upgrade and keeps its 20.
    EXPECT_FLOAT_EQ(copy->deadEffect().force(), 20);
    EXPECT_FLOAT_EQ(base->attackerEffects()[AttackerID::Militia].onLand().force(), 5);
    reset.Run();
    EXPECT_FLOAT_EQ(copy->defenderEffects()[DefenderID::Infantry].onLand().force(), 8);
}

TEST(RuntimeCopy, AttackCopiesItsOwnEffectFile) {
    std::vector<tw::SerialError> errors;
    ConfigLoader loader(TW_TEST_DATA_DIR "/teams", &errors);
    auto base = loader.Load<TroopStatConfig>(tw::AssetRef("config/militia.json"));
    ASSERT_TRUE(base);
    // Both attacks name one file: the loader shares it.
    ASSERT_EQ(base->attackNormal().effect(), base->attackSkill().effect());
    auto copy = DeepCopy(*base);
    // A deep copy of the record still points to the same effect object as the base. Only binding
    // an attack gives it a private one, so upgrading effects before that would have no separate
    // object to work on.
    EXPECT_EQ(copy->attackNormal().effect(), base->attackNormal().effect());  // shared until bound
    Key key;
    ResetActions reset;
    copy->attackNormal().RuntimeSetup(key, &base->attackNormal(), reset);
    copy->attackSkill().RuntimeSetup(key, &base->attackSkill(), reset);
    EXPECT_NE(copy->attackNormal().effect(), base->attackNormal().effect());
    // Each attack clones the effect for itself, although both started from one shared object, so
    // an upgrade to the skill's effect can't reach the normal attack.
    EXPECT_NE(copy->attackNormal().effect(), copy->attackSkill().effect());
    EXPECT_EQ(copy->attackNormal().effect()->name(), "effect-RuntimeClone");
    // Only the skill attack is updated: half of its base 20 is added to give 30, while the normal
    // attack stays at 10.
    copy->attackSkill().RuntimeUpdate(
        key, UgradeUnitAffect(UpgradeID::SkillAttackDamage, AddType::AddPercent, 0.5f));
    EXPECT_FLOAT_EQ(copy->attackSkill().damage(), 30);
    EXPECT_FLOAT_EQ(copy->attackNormal().damage(), 10);
}

// Whole-number values drop the fraction of each added amount, not of the total, so small upgrades
// can be lost completely. The two cost scales are kept between 0 and 1.
TEST(TeamTunables, IntegersTruncateAndScalesClamp) {
    auto base = FromJson<TeamStatConfig>("{}");
    auto copy = DeepCopy(*base);
    Key key;
    ResetActions reset;
    copy->RuntimeSetup(key, base.get(), reset);
    copy->RuntimeUpdate(key, UgradeUnitAffect(UpgradeID::Energy, AddType::AddPercent, 0.5f));
    EXPECT_EQ(copy->EnergyMax(), 4);  // 1.5 truncated to 1
    // The base is 3, so the step before added 1 of 1.5, and this one adds 0 of 0.6. Summed first,
    // the two would have made 2.1 and raised the maximum to 5.
    copy->RuntimeUpdate(key, UgradeUnitAffect(UpgradeID::Energy, AddType::AddPercent, 0.2f));
    EXPECT_EQ(copy->EnergyMax(), 4);  // 0.6 truncated to 0
    copy->RuntimeUpdate(key, UgradeUnitAffect(UpgradeID::TeamTroopCount, AddType::Add, -1.7f));
    EXPECT_EQ(copy->TroopCount(), 8);  // toward zero: -1

    UgradeUnitAffect cheaper(UpgradeID::SkillUpgradeCost, AddType::Add, -0.3f);
    copy->RuntimeUpdate(key, cheaper);
    copy->RuntimeUpdate(key, cheaper);
    EXPECT_NEAR(copy->SkillUpgradeCostScale(), 0.4f, 1e-6);
    // Starting from 0.4, the steps give 0.1, then -0.2 raised to 0, then 0 again.
    for (int i = 0; i < 3; ++i) copy->RuntimeUpdate(key, cheaper);
    EXPECT_FLOAT_EQ(copy->SkillUpgradeCostScale(), 0);
    // The upper limit equals the starting scale of 1, so an upgrade can lower a cost but not push
    // it above its normal level.
    copy->RuntimeUpdate(key, UgradeUnitAffect(UpgradeID::ItemUpgradeCost, AddType::Add, 5));
    EXPECT_FLOAT_EQ(copy->ItemUpgradeCostScale(), 1);
    reset.Run();
    EXPECT_EQ(copy->EnergyMax(), 3);
    EXPECT_EQ(copy->TroopCount(), 9);
    EXPECT_FLOAT_EQ(copy->SkillUpgradeCostScale(), 1);
}

// An Add effect returns its own amount whatever the base is; AddPercent multiplies the base. The
// int overload truncates toward zero, so 2.25 gives 2 and -2.25 gives -2 rather than -3. For a
// vector the percentage works on each component, while a plain amount is used for both.
TEST(TeamTunables, AddAmountOverloads) {
    UgradeUnitAffect pct(UpgradeID::Range, AddType::AddPercent, 0.25f);
    UgradeUnitAffect add(UpgradeID::Range, AddType::Add, 1.9f);
    EXPECT_FLOAT_EQ(CalculateAddAmount(8.f, pct), 2);
    EXPECT_FLOAT_EQ(CalculateAddAmount(8.f, add), 1.9f);
    EXPECT_EQ(CalculateAddAmount(9, pct), 2);
    EXPECT_EQ(CalculateAddAmount(9, add), 1);
    EXPECT_EQ(CalculateAddAmount(-9, pct), -2);
    EXPECT_EQ(CalculateAddAmount(glm::vec2(4, 8), pct), glm::vec2(1, 2));
    EXPECT_EQ(CalculateAddAmount(glm::vec2(4, 8), add), glm::vec2(1.9f, 1.9f));
}

TEST(Items, LookupFillAndCooldownUpgrade) {
    ItemsConfig items;
    // A missing item, like the sentinel, gives a null pointer here, not the exception thrown by
    // the keyed sound lookups.
    EXPECT_EQ(items.Item(ItemID::Bomb), nullptr);
    EXPECT_EQ(items.Item(EnumNone<ItemID>()), nullptr);
    ItemConfig bomb;
    bomb.SetItem(ItemID::Bomb, "Bomb", true, 12);
    items.items().Set(ItemID::Bomb, bomb);
    // Adds an entry for each ItemID still missing, which makes nine, and leaves existing ones
    // alone: Bomb keeps its 12 while the new Mines entry gets its own id and the default cooldown
    // of 20.
    items.FillItems();
    EXPECT_EQ(items.items().Count(), 9);
    EXPECT_FLOAT_EQ(items.Item(ItemID::Bomb)->Cooldown(), 12);  // kept
    EXPECT_EQ(items.Item(ItemID::Mines)->itemID(), ItemID::Mines);
    EXPECT_FLOAT_EQ(items.Item(ItemID::Mines)->Cooldown(), 20);

    ItemConfig copy;
    // The copy is filled by way of the serialized form, so it is a separate object and the entry
    // in the list can serve as its base.
    CopyThroughJson(*items.Item(ItemID::Bomb), copy);
    Key key;
    ResetActions reset;
    copy.RuntimeSetup(key, items.Item(ItemID::Bomb), reset);
    // Half of the base 12 is taken off, giving 6; the name is not affected, and the reset below
    // restores 12.
    copy.RuntimeUpdate(key, UgradeUnitAffect(UpgradeID::ItemCooldown, AddType::AddPercent, -0.5f));
    EXPECT_FLOAT_EQ(copy.Cooldown(), 6);
    EXPECT_EQ(copy.Name(), "Bomb");
    reset.Run();
    EXPECT_FLOAT_EQ(copy.Cooldown(), 12);
}

}  // namespace
