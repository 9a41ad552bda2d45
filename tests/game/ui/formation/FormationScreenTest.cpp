// The formation screen over the real game: what each track shows and charges, the
// militia class choice, equipping and levelling items, refused purchases and the energy
// refill; every change is checked in the save on disk.
#include "../screens/ScreensFixture.h"

#include "ui/framework/UIFrame.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/FormationClassSelector.h"
#include "ui/screens/FormationItemSelector.h"
#include "ui/screens/FormationSelectableBtn.h"
#include "ui/screens/FormationUpgradeZone.h"
#include "ui/screens/FormationWindow.h"
#include "ui/screens/TutorialWindow.h"

#include "config/TroopsConfig.h"
#include "flow/AssetLoader.h"
#include "presentation/HomeStage.h"

#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "config/UpgradeConfig.h"
#include "flow/Shortcut.h"
#include "presentation/EmojiHelper.h"
#include "progress/Inventory.h"
#include "progress/MapProgress.h"
#include "progress/ProgressTeam.h"
#include "progress/save/LumoSave.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

#include <fmt/format.h>

namespace {

// Drives the real formation window from boot to save file. The tests boot to the home state, set
// up progress directly, then call Open, which fills the window and zone pointers that Shown and
// PressUpgrade rely on. A purchase takes two steps: a click on a choice or track selects it, and
// PressUpgrade then buys whatever is selected. The small accessors fetch Progress::data() on each
// call, so they still read the live tree after a test has torn the game down and booted it again.
// Saved gives a separate tree loaded from disk, to be compared with the live one.
class FormationScreenTest : public ScreensFixture {
protected:
    Inventory& Wallet() const { return Progress::data()->inventory(); }
    int Coins() const { return Wallet()[CurrencyID::Coin]; }
    int Gems() const { return Wallet()[CurrencyID::Gem]; }
    // Returns a reference into the live formation, so tests can compare its address with the team
    // the zone or a card points to.
    ProgressTeam& Team(size_t i) const { return Progress::data()->formation().teams()[i]; }
    const UpgradesConfig& Upgrades() const { return *Shortcut::Config()->Upgrades(); }

    // Opens the screen on the requested team and waits until the zone shows it.
    void Open(ProgressTeam* request) {
        // ASSERT macros return from the function they stand in, which is why Open returns void and
        // hands its results over through the two fields.
        window = ui()->GetWindow<FormationWindow>(WindowID::Formation);
        ASSERT_NE(window, nullptr);
        // The request must be in place before ShowWindow below, since the window picks its team
        // while it is being shown.
        window->RequestShowTeamBeforeOnShow(request);
        // As the map does: it hides itself and shows the formation.
        if (auto* map = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Map); map && map->IsOpen())
            ui()->frame()->HideWindow(WindowID::Map);
        ui()->frame()->ShowWindow(WindowID::Formation);
        ASSERT_TRUE(window->IsOpen());
        zone = window->upgradeZone();
        ASSERT_NE(zone, nullptr);
        // The window counts as open before the zone has a team, so the wait is bounded and fails
        // the assertion if none arrives.
        ASSERT_TRUE(RunUntil([&] { return zone->showingTeam() != nullptr; }, 600));
    }
    void Earn(CurrencyID id, int amount) { Wallet().OnEarn(id, amount); }
    bool Shown(const tw::Component* part) const { return zone->Shown(part); }
    // Invokes the listeners directly instead of simulating a pointer. With no listener attached
    // the press does nothing, which the refusal tests build on.
    void PressUpgrade() { zone->upgradeBtn()->onClick.Invoke(); }
    std::string PriceLabel(int price) const {
        return fmt::format("Upgrade: {0} {1}", price, EmojiHelper::Coin);
    }
    // The tree as the save file on disk holds it now.
    std::unique_ptr<ProgressData> Saved() const {
        // Writes out a save that is still pending, as Load would otherwise read an older state of
        // the file.
        Progress::FlushPendingSave();
        return Orvel::LumoSave::LumoSave::Load<ProgressData>();
    }

    FormationWindow* window = nullptr;
    FormationUpgradeZone* zone = nullptr;
};

}  // namespace

