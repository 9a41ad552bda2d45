// The autoplayer: which order it picks in small battles laid out by hand, that it gives
// none when there is nothing to do, and, on the real first island, that its orders go
// through the player's taps and reach the teams.
#include "FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "flow/BattleAutoplayer.h"
#include "flow/BattleTapper.h"
#include "flow/BattleTrace.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = ScriptCommand::Kind;
using View = BattleAutoplayer::View;
using Order = BattleAutoplayer::Order;

// A row of five areas along x, 5 units apart ("A0" at x = 0 ... "A4" at x = 20), two
// houses at the row's ends, and one full team of 9 on A0. No raider yet.
View Row() {
    View v;
    // An area's position in this list is its identity: a team's area and the skill and item
    // targets are indices into it, so index 3 is "A3" at x = 15.
    for (int i = 0; i < 5; ++i) v.areas.push_back({"A" + std::to_string(i), {5.f * i, 0.f, 0.f}});
    // The houses stand 6 units beyond the ends of the row and 4 to the side. The last value marks
    // the house as free to enter.
    v.houses.push_back({"West", {-6.f, 0.f, 4.f}, true});
    v.houses.push_back({"East", {26.f, 0.f, 4.f}, true});
    View::Team t;
    t.slot = 0;
    t.troops = 9;
    t.fullTroops = 9;
    // The link between team and area is stored twice: the team holds the area's index here and the
    // area holds the team's slot in heldBy. Both must be changed together; -1 on either side means
    // none.
    t.area = 0;
    t.centroid = {0.f, 0.f, 0.f};
    v.teams.push_back(t);
    v.areas[0].heldBy = 0;
    // The focus stays unset, which stands for no raiders to go to. A case that wants a gather
    // order has to set it.
    return v;
}

// Turns an order into text, so that results compare as strings and a failure can be read at once.
// A gather for slot 0 to A4 becomes "gather slot 0 A4", and no order becomes "nothing".
std::string Describe(const std::optional<Order>& o) {
    if (!o) return "nothing";
    // Indexed by the enum's value, so the words must stay in the order of ScriptCommand::Kind, and
    // a new kind needs its word here.
    const char* kinds[] = {"select", "gather", "skill", "item", "recover", "tap", "speed", "pause"};
    return std::string(kinds[static_cast<int>(o->kind)]) + " slot " + std::to_string(o->slot) +
           " " + o->target;
}

// The change is a plain function pointer, so the lambdas cannot capture anything. An expected
// value of nullopt means that no order may be given.
struct Case {
    const char* name;
    void (*change)(View&);
    std::optional<Order> expected;
};

