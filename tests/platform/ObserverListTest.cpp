// The observer list behind every frame and audio fan-out: order, changes from inside a delivery, and
// removal waiting for deliveries on other threads but never for the calling thread's own.

#include "platform/foundation/ObserverList.h"

#include "tests/support/Gate.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The count is atomic because several threads may deliver to one observer at a time. It also makes
// the type impossible to copy or move, which suits a list that is handed the observer's address.
struct Observer {
    explicit Observer(std::string n, std::function<void(Observer&)> call = {})
        : name(std::move(n))
        , onCall(std::move(call))
    {
    }
    std::string name;
    std::function<void(Observer&)> onCall; // optional
    std::atomic<int> calls { 0 };
};

using Calls = std::vector<std::string>;

// Delivers once, recording who was called.
Calls deliver(ObserverList<Observer>& list)
{
    // Local to each delivery, so deliveries on several threads or nested in one another do not mix
    // their records.
    Calls calls;
    list.forEach([&](Observer* o) {
        calls.push_back(o->name);
        // Counted before onCall runs, so a handler sees the number of its own call: 1 in the
        // first. The handlers that block or nest rely on this.
        ++o->calls;
        if (o->onCall)
            o->onCall(*o);
    });
    return calls;
}

using kovtest::Gate;

} // namespace

TEST(ObserverList, DeliversInOrderAndRemovesEveryOccurrence)
{
    ObserverList<Observer> list;
    Observer a { "a" }, b { "b" }, c { "c" };
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(deliver(list), Calls {});
    list.add(&a);
    // A null pointer is accepted but never delivered, as the expected calls below show.
    list.add(nullptr);
    list.add(&b);
    list.add(&a);
    list.add(&c);
    // Adding does not look for duplicates: `a` was added twice and is called twice, each time in
    // its place. One remove() then takes both entries out.
    EXPECT_EQ(deliver(list), (Calls { "a", "b", "a", "c" }));
    list.remove(&a);
    list.remove(&a); // no longer there
    EXPECT_EQ(deliver(list), (Calls { "b", "c" }));
    list.remove(&b);
    list.remove(&c);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(deliver(list), Calls {});
}

TEST(ObserverList, ChangesFromInsideADeliveryTakeEffectAtOnce)
{
    ObserverList<Observer> list;
    Observer late { "late" }, added { "added" }, twice { "twice" };
    // Removes itself, the one after it and the second occurrence of another, and adds one more.
    Observer remover { "remover", [&](Observer& self) {
                          list.remove(&self);
                          list.remove(&late);
                          list.remove(&twice);
                          list.add(&added);
                      } };
    list.add(&twice);
    list.add(&remover);
    list.add(&late);
    list.add(&twice);
    // The list starts as twice, remover, late, twice. The first entry has been called when remover
    // takes out itself, late and both entries of twice. What is left is `added`, which a delivery
    // already under way does not reach.
    EXPECT_EQ(deliver(list), (Calls { "twice", "remover" })) << "the removed are skipped, the added waits";
    EXPECT_EQ(deliver(list), (Calls { "added" }));
}

TEST(ObserverList, ARemovalWaitsForADeliveryOnAnotherThreadButNotForItsOwn)
{
    ObserverList<Observer> list;
    Gate gate;
    std::atomic<bool> blockerDone { false };
    std::atomic<bool> removalSawBlockerDone { false };
    std::atomic<bool> removalReturned { false };
    // Blocks inside its first call, on the first delivering thread.
    Observer blocker { "blocker", [&](Observer& self) {
                          // Only the first call blocks. The second thread's delivery makes call 2,
                          // passes straight through and reaches remover.
                          if (self.calls == 1) {
                              gate.wait();
                              blockerDone = true;
                          }
                      } };
    // Removes itself from inside its own call on the second thread.
    Observer remover { "remover", [&](Observer& self) {
                          // A further call would only raise the count, which is checked to be 1 at
                          // the end.
                          if (removalReturned)
                              return;
                          // Two deliveries are in progress here: the first thread's, which has to
                          // be waited for, and the one this call belongs to, which cannot end
                          // until the removal returns. Waiting for both would be a deadlock.
                          list.remove(&self);
                          removalSawBlockerDone = blockerDone.load();
                          removalReturned = true;
                      } };
    list.add(&blocker);
    list.add(&remover);

    Calls firstCalls;
    std::thread first([&] { firstCalls = deliver(list); });
    // The first thread must be inside blocker before the second starts, or the second could make
    // call 1 and block in its place.
    ASSERT_TRUE(kovtest::waitUntil([&] { return gate.reached(); }));
    std::thread second([&] { deliver(list); });
    // The removal runs inside the second thread's delivery and waits for the first's.
    ASSERT_TRUE(kovtest::waitUntil([&] { return DeliveryTracker::waitingChanges() > 0 || removalReturned; }));
    EXPECT_FALSE(removalReturned) << "returned while a delivery on another thread was in progress";
    gate.open();
    first.join();
    second.join();
    EXPECT_TRUE(removalReturned) << "the removal waited for its own delivery";
    EXPECT_TRUE(removalSawBlockerDone);
    // The first delivery was held at blocker with remover next in line. When it goes on, remover
    // is already gone.
    EXPECT_EQ(firstCalls, Calls { "blocker" }) << "the delivery in progress skipped the removed observer";
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(deliver(list), Calls { "blocker" });
}