TEST_F(FormationScreenTest, MilitiaTeamOffersTheClassChoiceAndNoSkillOrClassLevel) {
    BootToHome();
    Open(&Team(0));
    EXPECT_EQ(zone->showingTeam(), &Team(0));
    EXPECT_EQ(window->commanderUIs().size(), Progress::data()->formation().teams().size());
    EXPECT_TRUE(Shown(zone->classSelector()));
    EXPECT_FALSE(Shown(zone->skillNextLevelBtn()));
    EXPECT_FALSE(Shown(zone->classNextLevelBtn()));
    EXPECT_FALSE(Shown(zone->itemSelector()));  // the wallet holds no item
    EXPECT_FALSE(Shown(zone->itemNextLevelBtn()));
    // Nothing is selected yet, so there is nothing to buy; the button appears with the first click
    // on a choice.
    EXPECT_FALSE(zone->upgradeBtnShown());
    EXPECT_FALSE(Shown(zone->energyRecoverBtn()));
}

TEST_F(FormationScreenTest, AnUnownedRequestSelectsTheFirstCardAnOwnedOneItsCard) {
    BootToHome();
    // A local team that is not in the saved formation, so no card can match it and the window has
    // to fall back to the first.
    ProgressTeam stranger(99, CommanderID::Commander0);
    Open(&stranger);
    EXPECT_EQ(zone->showingTeam(), &Team(0));
    // Hidden so that the second Open is a new show, with its own request.
    ui()->frame()->HideWindow(WindowID::Formation);
    Open(&Team(1));
    EXPECT_EQ(zone->showingTeam(), &Team(1));
    EXPECT_EQ(window->currentTab()->progressTeam(), &Team(1));
}

TEST_F(FormationScreenTest, AMilitiaTeamBecomesEachClassForSixCoins) {
    // The order matches the selector's buttons: index 0 is infantry, 1 archer, 2 pike. Other tests
    // use the same indices.
    const std::vector<DefenderID> classes{DefenderID::Infantry, DefenderID::Archer,
                                          DefenderID::Pike};
    for (size_t i = 0; i < classes.size(); ++i) {
        SCOPED_TRACE(fmt::format("{0}", classes[i]));
        // Buying a class changes the team for good, so each pass needs a new game. The first
        // TearDown undoes the SetUp that gtest ran, and the last SetUp is undone by gtest's own
        // TearDown, which keeps the calls paired.
        TearDown();
        SetUp();
        BootToHome();
        // A new wallet holds no coins, so 8 earned less the price of 6 must leave the 2 checked
        // below.
        Earn(CurrencyID::Coin, 8);
        Open(&Team(0));
        FormationClassSelector* selector = zone->classSelector();
        ASSERT_EQ(selector->classButtons().size(), 3u);
        EXPECT_EQ(selector->coinPrice(), 6);
        selector->classButtons()[i]->Click();
        EXPECT_TRUE(selector->classButtons()[i]->selected());
        EXPECT_TRUE(zone->upgradeBtnShown());
        EXPECT_TRUE(zone->upgradeAffordable());
        EXPECT_EQ(zone->upgradeBtnText(), PriceLabel(6));
        // The title already names the level the purchase would give, before anything is paid.
        EXPECT_NE(zone->titleText().find("Level 1"), std::string::npos) << zone->titleText();
        PressUpgrade();
        EXPECT_EQ(Team(0).classID(), classes[i]);
        EXPECT_EQ(Team(0).classLevel(), 1);
        EXPECT_EQ(Coins(), 2);
        EXPECT_FALSE(zone->upgradeBtnShown());
        EXPECT_FALSE(Shown(zone->classSelector()));
        EXPECT_TRUE(Shown(zone->classNextLevelBtn()));
        EXPECT_TRUE(Shown(zone->skillNextLevelBtn()));
        // The team's card must follow the change too, not just the zone that made it.
        EXPECT_EQ(window->commanderUIs()[0]->progressTeam()->classID(), classes[i]);
        std::unique_ptr<ProgressData> saved = Saved();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->formation().teams()[0].classID(), classes[i]);
        EXPECT_EQ(saved->inventory()[CurrencyID::Coin], 2);
    }
}

