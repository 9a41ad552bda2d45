/*
 * Exercises a registry that keeps a list of callbacks for each event and hands every post to that
 * list with a std::any value. Callbacks are handles that can be null, and removal takes the same
 * handle that was registered. Removing the last one leaves an empty entry, which the next post
 * drops. Misuse is reported through the log, so the tests read a LogCapture. The registry is
 * static and outlives a test, so the fixture clears it before and after each one.
 */
#include "util/EventDispatcher.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

using Orvel::Util::EventCallback;
using Orvel::Util::EventDispatcher;
using Orvel::Util::MakeEventCallback;

namespace {
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { EventDispatcher::ClearAllListener(); }
    void TearDown() override { EventDispatcher::ClearAllListener(); }
};
}  // namespace

TEST_F(EventDispatcherTest, CallsInRegistrationOrderWithParam) {
    std::vector<std::string> calls;
    // The cast needs the posted value to be exactly an int; another type would throw.
    auto a = MakeEventCallback(
        [&](const std::any& p) { calls.push_back("a" + std::to_string(std::any_cast<int>(p))); });
    auto b = MakeEventCallback(
        [&](const std::any& p) { calls.push_back("b" + std::to_string(std::any_cast<int>(p))); });
    EventDispatcher::RegisterListener(EventID::CurrencyChange, a);
    EventDispatcher::RegisterListener(EventID::CurrencyChange, b);
    // The same handle may serve two events. Posting one must not reach the other registration, so
    // b runs once and not twice.
    EventDispatcher::RegisterListener(EventID::ChestChange, b);
    EventDispatcher::PostEvent(EventID::CurrencyChange, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

TEST_F(EventDispatcherTest, NoEntryLogsAndCallsNothing) {
    tw::LogCapture log;
    int called = 0;
    EventDispatcher::RegisterListener(EventID::ChestChange,
                                      MakeEventCallback([&](const std::any&) { ++called; }));
    // Posted without a value. An event nobody listens to is a normal case, so it is logged at the
    // plain level and not as an error.
    EventDispatcher::PostEvent(EventID::ItemChange);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "No listeners for this event : ItemChange"));
}

TEST_F(EventDispatcherTest, EmptiedEntryIsRemovedOnNextPost) {
    tw::LogCapture log;
    auto cb = MakeEventCallback([](const std::any&) { FAIL() << "removed listener called"; });
    EventDispatcher::RegisterListener(EventID::ItemChange, cb);
    EventDispatcher::RemoveListener(EventID::ItemChange, cb);
    // Removal emptied the list but kept the key, and the next post is what cleans it up.
    EXPECT_TRUE(EventDispatcher::HasEntry(EventID::ItemChange));

    EventDispatcher::PostEvent(EventID::ItemChange);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log,
                             "PostEvent ItemChange, but no listener remain, Remove this key"));
    EXPECT_FALSE(EventDispatcher::HasEntry(EventID::ItemChange));

    log.Clear();
    // With the key gone, the same post now takes the path of an event that was never registered.
    EventDispatcher::PostEvent(EventID::ItemChange);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Log, "No listeners for this event : ItemChange"));
}

TEST_F(EventDispatcherTest, BadRegistrationsAreLoggedButKept) {
    tw::LogCapture log;
    // The null is reported but still stored, which is why the post further down has to step over
    // it.
    EventDispatcher::RegisterListener(EventID::CurrencyChange, nullptr);
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Error, "AddListener, event CurrencyChange, callback = null !!"));
    int called = 0;
    EventDispatcher::RegisterListener(EventID::None,
                                      MakeEventCallback([&](const std::any&) { ++called; }));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "RegisterListener, event = None !!"));
    EXPECT_TRUE(EventDispatcher::HasEntry(EventID::None));
    // A null callback in the list does not break posting to the others.
    EventDispatcher::PostEvent(EventID::CurrencyChange);
    EventDispatcher::PostEvent(EventID::None);
    // The counter belongs to the listener under None, so 1 means that even this event is delivered
    // after its error.
    EXPECT_EQ(called, 1);
}

TEST_F(EventDispatcherTest, RemoveFromUnknownEventLogs) {
    tw::LogCapture log;
    auto cb = MakeEventCallback([](const std::any&) {});
    // There is no entry for the event at all, which is a different case from an entry with an
    // empty list.
    EventDispatcher::RemoveListener(EventID::ChestChange, cb);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "RemoveListener, not found key : ChestChange"));
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfWhilePosted) {
    int called = 0;
    // Declared before the lambda, which captures it by reference, so the callback can pass its own
    // handle to RemoveListener. Holding it by value would copy a handle that is still empty.
    EventCallback self;
    self = MakeEventCallback([&](const std::any&) {
        ++called;
        EventDispatcher::RemoveListener(EventID::CurrencyChange, self);
    });
    auto other = MakeEventCallback([&](const std::any&) { ++called; });
    EventDispatcher::RegisterListener(EventID::CurrencyChange, self);
    EventDispatcher::RegisterListener(EventID::CurrencyChange, other);
    EventDispatcher::PostEvent(EventID::CurrencyChange);
    // The removal happens in the middle of the post, and the listener after it must still be
    // called: 1 + 1 is 2.
    EXPECT_EQ(called, 2);
    EventDispatcher::PostEvent(EventID::CurrencyChange);
    // Now just the other listener is left, so the count goes up by one.
    EXPECT_EQ(called, 3);
    self.reset();
}