TEST(ObserverList, ARemovalOfAnObserverRemovedAlreadyStillWaitsForItsCallInProgress)
{
    // Two removals of one observer (its own, from inside its call, and its owner's on another thread,
    // before freeing it): the second finds nothing to remove, yet must not return while the call runs.
    ObserverList<Observer> list;
    Gate gate;
    std::atomic<bool> callDone { false };
    std::atomic<bool> removalReturned { false };
    std::atomic<bool> removalSawCallDone { false };
    Observer leaving { "leaving", [&](Observer& self) {
                          // Returns without waiting, as the only delivery in progress is this
                          // thread's own. It comes before the gate, so once the gate is reached
                          // the list no longer holds the observer.
                          list.remove(&self);
                          gate.wait();
                          callDone = true;
                      } };
    list.add(&leaving);
    std::thread delivering([&] { deliver(list); });
    ASSERT_TRUE(kovtest::waitUntil([&] { return gate.reached(); }));
    std::thread removing([&] {
        list.remove(&leaving);
        removalSawCallDone = callDone.load();
        removalReturned = true;
    });
    // Ends when the removal is seen waiting or when it has returned. A removal that returns too
    // early thus fails the next check at once instead of running into the time limit.
    ASSERT_TRUE(kovtest::waitUntil([&] { return DeliveryTracker::waitingChanges() > 0 || removalReturned; }));
    EXPECT_FALSE(removalReturned) << "returned while the observer's call on another thread was in progress";
    gate.open();
    delivering.join();
    removing.join();
    EXPECT_TRUE(removalSawCallDone);
}

TEST(ObserverList, AChangeWaitsOnlyForDeliveriesOfItsOwnList)
{
    ObserverList<Observer> outer;
    ObserverList<Observer> inner;
    ObserverList<Observer> other;
    Gate gate;
    Observer blocked { "blocked", [&](Observer&) { gate.wait(); } };
    // Delivering `inner` from inside a call of `outer` leaves one thread with deliveries of two
    // lists in progress.
    Observer relay { "relay", [&](Observer&) { deliver(inner); } };
    Observer bystander { "bystander" };
    outer.add(&relay);
    inner.add(&blocked);
    other.add(&bystander);

    // Blocked inside a delivery of `inner`, nested in one of `outer`.
    std::thread delivering([&] { deliver(outer); });
    ASSERT_TRUE(kovtest::waitUntil([&] { return gate.reached(); }));
    std::atomic<bool> otherChanged { false };
    std::thread changing([&] {
        other.remove(&bystander);
        other.add(&bystander);
        otherChanged = true;
    });
    // The gate is still closed here, so both changes to `other` must finish while the two
    // deliveries are held. The check is not fatal, so the gate is opened and the threads are
    // joined even when it fails.
    EXPECT_TRUE(kovtest::waitUntil([&] { return otherChanged.load(); }));
    gate.open();
    delivering.join();
    changing.join();
}

TEST(ObserverList, NoObserverIsCalledAfterItsRemovalReturned)
{
    struct Tracked {
        // Set only after remove() has returned, so a call that finds it true came too late.
        std::atomic<bool> removed { false };
        std::atomic<int> calls { 0 };
        std::atomic<int> lateCalls { 0 };
    };
    ObserverList<Tracked> list;
    Tracked steady;
    list.add(&steady);
    std::atomic<bool> stop { false };
    std::vector<std::thread> deliverers;
    for (int i = 0; i < 4; ++i) {
        deliverers.emplace_back([&] {
            while (!stop) {
                list.forEach([](Tracked* t) {
                    if (t->removed)
                        ++t->lateCalls;
                    ++t->calls;
                });
            }
        });
    }
    // The list is given the addresses of these elements, so all 200 are built in place and none is
    // moved. They also outlive their removal, so a late call would be counted instead of touching
    // freed memory.
    std::deque<Tracked> churn(200);
    for (Tracked& t : churn) {
        list.add(&t);
        // Waits until the deliveries have reached the new observer, so each removal takes place
        // while calls to it are under way.
        ASSERT_TRUE(kovtest::waitUntil([&] { return t.calls > 0; }));
        list.remove(&t);
        t.removed = true;
    }
    stop = true;
    for (auto& t : deliverers)
        t.join();
    for (const Tracked& t : churn)
        EXPECT_EQ(t.lateCalls, 0);
    // Shows that deliveries took place at all; without them the zero counts above would mean
    // nothing.
    EXPECT_GT(steady.calls, 0);
}

TEST(ObserverList, DeliveriesNestedDeeperThanTrackedStillHoldRemovalsBack)
{
    ObserverList<Observer> list;
    Gate gate;
    constexpr int kDepth = 12; // beyond the levels told apart one by one
    std::atomic<bool> removalReturned { false };
    Observer other { "other" };
    Observer nesting { "nesting", [&](Observer& self) {
                          // Calls 1 to 11 each start another delivery of the same list, and call
                          // 12 stops there. Twelve deliveries are then nested on one thread, each
                          // still standing at `nesting` with `other` next in line.
                          if (self.calls < kDepth) {
                              deliver(list); // one level deeper
                          } else if (self.calls == kDepth) {
                              list.remove(&other); // the thread's own deliveries are not waited for
                              gate.wait();
                          }
                      } };
    list.add(&nesting);
    list.add(&other);
    std::thread delivering([&] { deliver(list); });
    ASSERT_TRUE(kovtest::waitUntil([&] { return gate.reached(); }));
    std::thread removing([&] {
        // This thread has no delivery of its own, so it must wait for the nested ones, however
        // deep they are.
        list.remove(&nesting);
        removalReturned = true;
    });
    ASSERT_TRUE(kovtest::waitUntil([&] { return DeliveryTracker::waitingChanges() > 0 || removalReturned; }));
    EXPECT_FALSE(removalReturned);
    gate.open();
    delivering.join();
    removing.join();
    EXPECT_EQ(other.calls, 0) << "removed from inside the deepest delivery, before any level reached it";
    EXPECT_EQ(deliver(list), Calls {});
}