TEST_F(FormationScreenTest, ARefusedPurchaseShowsGreyAndChangesNothing) {
    BootToHome();
    // One coin short of the class price of 6.
    Earn(CurrencyID::Coin, 5);
    Open(&Team(0));
    zone->classSelector()->classButtons()[1]->Click();
    EXPECT_TRUE(zone->upgradeBtnShown());
    EXPECT_FALSE(zone->upgradeAffordable());
    // An unaffordable purchase is refused by leaving the button without listeners, so the press
    // below has nothing to run.
    EXPECT_EQ(zone->upgradeBtn()->onClick.listenerCount(), 0u);
    // An unchanged request number after the press shows that no save was even asked for, which
    // equal coins and class alone would not prove.
    const int saves = Orvel::LumoSave::LumoSave::lastSaveRequestID();
    PressUpgrade();
    EXPECT_EQ(Team(0).classID(), DefenderID::Militia);
    EXPECT_EQ(Coins(), 5);
    EXPECT_EQ(Orvel::LumoSave::LumoSave::lastSaveRequestID(), saves);
}

// Each track's next step: price from the upgrade tables, the step bought, the level
// raised, the coins taken, and the step's effects on the team's statistics.
TEST_F(FormationScreenTest, EachTrackChargesItsTablePriceAndRaisesItsLevel) {
    BootToHome();
    Earn(CurrencyID::Coin, 1000);
    // Set directly, so no coins are taken; the class starts at level 1 and the skill at level 0.
    Team(0).SetClass(DefenderID::Archer);
    Wallet().OnEarn(ItemID::Bomb);
    // Index 0 is the Bomb, the sole item in this new wallet.
    Wallet().OnEquip(0);
    Team(0).SetEquip(ItemID::Bomb);
    Open(&Team(0));

    struct Track {
        const char* name;
        FormationSelectableBtn* btn;
        std::function<int()> level;
        int cost;
    };
    // Entry n of a table holds the step from level n to n + 1. Class and item stand at level 1 and
    // read entry 1, while the skill stands at 0 and reads entry 0. The costs are taken unscaled,
    // so this holds only while the shipped skill and item scales leave these prices as they are.
    const std::vector<Track> tracks{
        {"class", zone->classNextLevelBtn(), [&] { return Team(0).classLevel(); },
         (*Upgrades().Class())[DefenderID::Archer][1].Cost()},
        {"skill", zone->skillNextLevelBtn(), [&] { return Team(0).skillLevel(); },
         (*Upgrades().Skill())[DefenderID::Archer][0].Cost()},
        {"item", zone->itemNextLevelBtn(), [&] { return Team(0).itemLevel(); },
         Upgrades().Item()->GetItem(ItemID::Bomb)[1].Cost()},
    };
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(Shown(t.btn));
        EXPECT_EQ(t.btn->priceText(), fmt::format("{0} {1}", t.cost, EmojiHelper::Coin));
        // Read anew for each track, because the purchases before it have already lowered the
        // balance.
        const int coins = Coins(), level = t.level();
        t.btn->Click();
        EXPECT_TRUE(t.btn->selected());
        EXPECT_EQ(zone->upgradeBtnText(), PriceLabel(t.cost));
        PressUpgrade();
        EXPECT_EQ(t.level(), level + 1);
        EXPECT_EQ(Coins(), coins - t.cost);
    }
    // The team now fights with exactly the effects of the steps it owns, in table order.
    std::vector<UpgradeID> expected;
    // Collects the effects of the first count steps of one table, keeping their order.
    auto add = [&](const LevelList& levels, int count) {
        for (int i = 0; i < count; ++i)
            for (const UgradeUnitAffect& a : levels[static_cast<size_t>(i)].Affects())
                expected.push_back(a.AffectID());
    };
    // The counts are the levels reached above: class 1 to 2, skill 0 to 1, item 1 to 2. The
    // vectors are compared element by element, so the sequence class, skill, commander, item
    // matters as much as the content.
    add((*Upgrades().Class())[DefenderID::Archer], 2);
    add((*Upgrades().Skill())[DefenderID::Archer], 1);
    for (const UgradeUnitAffect& a :
         Upgrades().Commander()->GetCommander(Team(0).commanderID())->Affects())
        expected.push_back(a.AffectID());
    add(Upgrades().Item()->GetItem(ItemID::Bomb), 2);
    std::vector<UpgradeID> granted;
    for (const UgradeUnitAffect& a : Team(0).RuntimeStat()->affectUnits())
        granted.push_back(a.AffectID());
    EXPECT_EQ(granted, expected);
    std::unique_ptr<ProgressData> saved = Saved();
    ASSERT_NE(saved, nullptr);
    const ProgressTeam& s = saved->formation().teams()[0];
    EXPECT_EQ(s.classLevel(), 2);
    EXPECT_EQ(s.skillLevel(), 1);
    EXPECT_EQ(s.itemLevel(), 2);
}

