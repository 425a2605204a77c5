#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/notify.h"

using namespace vardolin;

namespace {

using Calls = std::vector<std::string>;

TEST(Notification, CallsSubscribersInOrderWhileTheirSubscriptionsLive) {
    Notification<std::string, int> n;
    Calls calls;
    Subscription a = n.subscribe([&](const std::string& s, int i) { calls.push_back("a " + s + std::to_string(i)); });
    {
        const Subscription b = n.subscribe([&](const std::string& s, int) { calls.push_back("b " + s); });
        n.notify("x", 1);
        EXPECT_EQ(n.size(), 2u);
    }
    n.notify("y", 2);
    EXPECT_EQ(calls, (Calls{"a x1", "b x", "a y2"}));

    // Moved, the subscription still follows; reset ends it.
    Subscription moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_TRUE(moved);
    n.notify("z", 3);
    moved.reset();
    EXPECT_FALSE(moved);
    n.notify("w", 4);
    EXPECT_EQ(calls.back(), "a z3");
    EXPECT_TRUE(n.empty());

    // Assigning a new subscription ends the one it replaces.
    Subscription slot = n.subscribe([&](const std::string&, int) { calls.push_back("old"); });
    slot = n.subscribe([&](const std::string&, int) { calls.push_back("new"); });
    n.notify("v", 5);
    EXPECT_EQ(calls.back(), "new");
    EXPECT_EQ(n.size(), 1u);
}

// A subscriber that ends its own subscription, a later one's, or adds one
// during a notify.
TEST(Notification, SubscribersMayChangeTheListDuringANotify) {
    Notification<> n;
    Calls calls;
    Subscription first, second, third, added;
    first = n.subscribe([&] {
        calls.push_back("first");
        first.reset();  // itself: its function stays whole until it returns
        third.reset();  // a later one: not called in this round
        calls.push_back("first done");
    });
    second = n.subscribe([&] {
        calls.push_back("second");
        if (!added) added = n.subscribe([&] { calls.push_back("added"); });
    });
    third = n.subscribe([&] { calls.push_back("third"); });
    n.notify();
    EXPECT_EQ(calls, (Calls{"first", "first done", "second"}));
    calls.clear();
    n.notify();
    EXPECT_EQ(calls, (Calls{"second", "added"}));
}

// Subscriptions that outlive their notification end quietly, and a
// notification that outlives its subscribers calls none of them.
TEST(Notification, EitherSideMayEndFirst) {
    Subscription outlives;
    {
        Notification<> n;
        outlives = n.subscribe([] {});
        EXPECT_TRUE(outlives);
    }
    EXPECT_FALSE(outlives);
    outlives.reset();

    Notification<> n;
    int calls = 0;
    {
        const Subscription s = n.subscribe([&] { ++calls; });
    }
    n.notify();
    EXPECT_EQ(calls, 0);
}

// A relay runs each call; whether the subscriber is still there is decided
// where the relay runs it, not when the notify began (a window may go while
// the call waits for its thread).
TEST(Notification, RelayRunsTheCallAndSeesTheSubscriptionEnd) {
    Notification<int> n;
    Calls calls;
    bool endFirst = false;
    Subscription s;
    s = n.subscribe([&](int i) { calls.push_back("called " + std::to_string(i)); },
                    [&](const std::function<void()>& call) {
                        calls.push_back("relay");
                        if (endFirst) s.reset();
                        call();
                    });
    n.notify(7);
    EXPECT_EQ(calls, (Calls{"relay", "called 7"}));
    calls.clear();
    endFirst = true;
    n.notify(8);
    EXPECT_EQ(calls, (Calls{"relay"}));
    EXPECT_TRUE(n.empty());
}

struct SomeNotifications {
    Notification<> changed;
};
struct OtherNotifications {
    Notification<> changed;
};

TEST(NotificationRegistry, OneObjectPerTypeForTheRegistrysLife) {
    auto registry = std::make_unique<NotificationRegistry>();
    SomeNotifications& some = registry->get<SomeNotifications>();
    EXPECT_EQ(&some, &registry->get<SomeNotifications>());
    EXPECT_NE(static_cast<void*>(&some), static_cast<void*>(&registry->get<OtherNotifications>()));
    int calls = 0;
    Subscription s = some.changed.subscribe([&] { ++calls; });
    registry->get<OtherNotifications>().changed.notify();
    registry->get<SomeNotifications>().changed.notify();
    EXPECT_EQ(calls, 1);
    registry.reset();
    EXPECT_FALSE(s);
}

}  // namespace
