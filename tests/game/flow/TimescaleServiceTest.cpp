/*
 * Switches speed effects on and off in a service and checks the single global time scale that
 * results in tw::Time. The active effects are multiplied together, so a pause forces the product
 * to zero whatever else is on. The clock is shared by the whole process, so the fixture resets it
 * before and after a test, while the service is a fresh member for each test.
 */
#include "flow/TimescaleService.h"

#include "engine/base/Time.h"
#include "flow/Wingman.h"

#include <gtest/gtest.h>

using Affect = TimescaleService::AffectID;

namespace {
class TimescaleTest : public ::testing::Test {
protected:
    void SetUp() override { tw::Time::Reset(); }
    void TearDown() override { tw::Time::Reset(); }
    TimescaleService service;
};
}  // namespace

TEST_F(TimescaleTest, SelectTwiceThenOffOnce) {
    service.TurnAffect(Affect::TroopSelect, true);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 0.1f);
    // Switching on is a state, not a count: a second one leaves 0.1 rather than 0.01, and one
    // switch-off undoes both.
    service.TurnAffect(Affect::TroopSelect, true);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 0.1f);
    service.TurnAffect(Affect::TroopSelect, false);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 1.0f);
}

TEST_F(TimescaleTest, EffectsMultiply) {
    struct Case {
        bool select, pause, x2;
        float expected;
    };
    const Case cases[] = {
        {false, false, false, 1.0f}, {true, false, false, 0.1f}, {false, true, false, 0.0f},
        {false, false, true, 2.0f},  {true, false, true, 0.2f},  {true, true, true, 0.0f},
        {false, true, true, 0.0f},
    };
    // The service carries over from case to case, so all three switches are set in each round.
    // Select with double speed gives 0.1 * 2 = 0.2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.select << c.pause << c.x2);
        service.TurnAffect(Affect::TroopSelect, c.select);
        service.TurnAffect(Affect::Pause, c.pause);
        service.TurnAffect(Affect::DebugX2, c.x2);
        EXPECT_FLOAT_EQ(tw::Time::timeScale(), c.expected);
        EXPECT_EQ(service.GetAffectStatus(Affect::Pause), c.pause);
    }
}

TEST_F(TimescaleTest, PauseOffRestoresDoubleSpeed) {
    service.TurnAffect(Affect::Pause, true);
    service.TurnAffect(Affect::DebugX2, true);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 0.0f);
    service.TurnAffect(Affect::Pause, false);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 2.0f);
}

TEST_F(TimescaleTest, ResetNeedsACaller) {
    service.TurnAffect(Affect::TroopSelect, true);
    service.TurnAffect(Affect::DebugX2, true);
    // With both arguments null the call changes nothing, and 0.1 * 2 = 0.2 stays in force.
    service.Reset(nullptr, nullptr);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 0.2f);
    EXPECT_TRUE(service.GetAffectStatus(Affect::TroopSelect));

    Wingman hub;
    service.Reset(nullptr, &hub);
    EXPECT_FLOAT_EQ(tw::Time::timeScale(), 1.0f);
    EXPECT_FALSE(service.GetAffectStatus(Affect::TroopSelect));
    EXPECT_FALSE(service.GetAffectStatus(Affect::DebugX2));
}

TEST_F(TimescaleTest, PausedGameTimeStandsStill) {
    service.TurnAffect(Affect::Pause, true);
    double before = tw::Time::time();
    tw::Time::BeginFrame(0.5f);
    tw::Time::BeginFrame(0.5f);
    EXPECT_DOUBLE_EQ(tw::Time::time(), before);
    EXPECT_GT(tw::Time::unscaledTime(), 0.9);
}