TEST_F(FormationScreenTest, NoNextLevelAtLevelThree) {
    BootToHome();
    Earn(CurrencyID::Coin, 1000);
    Team(0).SetClass(DefenderID::Pike);
    Team(0).SetEquip(ItemID::Mines);
    // Two raises take class and item from level 1 to 3; the skill starts at 0 and needs the three
    // raises that follow.
    for (int i = 0; i < 2; ++i) {
        Team(0).IncreaseClassLevel();
        Team(0).IncreaseItemLevel();
    }
    for (int i = 0; i < 3; ++i) Team(0).IncreaseSkillLevel();
    Open(&Team(0));
    // With 1000 coins in the wallet, the buttons can be missing only because no step is left, not
    // because of the price.
    EXPECT_FALSE(Shown(zone->classNextLevelBtn()));
    EXPECT_FALSE(Shown(zone->skillNextLevelBtn()));
    EXPECT_FALSE(Shown(zone->itemNextLevelBtn()));
    EXPECT_FALSE(Shown(zone->classSelector()));
}

TEST_F(FormationScreenTest, ScaledSkillPricesRoundUp) {
    // Scale 0.92 on the archer skill steps 110, 200, 300: 101.2 -> 102, 184, 276.
    OverlayContent("config/upgrades/skill.json",
                   R"({"_infantryLevels": [{"_cost": 110}, {"_cost": 200}, {"_cost": 300}],
                       "_archerLevels": [{"_cost": 110}, {"_cost": 200}, {"_cost": 300}],
                       "_pikeLevels": [{"_cost": 110}, {"_cost": 200}, {"_cost": 300}]})");
    // Both overlays are laid before the boot, so that the game starts with these prices and
    // scales.
    OverlayContent(
        "config/team-stat.json",
        R"({"_skillUpgradeCostScale": 0.92, "_itemUpgradeCostScale": 0.5, "_troopCount": 9,
                       "_bonusCoinPerWin": 0, "_itemCastMaxTime": 1, "_energyMax": 3, "_winGem": 0,
                       "_warHornMaxRecoverTroop": 3})");
    BootToHome();
    Team(0).SetClass(DefenderID::Archer);
    // Pairs of current level and price of the next step. 200 and 300 scale to the whole numbers
    // 184 and 276, so rounding up must not let a tiny floating-point excess turn them into 185 or
    // 277.
    const std::vector<std::pair<int, int>> levelPrice{{0, 102}, {1, 184}, {2, 276}};
    for (auto [level, price] : levelPrice) {
        SCOPED_TRACE(level);
        EXPECT_EQ(FormationUpgradeZone::SkillPrice(Upgrades(), Team(0)), price);
        Team(0).IncreaseSkillLevel();
    }
    // After the third raise no step is left, and that is reported as an empty optional, not as a
    // price of 0.
    EXPECT_EQ(FormationUpgradeZone::SkillPrice(Upgrades(), Team(0)), std::nullopt);
    Team(0).SetEquip(ItemID::Bomb);  // item step 1 of the shipped table, halved and rounded up
    // Adding 1 before the integer division rounds a half up: a cost of 25 would give 13, a cost of
    // 24 gives 12.
    EXPECT_EQ(FormationUpgradeZone::ItemPrice(Upgrades(), Team(0)),
              (Upgrades().Item()->GetItem(ItemID::Bomb)[1].Cost() + 1) / 2);
    Earn(CurrencyID::Coin, 102 - 1);
    // Team 0 has used up its skill steps, so the purchase through the screen is made with team 1,
    // still at skill level 0.
    Team(1).SetClass(DefenderID::Archer);
    Open(&Team(1));
    zone->skillNextLevelBtn()->Click();
    EXPECT_EQ(zone->upgradeBtnText(), PriceLabel(102));
    EXPECT_FALSE(zone->upgradeAffordable());
    Earn(CurrencyID::Coin, 1);
    // Selected again after the last coin arrives, so that the zone weighs the price against the
    // new balance.
    zone->skillNextLevelBtn()->Click();
    ASSERT_TRUE(zone->upgradeAffordable());
    PressUpgrade();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Team(1).skillLevel(), 1);
}