TEST(BattleAutoplayerDecide, PicksTheOrderTheBattleCallsFor) {
    // Distances follow from the spacing of 5. In the case about staying, the focus is at x = 3: A1
    // is 2 away and A0, where the team stands, is 3 away. A gain of 1 is too small to be worth a
    // move, which keeps teams from shuffling back and forth.
    const Case cases[] = {
        {"no raider team alive: nothing to do", [](View&) {}, std::nullopt},
        {"raiders landing at the row's end: the nearest free area",
         [](View& v) { v.focus = glm::vec3(21.f, 0.f, 1.f); }, Order{Kind::Gather, 0, "A4"}},
        {"a boat still at sea: not onto its landing spot, the nearest area clear of it",
         [](View& v) {
             // A4 is about 1.4 from the landing spot and A3 about 6.1; both are too close while
             // the boat is at sea. A2, at about 11, is the nearest area outside the clearance.
             v.focus = glm::vec3(21.f, 0.f, 1.f);
             v.focusIsLanding = true;
         },
         Order{Kind::Gather, 0, "A2"}},
        {"standing on the landing spot of a boat at sea: step off it",
         [](View& v) {
             // Here A0 is 1 away, A1 is 4 and A2 is 9. The first two are within the clearance, so
             // the team skips its neighbour and goes on to A2.
             v.focus = glm::vec3(1.f, 0.f, 0.f);
             v.focusIsLanding = true;
         },
         Order{Kind::Gather, 0, "A2"}},
        {"the nearest area is held by another team: the next one",
         [](View& v) {
             v.focus = glm::vec3(21.f, 0.f, 1.f);
             // No team with slot 1 is in the view; the mark on the area is enough to rule it out.
             v.areas[4].heldBy = 1;
         },
         Order{Kind::Gather, 0, "A3"}},
        {"already on the nearest area: nothing",
         [](View& v) { v.focus = glm::vec3(-1.f, 0.f, 0.f); }, std::nullopt},
        {"a free area less than half an area nearer: stay",
         [](View& v) { v.focus = glm::vec3(3.f, 0.f, 0.f); }, std::nullopt},
        {"an area whose tap missed lately is left alone",
         [](View& v) {
             v.focus = glm::vec3(21.f, 0.f, 1.f);
             v.areas[4].missed = true;
         },
         Order{Kind::Gather, 0, "A3"}},
        {"a team on no area goes to the nearest free one",
         [](View& v) {
             // Both halves of the link are cleared, so the team stands nowhere and A0 is free.
             // From x = 9 the nearest area is A2, 1 away.
             v.teams[0].area = -1;
             v.areas[0].heldBy = -1;
             v.focus = glm::vec3(9.f, 0.f, 0.f);
         },
         Order{Kind::Gather, 0, "A2"}},
        {"below half strength: into the free house nearest to the team",
         [](View& v) {
             // 4 of 9 is below half only if the half is taken as 4.5; an integer half of 4 would
             // miss it. The house is chosen by its distance to the team, about 7.2 for West and
             // 26.3 for East, although the raiders are at the eastern end.
             v.teams[0].troops = 4;
             v.focus = glm::vec3(21.f, 0.f, 1.f);
         },
         Order{Kind::Recover, 0, "West"}},
        {"half strength is not below half: no retreat",
         [](View& v) {
             // Exactly half, 5 of 10, is the limit that must not cause a retreat. No focus is set,
             // so a gather cannot hide a wrong answer.
             v.teams[0].troops = 5;
             v.teams[0].fullTroops = 10;
         },
         std::nullopt},
        {"the nearest house is taken: the other one",
         [](View& v) {
             v.teams[0].troops = 2;
             v.houses[0].free = false;
         },
         Order{Kind::Recover, 0, "East"}},
        {"no free house: the weak team fights on",
         [](View& v) {
             v.teams[0].troops = 2;
             // With both houses taken a recovery is impossible, and the decision has to fall
             // through to the gather instead of ending without an order.
             v.houses[0].free = v.houses[1].free = false;
             v.focus = glm::vec3(21.f, 0.f, 1.f);
         },
         Order{Kind::Gather, 0, "A4"}},
        {"a retreating team gets no order",
         [](View& v) {
             // The team is weak and a free house exists, so without the retreating flag this view
             // would give a recover order. The flag prevents a second order to a team that is
             // already on its way.
             v.teams[0].troops = 2;
             v.teams[0].retreating = true;
             v.focus = glm::vec3(21.f, 0.f, 1.f);
         },
         std::nullopt},
        {"a team still coming out of a house gets no order",
         [](View& v) {
             v.teams[0].troops = 2;
             v.teams[0].releasing = true;
             v.focus = glm::vec3(21.f, 0.f, 1.f);
         },
         std::nullopt},
        {"a ready skill goes to the targetable area with most raiders",
         [](View& v) {
             // The targets are A1, A2 and A3. The raiders at x = 15 and 16 count for A3, which
             // makes 2; the one at 5.5 counts once for A1 and once for A2; the one at 40 is near
             // no area. A3 wins with 2 against 1.
             v.teams[0].skillReady = true;
             v.teams[0].skillTargets = {1, 2, 3};
             v.raiders = {{5.5f, 0.f, 0.f}, {15.f, 0.f, 1.f}, {16.f, 0.f, -1.f}, {40.f, 0.f, 0.f}};
             v.focus = glm::vec3(15.f, 0.f, 0.f);
         },
         Order{Kind::Skill, 0, "A3"}},
        {"a tie between targets: the first one listed",
         [](View& v) {
             // A3 and A1 have one raider each. A3 is listed first and wins, so the order of the
             // list decides and not the index.
             v.teams[0].skillReady = true;
             v.teams[0].skillTargets = {3, 1};
             v.raiders = {{5.f, 0.f, 0.f}, {15.f, 0.f, 0.f}};
         },
         Order{Kind::Skill, 0, "A3"}},
        {"raiders only beyond every target: no skill, just the gather",
         [](View& v) {
             // The raider is 15 units from A1, the one permitted target, so the count there is 0.
             // A skill is not spent on an empty area.
             v.teams[0].skillReady = true;
             v.teams[0].skillTargets = {1};
             v.raiders = {{20.f, 0.f, 0.f}};
             v.focus = glm::vec3(20.f, 0.f, 0.f);
         },
         Order{Kind::Gather, 0, "A4"}},
        {"a skill not ready is not cast",
         [](View& v) {
             v.teams[0].skillTargets = {1};
             v.raiders = {{5.f, 0.f, 0.f}};
         },
         std::nullopt},
        {"an area item goes to the targetable area with most raiders",
         [](View& v) {
             // A2 counts three raiders, at distances 3, about 2.2 and exactly 5, since the limit
             // is included. A1 counts just the one standing on it.
             v.teams[0].itemReady = View::ItemUse::OnArea;
             v.teams[0].itemTargets = {1, 2};
             v.raiders = {{10.f, 0.f, 3.f}, {11.f, 0.f, -2.f}, {5.f, 0.f, 0.f}};
         },
         Order{Kind::Item, 0, "A2"}},
        {"the war horn goes to the free house nearest to the team",
         [](View& v) {
             // 6 of 9 is above half, so no recovery gets in the way. The area is still A0 while
             // the centroid is at x = 22: East being chosen, about 5.7 away, shows that the
             // distance is measured from the centroid.
             v.teams[0].troops = 6;
             v.teams[0].centroid = {22.f, 0.f, 0.f};
             v.teams[0].itemReady = View::ItemUse::OnHouse;
         },
         Order{Kind::Item, 0, "East"}},
        {"the weakest need comes first: recover before the skill",
         [](View& v) {
             // Both orders are possible here, as 3 of 9 is below half and a raider stands on the
             // skill's target. The result fixes which is tried first.
             v.teams[0].troops = 3;
             v.teams[0].skillReady = true;
             v.teams[0].skillTargets = {1};
             v.raiders = {{5.f, 0.f, 0.f}};
         },
         Order{Kind::Recover, 0, "West"}},
    };
    for (const Case& c : cases) {
        View v = Row();
        c.change(v);
        EXPECT_EQ(Describe(BattleAutoplayer::Decide(v)), Describe(c.expected)) << c.name;
    }
}

