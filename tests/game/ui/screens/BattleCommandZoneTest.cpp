// The selected team's command zone and the commander card, in a real battle: which
// buttons show, where they sit, when they are usable, and what the card shows.
#include "ScreensFixture.h"

#include "ui/screens/BattleCommandZone.h"
#include "ui/screens/BattleWindow.h"
#include "ui/screens/CommanderUI.h"

#include "battle/GatherArea.h"
#include "config/SkillExtraConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace {

glm::vec2 PosOf(tw::Button* button) {
    return button->gameObject().GetComponent<tw::UIRect>()->anchoredPosition();
}

// An empty list fails for either value of gray. Without that, a button that lists no images would
// pass each colour check without anything being compared.
bool AllGray(const std::vector<tw::Image*>& images, bool gray) {
    if (images.empty()) return false;
    for (tw::Image* image : images)
        if (image->grayscale() != gray) return false;
    return true;
}

// FightWith has to run first in a test: it boots the game, starts the battle and sets zone, and
// Team and Select work on that battle.
class CommandZoneTest : public ScreensFixture {
protected:
    // Changes the formation's first teams, then fights with them.
    void FightWith(const std::function<void(ProgressTeam&, size_t)>& change, size_t teams = 2) {
        BootToHome();
        auto all = FormationTeams(teams);
        ASSERT_EQ(all.size(), teams);
        // The teams are changed while still at home, before HomeToBattle, so the battle starts
        // with the new class, skill level or item.
        for (size_t i = 0; i < all.size(); ++i) change(*all[i], i);
        HomeToBattle();
        DeployAndFight(teams);
        zone = ui()->battleWindow()->commandZone();
        ASSERT_NE(zone, nullptr);
    }
    // Asks for i + 1 formation teams and takes the last, then looks up its counterpart in the
    // battle. Team(1) therefore needs a FightWith of at least two teams.
    DefenseTeam* Team(size_t i) { return TeamInBattle(FormationTeams(i + 1)[i]); }
    void Select(DefenseTeam* team) {
        // The frame that follows lets the zone update before a test reads its buttons.
        ui()->TurnBattleCommandUI(true, team);
        RunFrames(1);
    }
    // Returns whether the button is usable and, on the way, expects its images to be grey exactly
    // when it is not. The colour is thus checked inside EXPECT_FALSE(Ready(...)) as well.
    bool Ready(tw::Button* button, const std::vector<tw::Image*>& images) {
        const bool ready = button->interactable();
        EXPECT_TRUE(AllGray(images, !ready)) << "colour does not match interactability";
        return ready;
    }

    BattleCommandZone* zone = nullptr;
};

}  // namespace

TEST_F(CommandZoneTest, TeamWithoutSkillOrItemShowsOnlyRecoverInTheItemSlot) {
    FightWith([](ProgressTeam&, size_t) {});
    DefenseTeam* team = Team(0);
    ASSERT_EQ(team->progressData()->skillLevel(), 0);
    ASSERT_FALSE(team->progressData()->hasItem());
    // The layout before any team was shown.
    const glm::vec2 flag0 = zone->flag()->anchoredPosition();
    // Read before Select, since showing a team moves the buttons; recover is expected to end up at
    // this spot.
    const glm::vec2 itemSlot = PosOf(zone->itemBtn());
    // One slot, measured from recover to skill. It must not be zero, or the flag check below would
    // pass with a flag that never moved.
    const glm::vec2 step = PosOf(zone->skillBtn()) - PosOf(zone->recoverBtn());
    ASSERT_NE(step, glm::vec2(0.f));

    Select(team);
    EXPECT_TRUE(zone->gameObject().activeSelf());
    EXPECT_EQ(zone->defenseTeam(), team);
    EXPECT_FALSE(zone->skillBtn()->gameObject().activeSelf());
    EXPECT_FALSE(zone->itemBtn()->gameObject().activeSelf());
    EXPECT_TRUE(zone->recoverBtn()->gameObject().activeSelf());
    EXPECT_EQ(PosOf(zone->recoverBtn()), itemSlot);
    // Two buttons are hidden, so the flag shifts by two slots, against the direction of step. With
    // a step of (-100, 0) it would move by (200, 0).
    EXPECT_EQ(zone->flag()->anchoredPosition(), flag0 - step * 2.f);
    // A full team has nothing to recover.
    EXPECT_FALSE(Ready(zone->recoverBtn(), zone->recoverImages()));
    EXPECT_EQ(zone->commanderUI()->progressTeam(), team->progressData());

    // Shown again for a team that lost a troop: recover is usable.
    team->DebugKillTroop();
    RunFrames(2);
    Select(team);
    EXPECT_TRUE(Ready(zone->recoverBtn(), zone->recoverImages()));

    ui()->TurnBattleCommandUI(false, nullptr);
    EXPECT_FALSE(zone->gameObject().activeSelf());
}

