// The shop over the real game: chest cards, their chance lists as the draw computes
// them, buying a chest for gems (refused without them) and opening one.
#include "../screens/ScreensFixture.h"

#include "ui/framework/UIFrame.h"
#include "ui/screens/NotiMessage.h"
#include "ui/screens/NotiWindow.h"
#include "ui/screens/ShopChestPane.h"
#include "ui/screens/ShopChestUI.h"
#include "ui/screens/ShopWindow.h"

#include "config/ChestsConfig.h"
#include "config/GameConfig.h"
#include "flow/Shortcut.h"
#include "presentation/EmojiHelper.h"
#include "progress/Inventory.h"
#include "progress/save/LumoSave.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

#include <fmt/format.h>

namespace {

// Drives the shop window of a booted game and checks what the cards show, what a press does to the
// inventory and what reaches the save. BootToHome has to come first, then Open, which fills the
// shop and pane pointers that Card and Press go through. Results are read back from the live
// progress data, the notification window and a freshly loaded save. The rate text test needs none
// of this: it formats draw tables written by hand.
class ShopScreenTest : public ScreensFixture {
protected:
    Inventory& Wallet() const { return Progress::data()->inventory(); }
    // Returns void because gtest's fatal assertions require it; a failed one leaves this helper,
    // not the calling test.
    void Open() {
        shop = ui()->GetWindow<ShopWindow>(WindowID::Shop);
        ASSERT_NE(shop, nullptr);
        ui()->frame()->ShowWindow(WindowID::Shop);
        ASSERT_TRUE(shop->IsOpen());
        ASSERT_FALSE(shop->Panes().empty());
        // The cast gives null when the first pane is of another type, which the next check
        // reports.
        pane = dynamic_cast<ShopChestPane*>(shop->Panes()[0]);
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->chestUIs().size(), 3u);
    }
    // Cards are in the order of ChestID's declaration.
    ShopChestUI* Card(ChestID id) const {
        // Counts the values declared before id. If id has no card, at() throws std::out_of_range
        // instead of reading past the list.
        size_t i = 0;
        for (ChestID each : EnumValues<ChestID>()) {
            if (each == id) break;
            ++i;
        }
        return pane->chestUIs().at(i);
    }
    void Press(ChestID id) const { Card(id)->openBtn()->onClick.Invoke(); }
    // Gives an empty string while the window or its box does not exist, so a comparison fails
    // instead of dereferencing null.
    std::string Message() const {
        NotiWindow* noti = ui()->GetWindow<NotiWindow>(WindowID::Noti);
        return noti && noti->messageBox() ? noti->messageBox()->message() : "";
    }
    // The flush comes first, or the load could miss a save that is still pending. The result is a
    // separate object from the live data, so it shows what was really stored.
    std::unique_ptr<ProgressData> Saved() const {
        Progress::FlushPendingSave();
        return Orvel::LumoSave::LumoSave::Load<ProgressData>();
    }

    ShopWindow* shop = nullptr;
    ShopChestPane* pane = nullptr;
};

}  // namespace