TEST(BattleAutoplayerDecide, TeamsAreServedInSlotOrderAndKeepOffEachOthersAreas) {
    View v = Row();
    // Copies the full-strength team and then changes its slot and area, together with the mark on
    // A1 below.
    View::Team second = v.teams[0];
    second.slot = 1;
    second.area = 1;
    v.teams.push_back(second);
    v.areas[1].heldBy = 1;
    v.focus = glm::vec3(21.f, 0.f, 0.f);
    // Decide returns a single order per call. Both teams would gain by moving to A4, and slot 0 is
    // asked first.
    std::optional<Order> first = BattleAutoplayer::Decide(v);
    ASSERT_TRUE(first);
    EXPECT_EQ(Describe(first), "gather slot 0 A4");
    // Once the first team walks there, the second takes the next free area.
    v.areas[4].heldBy = 0;
    // The view is a plain snapshot that Decide does not change, so the test applies the order by
    // hand: A4 taken, A0 given up, and the team's own index moved. Slot 1 then finds A4 held and
    // takes A3.
    v.areas[0].heldBy = -1;
    v.teams[0].area = 4;
    EXPECT_EQ(Describe(BattleAutoplayer::Decide(v)), "gather slot 1 A3");
    v.areas[3].heldBy = 1;
    v.areas[1].heldBy = -1;
    v.teams[1].area = 3;
    // Slot 1 stands on A3 and the one nearer area is held by its neighbour, so the orders come to
    // rest instead of the teams trading places.
    EXPECT_EQ(Describe(BattleAutoplayer::Decide(v)), "nothing");
}