TEST_F(FormationScreenTest, EquippingAnOwnedItemIsFreeThenItLevels) {
    BootToHome();
    Wallet().OnEarn(ItemID::Warhammer);
    Wallet().OnEarn(ItemID::Bomb);
    Earn(CurrencyID::Coin, 3);
    Open(&Team(1));
    ASSERT_TRUE(Shown(zone->itemSelector()));
    ASSERT_EQ(zone->itemSelector()->itemButtons().size(), 2u);
    // The buttons follow the order in which the items were earned, so index 1 is the Bomb.
    zone->itemSelector()->itemButtons()[1]->Click();
    EXPECT_EQ(zone->upgradeBtnText(), "Equip");
    ASSERT_TRUE(zone->upgradeAffordable());
    PressUpgrade();
    EXPECT_EQ(Team(1).itemID(), ItemID::Bomb);
    EXPECT_EQ(Team(1).itemLevel(), 1);
    // Equipping moves the item out of the wallet; the Warhammer that was not chosen stays.
    EXPECT_EQ(Wallet().items(), std::vector<ItemID>{ItemID::Warhammer});
    EXPECT_EQ(Coins(), 3);
    EXPECT_FALSE(Shown(zone->itemSelector()));
    ASSERT_TRUE(Shown(zone->itemNextLevelBtn()));
    // The next level costs more than 3 coins: refused, then paid once the coins are there.
    const int price = *FormationUpgradeZone::ItemPrice(Upgrades(), Team(1));
    // Guards the two halves below: at a price of 3 or less the first press would succeed and the
    // top-up would not be positive.
    ASSERT_GT(price, 3);
    zone->itemNextLevelBtn()->Click();
    EXPECT_FALSE(zone->upgradeAffordable());
    PressUpgrade();
    EXPECT_EQ(Team(1).itemLevel(), 1);
    // Brings the balance to exactly the price, so the purchase must end at 0 coins.
    Earn(CurrencyID::Coin, price - 3);
    zone->itemNextLevelBtn()->Click();
    PressUpgrade();
    EXPECT_EQ(Team(1).itemLevel(), 2);
    EXPECT_EQ(Coins(), 0);
    std::unique_ptr<ProgressData> saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->formation().teams()[1].itemID(), ItemID::Bomb);
    EXPECT_EQ(saved->formation().teams()[1].itemLevel(), 2);
    EXPECT_EQ(saved->inventory().items(), std::vector<ItemID>{ItemID::Warhammer});
}

TEST_F(FormationScreenTest, AnExhaustedTeamRefillsForTenGems) {
    struct Case {
        int gems;
        int energyAfter;
        int gemsAfter;
    };
    // One gem short, exactly enough, and more than enough. With 9 the press changes nothing; with
    // 10 the energy goes to 3 and no gems remain; with 25 the same refill leaves 15.
    for (Case c : {Case{9, 0, 9}, Case{10, 3, 0}, Case{25, 3, 15}}) {
        SCOPED_TRACE(c.gems);
        TearDown();
        SetUp();
        BootToHome();
        // A single lost battle is enough to bring the team to 0 energy, the state in which the
        // refill is offered.
        Team(0).OnBattleEnd(false);
        ASSERT_EQ(Team(0).energy(), 0);
        Earn(CurrencyID::Gem, c.gems);
        Open(&Team(0));
        ASSERT_TRUE(Shown(zone->energyRecoverBtn()));
        // rfind with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(zone->energyText().rfind("Recover in ", 0), 0u) << zone->energyText();
        EXPECT_EQ(zone->energyText(), "Recover in " + FormationUpgradeZone::LongTimeString(
                                                          Team(0).energyRecoverTick()));
        zone->energyRecoverBtn()->onClick.Invoke();
        EXPECT_EQ(Team(0).storedEnergy(), c.energyAfter);
        EXPECT_EQ(Gems(), c.gemsAfter);
        // The button goes away after a refill and stays after a refusal.
        EXPECT_EQ(Shown(zone->energyRecoverBtn()), c.energyAfter == 0);
        std::unique_ptr<ProgressData> saved = Saved();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->inventory()[CurrencyID::Gem], c.gemsAfter);
    }
}

