// The commander's item from the team's side: counting and timing every use, the war
// horn calling troops out of a house, and an item that cannot be cast.
#include "DefendersFixture.h"

#include "config/ItemsConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "engine/base/Log.h"
#include "progress/ProgressTeam.h"

#include <algorithm>

class DefenseTeamItemTest : public DefendersFixture {
protected:
    // The first team carries the item of the test; the second none.
    virtual ItemID Item() const { return ItemID::WarHorn; }
    void PrepareTeams(const std::vector<ProgressTeam*>& teams) override {
        ASSERT_FALSE(teams.empty());
        teams[0]->SetEquip(Item());
    }
    static int HouseDeaths() {
        std::vector<nlohmann::json> died = Events("troop_died");
        return static_cast<int>(
            std::count_if(died.begin(), died.end(), [](auto& e) { return e["cause"] == "house"; }));
    }
};

// One short of full after the horn: nobody of the living lost for it, the new ones out
// of the tapped house together, the living re-forming at once.
TEST_F(DefenseTeamItemTest, TheWarHornAddsItsTroopsOutOfTheHouseAndKillsNobody) {
    DefenseTeam* team = TeamAt(0);
    const ItemConfig* item = team->runtimeStat()->Item();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->itemID(), ItemID::WarHorn);
    const int extra = team->runtimeStat()->Team()->WarHornMaxRecoverTroop();
    ASSERT_GE(extra, 1);
    ASSERT_LE(extra, 7);
    const int living = team->TroopCount() - extra - 1;
    KillDownTo(team, living);
    ASSERT_EQ(static_cast<int>(team->troops().size()), living);
    const std::vector<Troop*> before = team->troops();
    ASSERT_TRUE(team->CanCastItem());
    const auto [areas, houses] = team->GetItemTargetableAreasHouses();
    EXPECT_TRUE(areas.empty());
    ASSERT_FALSE(houses.empty());
    House* house = houses.front();
    // The horn lets go of the team's area first: the nearest free area, its own included.
    GatherArea* own = team->gatherArea();
    GatherArea* expected = nullptr;
    for (GatherArea* a : island()->GatherAreas())
        if ((a->isEmpty() || a == own) &&
            (!expected || glm::distance(a->center(), team->GetCentroid()) <
                              glm::distance(expected->center(), team->GetCentroid())))
            expected = a;

    team->StartCastItem(nullptr, house);
    EXPECT_EQ(team->itemCastCount(), 1);
    EXPECT_DOUBLE_EQ(team->itemLastCast(), tw::Time::time());
    EXPECT_FALSE(team->CanCastItem());
    EXPECT_NEAR(team->ItemCooldownRemain(), item->Cooldown(), 1e-3f);
    // Nothing waits in a war horn: the team is whole in the same call.
    EXPECT_FALSE(team->isReleasing());
    ASSERT_EQ(static_cast<int>(team->troops().size()), living + extra);
    EXPECT_EQ(HouseDeaths(), 0);
    for (Troop* t : before)
        EXPECT_NE(std::find(team->troops().begin(), team->troops().end(), t), team->troops().end());
    const std::vector<nlohmann::json> out = Events("troop_released");
    ASSERT_EQ(static_cast<int>(out.size()), extra);
    for (const auto& e : out) {
        EXPECT_EQ(e["house"], house->gameObject().name());
        EXPECT_EQ(e["t"], out.front()["t"]);
    }
    EXPECT_EQ(team->gatherArea(), expected);
    EXPECT_EQ(team->state(), DefenseTeam::State::Gather);
    EXPECT_TRUE(house->availableForRecover());  // the horn takes no house
    ASSERT_TRUE(RunUntil([&] { return Formed(team); }, 60 * 30)) << Describe(team);

    // One use a battle: the cooldown ends, the item stays spent.
    RunSeconds(item->Cooldown());
    EXPECT_EQ(team->ItemCooldownRemain(), 0.f);
    EXPECT_FALSE(team->CanCastItem());
}

TEST_F(DefenseTeamItemTest, AWarHornAtFullStrengthCallsNobodyAndOneWithoutAHouseIsNoUse) {
    DefenseTeam* team = TeamAt(0);
    team->StartCastItem(team->gatherArea(), nullptr);  // an area tap: the horn wants a house
    EXPECT_EQ(team->itemCastCount(), 0);
    EXPECT_TRUE(team->CanCastItem());

    House* house = NearHouse(team->GetCentroid());
    team->StartCastItem(nullptr, house);
    EXPECT_EQ(team->itemCastCount(), 1);
    EXPECT_EQ(team->troops().size(), 9u);
    EXPECT_TRUE(Events("troop_released").empty());
    EXPECT_EQ(HouseDeaths(), 0);
}

class DefenseTeamDeadItemTest : public DefenseTeamItemTest {
protected:
    ItemID Item() const override { return ItemID::RingofCommand; }
};

// An item that only raises statistics is still counted and timed when used.
TEST_F(DefenseTeamDeadItemTest, AnItemThatCannotBeCastIsCountedAndTimedAndDoesNothing) {
    DefenseTeam* team = TeamAt(0);
    ASSERT_NE(team->runtimeStat()->Item(), nullptr);
    ASSERT_FALSE(team->runtimeStat()->Item()->CanCast());
    EXPECT_FALSE(team->CanCastItem());
    const auto [areas, houses] = team->GetItemTargetableAreasHouses();
    EXPECT_TRUE(areas.empty());
    EXPECT_TRUE(houses.empty());

    const size_t size = team->troops().size();
    tw::LogCapture log;
    team->StartCastItem(team->gatherArea(), nullptr);
    EXPECT_EQ(team->itemCastCount(), 1);
    EXPECT_DOUBLE_EQ(team->itemLastCast(), tw::Time::time());
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Something wrong!"));
    EXPECT_TRUE(Events("item_cast").empty());
    EXPECT_EQ(team->troops().size(), size);
    EXPECT_EQ(team->state(), DefenseTeam::State::Idle);
}
