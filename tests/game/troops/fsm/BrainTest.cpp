/*
 * Drives a brain with recording states and a recording host, and compares the exact order of
 * exits, data hand-overs and entries that each request produces. A transition goes through the
 * brain to the states, which write to a shared log, and their requests for animation and movement
 * go back through the brain to the host. The host keeps only requests that carry its key. Time is
 * advanced by hand, because repeated entries and heavy updates depend on the frame in which they
 * happen. The later tests cover callbacks and arrivals that outlive the entry, or even the brain,
 * that created them.
 */
#include "tests/game/troops/fsm/BrainFixture.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/World.h"
#include "flow/BattleTrace.h"
#include "troops/AnimEvent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

using namespace fsmtest;
using Orvel::Util::FrequencyUpdate;

namespace {

// Holds one host and one defender brain for the simple cases. Tests that run a table of cases or
// need another kind of brain build their own pair, so that no state is carried from case to case.
class BrainTest : public ::testing::Test {
protected:
    // The clock is global and shared by all tests, so it is reset before and after each one. Setup
    // registers the four probe states but enters none of them.
    void SetUp() override {
        tw::Time::Reset();
        brain.Setup(host, host.key);
    }
    void TearDown() override { tw::Time::Reset(); }
    static void NextFrame() { tw::Time::BeginFrame(1.f / 60.f); }
    // Hands over the lines written since the last call and empties the log, so each expectation
    // lists only what the latest step did.
    std::vector<std::string> TakeLog() {
        auto out = brain.log;
        brain.log.clear();
        return out;
    }