TEST_F(CommandZoneTest, MilitiaSkillIsAlwaysGreyedOtherClassesAreReadyOffCooldown) {
    FightWith([](ProgressTeam& p, size_t i) {
        // Team 0 keeps its class, asserted below to be Militia. Both teams gain a skill level, so
        // a grey button can't be put down to a missing skill.
        if (i == 1) p.SetClass(DefenderID::Infantry);
        p.IncreaseSkillLevel();
    });
    DefenseTeam* militia = Team(0);
    DefenseTeam* infantry = Team(1);
    ASSERT_EQ(militia->progressData()->classID(), DefenderID::Militia);

    Select(militia);
    EXPECT_TRUE(zone->skillBtn()->gameObject().activeSelf());
    EXPECT_FALSE(zone->itemBtn()->gameObject().activeSelf());
    // The militia's button must still be grey after these frames, not just when the zone first
    // appears.
    RunFrames(30);
    EXPECT_FALSE(Ready(zone->skillBtn(), zone->skillImages()));

    Select(infantry);
    EXPECT_TRUE(Ready(zone->skillBtn(), zone->skillImages()));
}

TEST_F(CommandZoneTest, SkillCooldownFillsOnGameTime) {
    FightWith(
        [](ProgressTeam& p, size_t) {
            p.SetClass(DefenderID::Infantry);
            p.IncreaseSkillLevel();
        },
        1);
    DefenseTeam* team = Team(0);
    const float cooldown = team->runtimeStat()->Member()->skillExtra()->Cooldown();
    // The slowed stretch below may use up to 0.2 s of game time, so a cooldown above 1 s can't run
    // out during it.
    ASSERT_GT(cooldown, 1.f);
    auto areas = team->GetSkillTargetableAreas();
    ASSERT_FALSE(areas.empty());
    team->StartCastSkill(areas.front());
    Select(team);
    // The share of the cooldown still left, worked out anew from the game clock at each call. With
    // a cooldown of 10, a cast at 50 and the time at 52, it is (10 + 50 - 52) / 10 = 0.8.
    auto expected = [&] {
        return static_cast<float>((cooldown + team->skillLastCast() - tw::Time::time()) / cooldown);
    };
    EXPECT_FALSE(Ready(zone->skillBtn(), zone->skillImages()));
    EXPECT_NEAR(zone->skillFillImg()->fillAmount(), expected(), 1e-4f);
    const float before = zone->skillFillImg()->fillAmount();

    // A selected team slows the battle to a tenth: one real second is a tenth of one.
    timeScale()->TurnAffect(TimescaleService::AffectID::TroopSelect, true);
    const double t0 = tw::Time::time();
    RunFrames(60);
    const double gameSeconds = tw::Time::time() - t0;
    ASSERT_LT(gameSeconds, 0.2);
    EXPECT_NEAR(zone->skillFillImg()->fillAmount(), expected(), 1e-3f);
    // With a cooldown of 10 s, 0.1 s of game time lowers the fill by 0.01. Counting real time
    // would lower it by 0.1, far outside the tolerance.
    EXPECT_NEAR(before - zone->skillFillImg()->fillAmount(), gameSeconds / cooldown, 2e-3);
    // Back to normal speed before the wait, whose frame limit is sized for it: a cooldown of 10 s
    // allows 10 * 60 + 120 = 720 frames.
    timeScale()->TurnAffect(TimescaleService::AffectID::TroopSelect, false);

    // Once the cooldown has run out on game time the skill is ready again.
    ASSERT_TRUE(RunUntil([&] { return tw::Time::time() > team->skillLastCast() + cooldown + 0.1; },
                         static_cast<int>(cooldown * 60.f) + 120));
    // The fight goes on during the wait and the team may fall, in which case there is no button
    // state left to check.
    if (!team->isDead()) {
        Select(team);
        EXPECT_TRUE(Ready(zone->skillBtn(), zone->skillImages()));
        // The formula above would be slightly negative by now, but the fill has to stop at exactly
        // 0.
        EXPECT_EQ(zone->skillFillImg()->fillAmount(), 0.f);
    }
}