TEST(BattleAutoplayerDecide, RaidersCountAtAnAreaWithinOneAreaWidthIgnoringHeight) {
    View v = Row();
    // Measured on the ground, the first two raiders are exactly 5 from A0 and count, despite
    // heights of 8 and -2; the third, at 5.1, does not. For A1 the distances are about 7.1, 4.5
    // and 0.1, which again gives 2.
    v.raiders = {{0.f, 8.f, 5.f}, {3.f, -2.f, 4.f}, {5.1f, 0.f, 0.f}};
    EXPECT_EQ(BattleAutoplayer::RaidersAt(v, v.areas[0]), 2);
    EXPECT_EQ(BattleAutoplayer::RaidersAt(v, v.areas[1]), 2);
    EXPECT_EQ(BattleAutoplayer::RaidersAt(v, v.areas[4]), 0);
}

// Records what the autoplayer's commands ask of the input, and plays a selection that
// takes hold, so the order steps can be followed without a battle.
class CountingInput : public ScriptInput {
public:
    // Selections and taps in the order they were asked for. Buttons, speed and pause are not
    // recorded.
    std::vector<std::string> calls;
    bool SelectSlot(int slot) override {
        calls.push_back("select " + std::to_string(slot));
        // Reports success at once, so a caller that waits for the selection can go on to its next
        // step.
        return true;
    }
    void TapTarget(const std::string& name) override { calls.push_back("tap " + name); }
    void TapPoint(glm::vec3) override { calls.push_back("tap point"); }
    bool PressButton(ScriptCommand::Kind) override { return true; }
    void SetDoubleSpeed(bool) override {}
    void SetPause(bool) override {}
};

TEST(BattleAutoplayerScript, AppendedEntriesAreReadAsAScriptFileEntry) {
    BattleScript script;
    std::string error;
    // The nested pairs build one JSON object with the keys "atReal" and "gather", the same form as
    // an entry in a script file.
    ASSERT_TRUE(script.Append({{"atReal", 1.5}, {"gather", "Area-1-1"}}, error)) << error;
    ASSERT_EQ(script.commands().size(), 1u);
    EXPECT_EQ(script.commands()[0].kind, Kind::Gather);
    EXPECT_TRUE(script.commands()[0].real);
    EXPECT_EQ(script.commands()[0].target, "Area-1-1");
    // Slots run from 0 to 3. The message calls this entry 1 because entries are counted from 0 and
    // one is already stored.
    EXPECT_FALSE(script.Append({{"atReal", 2}, {"select", 9}}, error));
    EXPECT_NE(error.find("entry 1: \"select\" needs a deploy slot from 0 to 3, found 9"),
              std::string::npos)
        << error;
    // A refused entry leaves the script as it was.
    EXPECT_EQ(script.commands().size(), 1u);
    CountingInput input;
    // The first clock stays at 0 in both calls, so it is the second one, real time, that releases
    // an "atReal" command. At 1.0 it is too early; at exactly 1.5 it is due. The gather arrives as
    // a plain tap on the area's name and selects no team itself.
    script.Update(0.0, 1.0, input, {});
    EXPECT_TRUE(input.calls.empty());
    script.Update(0.0, 1.5, input, {});
    EXPECT_EQ(input.calls, std::vector<std::string>{"tap Area-1-1"});
}