    // Declared before the brain and so destroyed after it: the brain can still reach its host
    // while it is being torn down.
    Host host;
    TestBrain brain;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(BrainTest, NoStateUntilTheFirstTransitionAndUpdatesDoNothing) {
    EXPECT_EQ(brain.currentState(), nullptr);
    EXPECT_FALSE(brain.InState(EState::Idle));
    // Even an update marked heavy has no state to go to before the first transition.
    brain.OnUpdate(true);
    EXPECT_TRUE(TakeLog().empty());
    // Minus one stands for "none yet"; no entry has chosen a move method.
    EXPECT_EQ(brain.moveMethod(), static_cast<MoveMethod>(-1));
    EXPECT_EQ(brain.allStates().size(), 4u);
}

TEST_F(BrainTest, RepeatedTransitionsRunExitThenEntryUnlessNothingChanges) {
    // One pointer is kept for the repeated requests. Data is compared by identity, so a second
    // MakeInject(7) counts as different although its value is equal.
    const InjectPtr data = MakeInject(7);
    struct Case {
        const char* name;
        int sub;
        bool isInit;
        bool otherData;
        Log expected;
    };
    // A request is dropped only when state, sub-state and data all match and it is not an initial
    // one. Each of the other rows changes one of these conditions and gets a full exit and entry.
    const Case cases[] = {
        {"same state, sub and data", 1, false, false, {}},
        {"same again as an initial one", 1, true, false, {"exit Run", "inject Run", "enter Run/1"}},
        {"another sub-state", 2, false, false, {"exit Run", "inject Run", "enter Run/2"}},
        {"other data of equal value", 1, false, true, {"exit Run", "inject Run", "enter Run/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The initial flag forces the entry, so each case starts from a fresh Run/1 whatever the
        // case before it left behind.
        brain.TransitionTo(EState::Run, 1, true, data);
        NextFrame();
        TakeLog();
        brain.TransitionTo(EState::Run, c.sub, c.isInit, c.otherData ? MakeInject(7) : data);
        EXPECT_EQ(TakeLog(), c.expected);
        EXPECT_TRUE(brain.InState(EState::Run, c.sub));
        if (!c.expected.empty()) {
            // The state just left is remembered even when it is the same one: after Run/1 to Run/2
            // the last state is Run and the last sub-state is 1.
            EXPECT_EQ(brain.lastState(), brain.run);
            EXPECT_EQ(brain.lastSubState(), 1);
        }
    }
}

TEST_F(BrainTest, ByIdentifierTakesTheRegisteredStateAndAnUnknownOneFails) {
    brain.TransitionTo(EState::Attack, 0);
    EXPECT_EQ(brain.currentState(), brain.attack);
    EXPECT_EQ(TakeLog(), (Log{"enter Attack/0"}));

    tw::LogCapture log;
    // The probe brain registers no Item state. The request fails before the current state is
    // touched, so Attack stays in place with no exit written.
    EXPECT_THROW(brain.TransitionTo(EState::Item, 0), std::logic_error);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "TransitionTo Item fail!"));
    EXPECT_EQ(brain.currentState(), brain.attack);
}

TEST_F(BrainTest, InStateForms) {
    brain.TransitionTo(EState::Run, 2);
    EXPECT_TRUE(brain.InState(EState::Run));
    EXPECT_FALSE(brain.InState(EState::Run, 1));
    // The braces list accepted sub-states of one state here, and accepted states in the last two
    // lines; one match is enough.
    EXPECT_TRUE(brain.InState(EState::Run, {0, 2}));
    EXPECT_FALSE(brain.InState(EState::Idle, {0, 1, 2}));
    EXPECT_TRUE(brain.InState({EState::Idle, EState::Run}));
    EXPECT_FALSE(brain.InState({EState::Idle, EState::Attack}));
}

TEST_F(BrainTest, EntrySetsAnimationAndMoveMethodFromTheTables) {
    struct Case {
        BrainKind kind;
        bool onBoat;
        int sub;
        MoveMethod expected;
    };
    // The expected values come from the tables of ProbeState. Sub-state 1 of an attacker has the
    // row Agent, Manual: the first column holds on land and the second on a boat.
    const Case cases[] = {
        {BrainKind::Defender, false, 1, MoveMethod::Agent},
        {BrainKind::Defender, true, 1, MoveMethod::Agent},  // defenders have one column
        {BrainKind::Attacker, false, 1, MoveMethod::Agent},
        {BrainKind::Attacker, true, 1, MoveMethod::Manual},  // never Agent on a boat
        {BrainKind::Attacker, true, 2, MoveMethod::Rigidbody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " boat " << c.onBoat
                                        << " sub " << c.sub);
        // Each case needs its own brain, because the kind is fixed in the constructor.
        Host h;
        TestBrain b(c.kind);
        b.boat = c.onBoat;
        b.Setup(h, h.key);
        b.TransitionTo(EState::Idle, c.sub);
        // One entry sends exactly one move method; a second request, even of the same value, would
        // fail here.
        ASSERT_EQ(h.methods.size(), 1u);
        EXPECT_EQ(h.methods.back(), c.expected);
        EXPECT_EQ(b.moveMethod(), c.expected);
        // The state is Idle, yet its animation depends on the sub-state: sub-state 1 plays Run and
        // 2 plays Attack. The table has no other sub-states, so the choice of two is enough.
        EXPECT_EQ(h.anims,
                  (std::vector<AnimGroup>{c.sub == 1 ? AnimGroup::Run : AnimGroup::Attack}));
        EXPECT_EQ(b.defaultAnim(), h.anims.back());
    }
}

TEST_F(BrainTest, AnInSubStateAnimationLastsUntilTheNextTransition) {
    brain.TransitionTo(EState::Run, 1);
    // The temporary animation goes to the host but leaves the default one as it was, so the
    // sub-state keeps an animation to return to.
    brain.run->RequestChangeInhouseAnim(AnimGroup::Walk);
    EXPECT_EQ(brain.inhouseAnim(), AnimGroup::Walk);
    EXPECT_EQ(host.anims.back(), AnimGroup::Walk);
    EXPECT_EQ(brain.defaultAnim(), AnimGroup::Run);
    brain.TransitionTo(EState::Run, 0);
    EXPECT_EQ(brain.inhouseAnim(), static_cast<AnimGroup>(-1));
}

TEST_F(BrainTest, ASubStateOutsideTheTablesIsAProgrammingErrorAndTheBrainGoesOn) {
    // The tables hold the sub-states 0 to 2, so 5 is out of range and the lookup throws in the
    // middle of the entry.
    EXPECT_THROW(brain.TransitionTo(EState::Idle, 5), std::out_of_range);
    brain.TransitionTo(EState::Run, 0);  // not stuck in a transition
    EXPECT_TRUE(brain.InState(EState::Run, 0));
}

TEST_F(BrainTest, NestedTransitionsFinishInRequestOrderEachExitBeforeItsEntry) {
    struct Case {
        const char* name;
        std::function<void(TestBrain&)> arrange;
        Log expected;
        EState final;
        bool withData = false;
    };
    // A request made from inside a hook waits until the running transition is complete. In the
    // second case Attack is asked for during the exit of Idle, yet Run was requested first and is
    // entered fully before it is left again.
    const Case cases[] = {
        {"from an entry",
         [](TestBrain& b) { b.run->onEnter = [&b] { b.TransitionTo(EState::Attack, 0); }; },
         {"exit Idle", "enter Run/1", "exit Run", "enter Attack/0"},
         EState::Attack},
        {"from an exit",
         [](TestBrain& b) { b.idle->onExit = [&b] { b.TransitionTo(EState::Attack, 0); }; },
         {"exit Idle", "enter Run/1", "exit Run", "enter Attack/0"},
         EState::Attack},
        {"from an inject, before the entry completes",
         [](TestBrain& b) { b.run->onApply = [&b] { b.TransitionTo(EState::Attack, 0); }; },
         {"exit Idle", "inject Run", "enter Run/1", "exit Run", "enter Attack/0"},
         EState::Attack,
         true},
        {"a chain of two",
         [](TestBrain& b) {
             // The hooks nest two deep: entering Run asks for Attack, and entering Attack asks for
             // Idle/2. Each fires once, so the chain ends there.
             b.run->onEnter = [&b] { b.TransitionTo(EState::Attack, 0); };
             b.attack->onEnter = [&b] { b.TransitionTo(EState::Idle, 2); };
         },
         {"exit Idle", "enter Run/1", "exit Run", "enter Attack/0", "exit Attack", "enter Idle/2"},
         EState::Idle},
        {"to the state being entered: nothing more",
         [](TestBrain& b) { b.run->onEnter = [&b] { b.TransitionTo(EState::Run, 1); }; },
         {"exit Idle", "enter Run/1"},
         EState::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        TestBrain b;
        b.Setup(h, h.key);
        b.TransitionTo(EState::Idle, 0);
        // Drops the line of the starting entry, so the expected lists begin with the exit of Idle.
        b.log.clear();
        c.arrange(b);
        // Only the inject case passes data, since without it the state gets no hand-over and its
        // hook would never fire.
        b.TransitionTo(EState::Run, 1, false, c.withData ? MakeInject(1) : nullptr);
        EXPECT_EQ(b.log, c.expected);
        EXPECT_TRUE(b.InState(c.final));
    }
}

TEST_F(BrainTest, ATransitionFromAnUpdateRunsAtOnceAndTheNewStateGetsAHeavyFirstUpdate) {
    brain.TransitionTo(EState::Idle, 0);
    NextFrame();
    // The update hook, unlike the others, is not used up when it fires. It runs once here because
    // Idle is no longer current afterwards.
    brain.idle->onUpdate = [this](bool) { brain.TransitionTo(EState::Run, 1); };
    TakeLog();
    brain.OnUpdate(false);
    EXPECT_EQ(TakeLog(), (Log{"exit Idle", "enter Run/1"}));
    NextFrame();  // the entry frame is over, the throttle says no
    brain.OnUpdate(false);
    brain.OnUpdate(false);
    // Both calls passed false. The first was still heavy, because Run had not been updated since
    // its entry; the second follows the throttle.
    EXPECT_EQ(brain.run->heavyUpdates, (std::vector<bool>{true, false}));
}

TEST_F(BrainTest, HooksThatTransitionForeverAreStopped) {
    brain.TransitionTo(EState::Idle, 0);
    brain.log.clear();
    // Each entry asks for the other state again: a loop no frame would ever end.
    std::function<void()> toRun, toAttack;
    toRun = [&] {
        // The probe clears a hook before calling it, so the hook has to set itself again to keep
        // the loop going.
        brain.run->onEnter = toRun;
        brain.TransitionTo(EState::Attack, 0);
    };
    toAttack = [&] {
        brain.attack->onEnter = toAttack;
        brain.TransitionTo(EState::Run, 0);
    };
    brain.run->onEnter = toRun;
    brain.attack->onEnter = toAttack;
    tw::LogCapture log;
    brain.TransitionTo(EState::Run, 0);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Loop state detected"));
    // Each chained transition writes two lines, an exit and an entry. The log may therefore hold
    // twice the permitted chain plus a small margin; without the limit the call would never
    // return.
    EXPECT_LE(brain.log.size(), 2u * (Brain::kMaxChainedTransitions + 2));
    // The hooks refer to the local functions of this test, while the brain belongs to the fixture
    // and outlives them.
    brain.run->onEnter = nullptr;
    brain.attack->onEnter = nullptr;
}

TEST_F(BrainTest, AStateEnteredTwiceInAFrameWithoutDataIsReportedAndStillEntered) {
    tw::LogCapture log;
    brain.TransitionTo(EState::Run, 1);
    // The initial flag is needed to enter the same state again; a plain repeat would be dropped
    // and nothing would be reported.
    brain.TransitionTo(EState::Run, 1, true);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "Loop state detected"));
    EXPECT_EQ(TakeLog(), (Log{"enter Run/1", "exit Run", "enter Run/1"}));