TEST_F(CommandZoneTest, WarHornIsGreyedForAFullTeamEvenOffCooldown) {
    FightWith([](ProgressTeam& p, size_t) { p.SetEquip(ItemID::WarHorn); }, 1);
    DefenseTeam* team = Team(0);
    ASSERT_EQ(static_cast<int>(team->troops().size()), team->TroopCount());
    // No use so far, so a cooldown can't be what greys the horn.
    ASSERT_EQ(team->itemCastCount(), 0);
    Select(team);
    EXPECT_TRUE(zone->itemBtn()->gameObject().activeSelf());
    EXPECT_FALSE(zone->skillBtn()->gameObject().activeSelf());
    // Only the skill is hidden: recover and item pack into the two right-hand slots.
    EXPECT_FALSE(Ready(zone->itemBtn(), zone->itemImages()));

    team->DebugKillTroop();
    RunFrames(2);
    // The team is not selected again here: the open zone has to notice the lost troop by itself.
    EXPECT_TRUE(Ready(zone->itemBtn(), zone->itemImages()));
}

// Uses left of an item at the start of the battle, and whether the badge shows them.
class ItemBadgeTest : public CommandZoneTest,
                      public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(ItemBadgeTest, BadgeShowsOneToTenUsesLeft) {
    const auto [uses, shown] = GetParam();
    OverlayTeamStat(uses);
    FightWith([](ProgressTeam& p, size_t) { p.SetEquip(ItemID::Warhammer); }, 1);
    DefenseTeam* team = Team(0);
    // Confirms that the overlaid number reached the battle before the badge is judged by it.
    ASSERT_EQ(team->runtimeStat()->Team()->ItemCastMaxTime(), uses);
    Select(team);
    // The badge is the parent of the count text, so its own active flag is the one compared.
    tw::Transform* badge = zone->itemCountTxt()->transform().parent();
    EXPECT_EQ(badge->gameObject().activeSelf(), shown);
    if (shown) {
        EXPECT_EQ(zone->itemCountTxt()->text(), "X" + std::to_string(uses));
    }
    // No use left: the item cannot be cast either.
    if (uses == 0) {
        EXPECT_FALSE(Ready(zone->itemBtn(), zone->itemImages()));
    }
}

// Both ends of the shown range, 1 and 10, and the nearest values outside it, 0 and 11.
INSTANTIATE_TEST_SUITE_P(Uses, ItemBadgeTest,
                         ::testing::Values(std::pair{10, true}, std::pair{1, true},
                                           std::pair{11, false}, std::pair{0, false}));

TEST_F(CommandZoneTest, CommanderCardGreysAtNoEnergyAndWarnsAboveThree) {
    FightWith([](ProgressTeam&, size_t) {}, 1);
    ProgressTeam* p = FormationTeams(1)[0];
    CommanderUI* card = zone->commanderUI();
    Select(Team(0));
    ASSERT_EQ(p->energy(), 3);
    EXPECT_EQ(card->energyShown(), 3);
    EXPECT_FALSE(card->grayed());

    struct Case {
        int energy;
        bool gray;
        bool warns;
    };
    for (const Case c : {Case{0, true, false}, Case{2, false, false}, Case{4, false, true}}) {
        SCOPED_TRACE(c.energy);
        // A new capture for each case, so the warning is looked for among that case's messages.
        tw::LogCapture log;
        card->SetProgressTeamFakeEnergy(p, c.energy);
        EXPECT_EQ(log.Contains(tw::LogLevel::Error, "Handle this case UI"), c.warns);
        EXPECT_EQ(card->grayed(), c.gray);
        std::vector<tw::Image*> images;
        card->gameObject().GetComponentsInChildren<tw::Image>(images, true);
        EXPECT_TRUE(AllGray(images, c.gray));
        std::vector<tw::Image*> points;
        card->gameObject()
            .transform()
            .Find("EnergyBar")
            ->gameObject()
            .GetComponentsInChildren<tw::Image>(points, true);
        ASSERT_EQ(points.size(), 3u);
        // Points fill from the first: energy 2 gives two icons and a ring, and energy 4 fills all
        // three, with no fourth point.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(points[i]->spriteName(), i < c.energy ? "icon_energy" : "ring") << i;
    }

    // The team's own energy spent: the card shows it greyed.
    p->OnBattleEnd(false);
    ASSERT_EQ(p->energy(), 0);
    // Replaces the made-up energy of 4 left by the last case with the team's own 0.
    card->SetProgressTeam(p);
    EXPECT_TRUE(card->grayed());
    // A refresh must keep the card grey, so it can't fall back to the earlier made-up value.
    card->RefreshWithCurrentTeam();
    EXPECT_TRUE(card->grayed());
}