TEST(BattleAutoplayerScript, WithoutABattleItGivesNothing) {
    // The world is shared by the tests in this process, so a battle left by an earlier one has to
    // be cleared away first.
    tw::World::Get().Clear();
    BattleAutoplayer player;
    CountingInput input;
    // Two seconds of frames, so that a player that acts at intervals also gets its chance to give
    // an order.
    for (int frame = 0; frame < 120; ++frame) player.Update(frame / 60.0, frame / 60.0, input, {});
    EXPECT_TRUE(input.calls.empty());
    EXPECT_TRUE(player.commands().empty());
}

}  // namespace

// On the real first island, with the two teams of a new game.
class BattleAutoplayerIsland : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The trace starts after the base fixture is set up and is closed before that fixture is
        // torn down, in reverse order.
        BattleTrace::Capture();
    }
    void TearDown() override {
        BattleTrace::Close();
        FlowFixture::TearDown();
    }
    // The three steps depend on each other: each begins in the state where the one before it ends.
    void StartFight() {
        BootToHome();
        HomeToBattle();
        DeployAndFight();
    }
    Battlefield* bf() const { return gm()->Battlefield(); }
    // Runs the autoplayer through the real taps for `frames` frames.
    void Play(BattleAutoplayer& player, int frames) {
        // Moves the real clock on, lets the player act, then runs the world for one frame, so a
        // tap made here is seen by that same frame. The first clock is held at 0.
        for (int i = 0; i < frames; ++i) {
            realSeconds += 1.0 / 60.0;
            player.Update(0.0, realSeconds, tapper, {});
            tw::World::Get().Frame(1.f / 60.f);
        }
    }
    BattleTapper tapper;
    // Kept between calls of Play, so that time goes on and does not start again from 0.
    double realSeconds = 0.0;
};

TEST_F(BattleAutoplayerIsland, TheViewShowsTheIslandTheTeamsAndWhereTheRaidersLand) {
    StartFight();
    // Without an attack team there is nothing to focus on, so the view is taken once the first one
    // exists. The limit ends the wait if none comes.
    ASSERT_TRUE(RunUntil([&] { return !bf()->AttackSide()->Teams().empty(); }, 3000));
    View v = BattleAutoplayer::Look(*bf());
    Island* island = bf()->Island();
    ASSERT_EQ(v.areas.size(), island->GatherAreas().size());
    ASSERT_EQ(v.houses.size(), island->Houses().size());
    ASSERT_EQ(v.teams.size(), 2u);
    for (size_t i = 0; i < v.teams.size(); ++i) {
        const View::Team& t = v.teams[i];
        DefenseTeam* team = BattleTapper::FindTeam(t.slot);
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(t.slot, static_cast<int>(i));
        EXPECT_EQ(t.troops, static_cast<int>(team->troops().size()));
        EXPECT_EQ(t.fullTroops, team->TroopCount());
        // Must hold before the casts below: a negative index would turn into a huge size_t and
        // read outside the list.
        ASSERT_GE(t.area, 0);
        // Shows that the view keeps the island's own order of areas, so an index means the same
        // area in both.
        EXPECT_EQ(island->GatherAreas()[static_cast<size_t>(t.area)], team->gatherArea());
        EXPECT_EQ(v.areas[static_cast<size_t>(t.area)].heldBy, t.slot);
        // A new game's militia have neither skill nor item.
        EXPECT_FALSE(t.skillReady);
        EXPECT_EQ(t.itemReady, View::ItemUse::None);
    }
    for (const View::House& h : v.houses) EXPECT_TRUE(h.free) << h.name;
    ASSERT_TRUE(v.focus.has_value());
    // Teams() is cast down to reach the state and the wave; the result is null if the object is of
    // another type.
    const auto* first = dynamic_cast<const AttackTeam*>(bf()->AttackSide()->Teams().front());
    ASSERT_NE(first, nullptr);
    // The focus is the docking place only while the first team is on its boat with no target house
    // and no raider is in view. In any other state this comparison does not apply and is left out.
    if (first->state() == AttackTeam::State::OnBoat && first->targetHouse() == nullptr &&
        v.raiders.empty()) {
        EXPECT_EQ(*v.focus, first->wave().DockingLocation());
    }
}