    // Cleared so that the count at the end covers only the two entries that must stay silent.
    log.Clear();
    brain.TransitionTo(EState::Run, 1, true, MakeInject(1));  // with data: an order, no loop
    NextFrame();
    brain.TransitionTo(EState::Run, 1, true);  // another frame
    EXPECT_EQ(log.Count(tw::LogLevel::Error), 0);
}

TEST_F(BrainTest, DieIsFinal) {
    brain.TransitionTo(EState::Die, 0);
    TakeLog();
    brain.TransitionTo(EState::Run, 1);
    brain.TransitionTo(EState::Idle, 0, true);
    // Even Die itself cannot be entered again, initial or not: the sub-state below is still 0 and
    // not 1.
    brain.TransitionTo(EState::Die, 1, true);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(brain.InState(EState::Die, 0));

    // Also when asked for from the hooks of the entry into Die.
    Host h;
    TestBrain b;
    b.Setup(h, h.key);
    b.TransitionTo(EState::Run, 0);
    // The wish for Idle arises while Run is being left for Die. It waits for the entry into Die
    // and is then dropped, because nothing leads out of that state.
    b.run->onExit = [&b] { b.TransitionTo(EState::Idle, 0); };
    b.TransitionTo(EState::Die, 0);
    EXPECT_TRUE(b.InState(EState::Die));
}

TEST_F(BrainTest, AStateGetsAHeavyUpdateOnItsEntryFrameAndThenOnlyOnThrottledFrames) {
    tw::World::Get().Clear();
    auto* throttle = tw::World::Get().CreateObject("Frequency")->AddComponent<FrequencyUpdate>();
    // Three agents join the list ahead of the host, which puts it at position 3.
    std::vector<std::unique_ptr<Orvel::Util::FrequencyAgent>> before(3);
    for (auto& a : before) {
        a = std::make_unique<Orvel::Util::FrequencyAgent>();
        a->StartListen();
    }
    host.agent.StartListen();  // list position 3: frames 3, 19, 35, ...

    std::vector<int64_t> heavyFrames;
    brain.run->onUpdate = [&](bool heavy) {
        if (heavy) heavyFrames.push_back(tw::Time::frameCount());
    };
    for (int i = 0; i < 40; ++i) {
        NextFrame();
        // The throttle has to be refreshed for the present frame before the host's agent is asked,
        // or the answer would belong to the frame before.
        throttle->Refresh(tw::Time::frameCount());
        // Frame 7 is none of the host's turns, so a heavy update there can only come from the
        // entry.
        if (tw::Time::frameCount() == 7) brain.TransitionTo(EState::Run, 0);
        if (tw::Time::frameCount() == 25) before[0].reset();  // host moves to position 2
        brain.OnUpdate(host.agent.IsAllow());
    }
    // 7 is the entry frame and 19 is the turn of position 3, since 3 + 16 = 19. After the removal
    // at frame 25 the host stands at position 2 and its next turn is 2 + 32 = 34, one frame before
    // the old 35.
    EXPECT_EQ(heavyFrames, (std::vector<int64_t>{7, 19, 34}));
    // The host lives on after this body, so its agent is taken off the list before the world with
    // the throttle is cleared.
    host.agent.StopListen();
    before.clear();
    tw::World::Get().Clear();
}

TEST_F(BrainTest, RequestsFromAStateThatIsNotCurrentAreIgnored) {
    brain.TransitionTo(EState::Run, 1);
    // The entry into Run has already sent an animation and a move method; they are removed so that
    // the lists show only what Idle manages to send.
    host.anims.clear();
    host.methods.clear();
    brain.idle->RequestChangeAnim(AnimGroup::Stun);
    brain.idle->RequestChangeInhouseAnim(AnimGroup::Stun);
    brain.RequestChangeMoveMethod(brain.idle, MoveMethod::Rigidbody);
    brain.idle->RequestMoveAgent({1, 0, 1}, 0.5f);
    brain.idle->RequestStopAgent();
    EXPECT_TRUE(host.anims.empty());
    EXPECT_TRUE(host.methods.empty());
    EXPECT_TRUE(host.moves.empty());
    EXPECT_EQ(host.stops, 0);
    EXPECT_EQ(brain.defaultAnim(), AnimGroup::Run);

    // The same call from the current state does get through, which shows that the silence above
    // comes from Idle not being current.
    brain.run->RequestChangeAnim(AnimGroup::Skill);
    EXPECT_EQ(host.anims, (std::vector<AnimGroup>{AnimGroup::Skill}));
}

TEST_F(BrainTest, AGuardedCallbackActsOnlyWhileItsEntryIsCurrent) {
    int calls = 0;
    brain.TransitionTo(EState::Attack, 0);
    // The guard is tied to the entry during which it was made, not to the state as such.
    auto first = brain.attack->Guard([&] { ++calls; });
    first();
    EXPECT_EQ(calls, 1);

    brain.TransitionTo(EState::Attack, 1);  // the same state again, a new entry
    auto second = brain.attack->Guard([&] { ++calls; });
    // Attack is current again, but through a later entry, so the older callback stays silent and
    // the count remains at 1.
    first();
    EXPECT_EQ(calls, 1);
    second();
    EXPECT_EQ(calls, 2);

    brain.TransitionTo(EState::Idle, 0);
    second();
    EXPECT_EQ(calls, 2);
    auto fromIdle = brain.attack->Guard([&] { ++calls; });  // not current: never acts
    fromIdle();
    EXPECT_EQ(calls, 2);
}

TEST_F(BrainTest, ArrivalReachesOnlyTheEntryThatAskedForTheWalk) {
    brain.TransitionTo(EState::Run, 1);
    brain.run->RequestMoveAgent({5, 0, 5}, 0.5f);
    EXPECT_EQ(host.moves.size(), 1u);
    TakeLog();
    // Arrival is reported twice, as an agent might do while it stands on its goal. The first
    // report uses up the walk and the second finds none open.
    brain.NotifyMoveArrived();
    brain.NotifyMoveArrived();  // one walk, one arrival
    EXPECT_EQ(TakeLog(), (Log{"arrived Run"}));

    brain.run->RequestMoveAgent({6, 0, 6}, 0.5f);
    // The new entry did not ask for a walk, so the arrival of the earlier one must not be taken
    // for its own.
    brain.TransitionTo(EState::Run, 0);  // re-entered before arriving
    TakeLog();
    brain.NotifyMoveArrived();
    EXPECT_TRUE(TakeLog().empty());

    brain.run->RequestMoveAgent({7, 0, 7}, 0.5f);
    brain.run->RequestStopAgent();
    brain.NotifyMoveArrived();
    EXPECT_TRUE(TakeLog().empty());
    // Just the explicit stop reached the host; the re-entry above only forgot its walk and sent no
    // stop.
    EXPECT_EQ(host.stops, 1);
}

TEST_F(BrainTest, AForeignKeyOpensNoStateOperation) {
    brain.TransitionTo(EState::Run, 1);
    TakeLog();
    // Any value other than the host's key 4242 will do. The calls are ignored without an
    // exception.
    const Key other(1);
    brain.run->Exit(other);
    brain.run->Enter(other, 0, nullptr);
    brain.run->Update(other, true);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(brain.run->heavyUpdates.empty());
    // The foreign Enter asked for sub-state 0, and the state still reports 1.
    EXPECT_EQ(brain.run->subState(), 1);
}

TEST_F(BrainTest, EventHandlersRunForTheCurrentStateOnlyAndNeverForAnEarlierBrain) {
    AnimEvent attackEnd;  // the troop's animation event, which outlives brains
    int oldCalls = 0, newCalls = 0;
    // Subscribed before Attack was ever entered, which a Guard would not survive. WhileCurrent
    // asks at each event whether the state is current, so a single subscription serves all later
    // entries.
    attackEnd.Add(brain.attack, "attackEnd", brain.attack->WhileCurrent([&] { ++oldCalls; }));
    brain.TransitionTo(EState::Idle, 0);
    attackEnd.Invoke();
    EXPECT_EQ(oldCalls, 0);
    NextFrame();
    brain.TransitionTo(EState::Attack, 0);
    attackEnd.Invoke();
    EXPECT_EQ(oldCalls, 1);

    // The troop goes back to the pool and comes out again: same host, same key, a new
    // brain, while the event still holds what the dropped brain subscribed.
    std::function<void()> staleGuard;
    {
        // This brain is destroyed at the end of the block while in Attack, but the event and
        // staleGuard keep its callbacks. Calling them later must neither act nor be taken for the
        // new brain, which has the same host and key.
        TestBrain gone;
        gone.Setup(host, host.key);
        gone.TransitionTo(EState::Attack, 0);
        attackEnd.Add(gone.attack, "attackEnd", gone.attack->WhileCurrent([&] { ++oldCalls; }));
        staleGuard = gone.attack->Guard([&] { ++oldCalls; });
    }
    TestBrain fresh;
    fresh.Setup(host, host.key);
    fresh.TransitionTo(EState::Attack, 0);
    attackEnd.Add(fresh.attack, "attackEnd", fresh.attack->WhileCurrent([&] { ++newCalls; }));
    oldCalls = 0;
    NextFrame();
    // The first brain is still alive and in Attack, so its handler would rightly count. Moving it
    // to Idle leaves the destroyed brain as the only possible source of an old call.
    brain.TransitionTo(EState::Idle, 0);  // the first brain leaves Attack
    attackEnd.Invoke();
    staleGuard();
    EXPECT_EQ(oldCalls, 0);
    // The subscription of the new brain works beside the dead ones under the same event name and
    // is called exactly once.
    EXPECT_EQ(newCalls, 1);
    EXPECT_TRUE(fresh.InState(EState::Attack, 0));
}

TEST_F(BrainTest, EachTransitionIsTracedWhenStatesAreTraced) {
    // Capturing is on but states are not traced, so the transition must leave no line. The second
    // capture below turns them on.
    BattleTrace::Capture(false);
    brain.TransitionTo(EState::Run, 1);
    EXPECT_TRUE(BattleTrace::Lines().empty());
    BattleTrace::Close();

    BattleTrace::Capture(true);
    brain.TransitionTo(EState::Attack, 2);
    brain.TransitionTo(EState::Attack, 2);  // no transition, no line
    ASSERT_EQ(BattleTrace::Lines().size(), 1u);
    auto line = nlohmann::json::parse(BattleTrace::Lines()[0]);
    EXPECT_EQ(line["ev"], "troop_state");
    EXPECT_EQ(line["troop"], "Militia#1");
    EXPECT_EQ(line["state"], "Attack");
    // The sub-state is written to the trace as text, not as a number.
    EXPECT_EQ(line["sub"], "2");
    BattleTrace::Close();
}