TEST_F(FormationScreenTest, TheCloseButtonReturnsToTheMap) {
    BootToHome();
    Open(&Team(0));
    // Open hid the map if it was up, so closing has to bring it back.
    window->OnCloseBtnPressed();
    EXPECT_FALSE(window->IsOpen());
    Orvel::LumoUI::Window* map = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Map);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsOpen());
}

TEST_F(FormationScreenTest, TheTutorialTeachesTheArcherChoiceAndPaysTheMissingCoins) {
    BootToHome();
    // Marks the map's step as done, so that the tutorial goes on with the formation steps.
    Progress::data()->map().OnTutorialShowDone(TutorialID::MapTapCommander);
    // Fewer than the 6 a class costs, so the tutorial has to add 4.
    Earn(CurrencyID::Coin, 2);
    Open(&Team(0));
    TutorialWindow* tutorial = ui()->GetWindow<TutorialWindow>(WindowID::Tutorial);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(
        RunUntil([&] { return tutorial->shownStep() == TutorialID::FormationTapArcher; }, 600));
    EXPECT_EQ(Coins(), 6);  // topped up to the class price
    zone->classSelector()->classButtons()[1]->Click();
    ASSERT_TRUE(
        RunUntil([&] { return tutorial->shownStep() == TutorialID::FormationTapUpgrade; }, 600));
    PressUpgrade();
    EXPECT_EQ(Team(0).classID(), DefenderID::Archer);
    EXPECT_EQ(Coins(), 0);
    // The purchase itself completes the step: it is recorded as the last one shown, and no further
    // step follows.
    EXPECT_EQ(Progress::data()->map().LastTutorialShow(), TutorialID::FormationTapUpgrade);
    EXPECT_FALSE(tutorial->shownStep().has_value());
}

TEST_F(FormationScreenTest, TheHomeStageShowsTheSelectedTeamAndReleasesItsModels) {
    BootToHome();
    tw::GameObject* root = tw::World::Get().CreateObject("HomeStage");
    root->AddComponent<HomeStage>();
    // The formation window finds the stage when its group is built again.
    ui()->frame()->ReActiveGroup(GroupID::Home);
    Open(&Team(0));
    HomeStage* stage = window->homeStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->gameObject().activeSelf());
    // The two models load over several frames, so both pointers are awaited before their
    // references are compared.
    ASSERT_TRUE(RunUntil([&] { return stage->commander() && stage->defender(); }, 600));
    const TroopsAssetConfig* refs = Shortcut::Config()->TroopsAsset();
    EXPECT_EQ(stage->commanderAR(), refs->GetCommanderAR(Team(0).commanderID()));
    EXPECT_EQ(stage->defenderAR(), refs->GetDefenderAR(DefenderID::Militia, 0));
    // Kept to prove below that the same object survives the class change, not an equal copy loaded
    // again.
    tw::GameObject* commander = stage->commander();

    // Choosing a class swaps only the defender.
    Earn(CurrencyID::Coin, 6);
    zone->classSelector()->classButtons()[2]->Click();
    PressUpgrade();
    ASSERT_TRUE(RunUntil(
        [&] {
            // Both conditions are needed, as the reference can name the new model before the model
            // itself is there. The second argument is 1 for the class just bought, while the
            // militia used 0.
            return stage->defenderAR() == refs->GetDefenderAR(DefenderID::Pike, 1) &&
                   stage->defender();
        },
        600));
    EXPECT_EQ(stage->commander(), commander);
    // The commander, the militia and the pike: the replaced model stays loaded until the stage is
    // cleared.
    EXPECT_EQ(stage->loadedARs().size(), 3u);

    window->OnCloseBtnPressed();
    EXPECT_FALSE(stage->gameObject().activeSelf());
    // Copied by value, because the clearing below can empty or destroy the stage's own set.
    const std::set<tw::AssetRef> loaded = stage->loadedARs();
    ui()->ClearHome().Forget();
    AssetLoader* loader = gm()->Wingman()->assetLoader();
    // A null result for each reference shows that the loader no longer holds the asset.
    for (const tw::AssetRef& ref : loaded) EXPECT_EQ(loader->GetInstantAsset(ref), nullptr);
}