TEST_F(BattleAutoplayerIsland, ItsGatherOrderGoesThroughTheTapsAndMovesTheTeam) {
    StartFight();
    ASSERT_TRUE(RunUntil([&] { return !bf()->AttackSide()->Teams().empty(); }, 3000));
    View v = BattleAutoplayer::Look(*bf());
    std::optional<Order> order = BattleAutoplayer::Decide(v);
    // An empty result would mean that the island's layout gives this test nothing to observe,
    // hence the message.
    ASSERT_TRUE(order) << "the teams already stand where the raiders land";
    ASSERT_EQ(order->kind, Kind::Gather);
    // The area is the free one nearest to the raiders (clear of a boat's landing spot),
    // worked out here on its own.
    GatherArea* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GatherArea* a : bf()->Island()->GatherAreas()) {
        glm::vec2 d(a->center().x - v.focus->x, a->center().z - v.focus->z);
        // Works on the ground plane and leaves out areas inside the clearance, but only while the
        // focus is a landing spot, just like the A2 cases above.
        if (v.focusIsLanding && glm::length(d) < BattleAutoplayer::kLandingClearance) continue;
        if (a->isEmpty() && glm::length(d) < best) {
            best = glm::length(d);
            nearest = a;
        }
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(order->target, nearest->gameObject().name());

    // The player looks at the battle for itself. No frame has run since the view was taken, so it
    // should reach the same order as Decide did.
    BattleAutoplayer player;
    Play(player, 10);
    DefenseTeam* team = BattleTapper::FindTeam(order->slot);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->gatherArea(), nearest);
    // The selection and the tap mode must both be back to nothing, or the next order would begin
    // with a team still selected.
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_EQ(bf()->tapMode(), Battlefield::TapMove::Nothing);
    // The commands are those a script would hold: select the slot, then tap the area.
    ASSERT_EQ(player.commands().size(), 2u);
    EXPECT_EQ(player.commands()[0].kind, Kind::Select);
    EXPECT_EQ(player.commands()[0].slot, order->slot);
    EXPECT_EQ(player.commands()[1].kind, Kind::Gather);
    EXPECT_EQ(player.commands()[1].target, order->target);
}

TEST_F(BattleAutoplayerIsland, ATeamLeftSelectedIsDeselectedByATapOnTheSea) {
    StartFight();
    BattleAutoplayer player;
    // Selects directly through the tapper, so the player finds a selection that none of its own
    // commands made.
    ASSERT_TRUE(tapper.SelectSlot(0));
    ASSERT_NE(bf()->selectTeam(), nullptr);
    GatherArea* before = bf()->selectTeam()->gatherArea();
    // The pointer is kept because selectTeam() is null after the deselection, and the team is
    // still needed to compare its area.
    DefenseTeam* team = bf()->selectTeam();
    Play(player, 5);
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_EQ(bf()->tapMode(), Battlefield::TapMove::Nothing);
    // The tap that deselects must not be taken as a gather order, so the team keeps its area.
    EXPECT_EQ(team->gatherArea(), before);
    ASSERT_FALSE(player.commands().empty());
    // Only the first command is fixed: the tap has to come before anything else the player may do
    // in these frames.
    EXPECT_EQ(player.commands()[0].kind, Kind::Tap);
}