TEST(ShopChestRates, OneLinePerEntryWithOneDecimal) {
    struct Case {
        ChestID chest;
        ChestDrawTable table;
        std::string text;
    };
    // ids and percents are parallel lists, and the shares are fractions of 1: 0.125 prints as
    // 12.5%. Gem ids print as plain numbers, item and commander ids by enumerator name. An empty
    // table gives an empty text.
    const std::vector<Case> cases{
        {ChestID::Gem, {{25, 100}, {0.125f, 0.875f}}, "25: 12.5%\n100: 87.5%\n"},
        {ChestID::Item,
         {{static_cast<int>(ItemID::Warhammer), static_cast<int>(ItemID::Bomb)}, {0.02f, 0.98f}},
         "Warhammer: 2.0%\nBomb: 98.0%\n"},
        {ChestID::Commander,
         {{static_cast<int>(CommanderID::Commander0)}, {1.f}},
         "Commander0: 100.0%\n"},
        {ChestID::Gem, {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShopChestUI::RateText(c.chest, c.table), c.text);
}

TEST_F(ShopScreenTest, EachCardListsTheChancesTheDrawComputes) {
    BootToHome();
    Wallet().OnEarn(ItemID::Bomb);  // an owned item gets the owned share
    Open();
    for (ChestID id : EnumValues<ChestID>()) {
        SCOPED_TRACE(fmt::format("{0}", id));
        const ChestConfig& config = Shortcut::Config()->Chests()->GetChest(id);
        const ChestDrawTable table = ShopChestUI::DrawTable(config);
        // An empty table formats to an empty text, so without this check a blank card could pass
        // the comparison below.
        ASSERT_FALSE(table.ids.empty());
        EXPECT_EQ(Card(id)->rateText(), ShopChestUI::RateText(id, table));
        EXPECT_EQ(Card(id)->quantityText(), "0");
    }
    const ChestDrawTable items =
        ShopChestUI::DrawTable(Shortcut::Config()->Chests()->GetChest(ChestID::Item));
    auto bomb = std::find(items.ids.begin(), items.ids.end(), static_cast<int>(ItemID::Bomb));
    ASSERT_NE(bomb, items.ids.end());
    // The bomb's position in ids picks its share in percents; 0.02 is the fraction a card prints
    // as 2.0%.
    EXPECT_FLOAT_EQ(items.percents[static_cast<size_t>(bomb - items.ids.begin())], 0.02f);
}

TEST_F(ShopScreenTest, BuyingAChestTakesItsGemPriceAndIsRefusedWithoutThem) {
    BootToHome();
    Open();
    ShopChestUI* card = Card(ChestID::Item);
    const int price = card->gemPrice();
    EXPECT_EQ(card->buttonText(), fmt::format("{0} {1}", price, EmojiHelper::Gem));
    EXPECT_FALSE(card->buttonActs());
    // Remembered so that the refused press can be shown to request no save: the ID must not move.
    const int saves = Orvel::LumoSave::LumoSave::lastSaveRequestID();
    Press(ChestID::Item);
    EXPECT_EQ(Wallet()[ChestID::Item], 0);
    EXPECT_EQ(Orvel::LumoSave::LumoSave::lastSaveRequestID(), saves);

    // The wallet holds no gems before this, so one more than the price must leave exactly 1. With
    // a price of 50, 51 - 50 = 1.
    Wallet().OnEarn(CurrencyID::Gem, price + 1);
    EXPECT_TRUE(card->buttonActs());  // the pane refreshes on gem changes too
    Press(ChestID::Item);
    EXPECT_EQ(Wallet()[ChestID::Item], 1);
    EXPECT_EQ(Wallet()[CurrencyID::Gem], 1);
    EXPECT_EQ(card->buttonText(), "Open");
    EXPECT_EQ(card->quantityText(), "1");
    std::unique_ptr<ProgressData> saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->inventory()[ChestID::Item], 1);
    EXPECT_EQ(saved->inventory()[CurrencyID::Gem], 1);
}

TEST_F(ShopScreenTest, OpeningEachKindCreditsThePrizeAndAnnouncesIt) {
    BootToHome();
    Open();
    // A fixed seed makes the draws repeat from run to run.
    tw::Random::Seed(7);
    const size_t teams = Progress::data()->formation().teams().size();
    // The chests are credited directly instead of bought, so the gem balance stays at zero until
    // the gem chest is opened.
    for (ChestID id : EnumValues<ChestID>()) Wallet().OnEarn(id, 1);
    for (ChestID id : EnumValues<ChestID>()) EXPECT_EQ(Card(id)->buttonText(), "Open");

    Press(ChestID::Commander);
    ASSERT_EQ(Progress::data()->formation().teams().size(), teams + 1);
    // Relies on the new team being appended, so the last one carries the drawn commander.
    const CommanderID got = Progress::data()->formation().teams().back().commanderID();
    EXPECT_EQ(Message(), fmt::format("+ Commander: {0}", got));

    Press(ChestID::Item);
    // No item was owned before, so the single entry is the prize.
    ASSERT_EQ(Wallet().items().size(), 1u);
    EXPECT_EQ(Message(), fmt::format("+ Item: {0}", Wallet().items()[0]));

    Press(ChestID::Gem);
    // No gems were earned or spent, so the whole balance is the prize. The ids of the gem table
    // are amounts, which is why the balance is looked up among them below.
    const int gems = Wallet()[CurrencyID::Gem];
    EXPECT_GT(gems, 0);
    EXPECT_EQ(Message(), fmt::format("+ Gem: {0}", gems));
    const ChestDrawTable table =
        ShopChestUI::DrawTable(Shortcut::Config()->Chests()->GetChest(ChestID::Gem));
    EXPECT_NE(std::find(table.ids.begin(), table.ids.end(), gems), table.ids.end());

    for (ChestID id : EnumValues<ChestID>()) {
        EXPECT_EQ(Wallet()[id], 0);
        EXPECT_EQ(Wallet().ChestsOpened(id), 1);
        // With the last chest used up, the button must stop offering to open one.
        EXPECT_NE(Card(id)->buttonText(), "Open");
    }
    std::unique_ptr<ProgressData> saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->formation().teams().size(), teams + 1);
    EXPECT_EQ(saved->inventory().items().size(), 1u);
    EXPECT_EQ(saved->inventory()[CurrencyID::Gem], gems);
}

TEST_F(ShopScreenTest, TheBackButtonHidesTheShop) {
    BootToHome();
    Open();
    // Calls the handler directly, so the wiring of the button itself is not covered here.
    shop->BackBtnPressed();
    EXPECT_FALSE(shop->IsOpen());
}
