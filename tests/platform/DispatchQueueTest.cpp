/*
 * Exercises the three kinds of dispatch queue: serial queues with a thread of their own, the
 * shared global pool, and the main queue that the Qt event loop drains. Tasks record what they saw
 * in locals captured by reference, and the test body compares the records afterwards. Those locals
 * have to outlive the tasks, so a test waits for its work through sync, waitUntil or the queue's
 * destructor before it returns. The last test needs a process without an application object and
 * therefore runs its body in a child process.
 */
#include "platform/dispatch/DispatchQueue.h"

#include "tests/support/Gate.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using kovtest::Gate;

} // namespace

TEST(DispatchQueueSerial, RunsTasksInOrderOnItsOwnThread)
{
    DispatchQueue queue(QStringLiteral("test.order"));
    std::vector<int> order;
    std::set<std::thread::id> threads;
    // Starts true and is only ever cleared, so one task that fails to see its queue is enough to
    // fail the test.
    std::atomic<bool> everyTaskSawItsQueue { true };
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            if (!queue.isCurrent())
                everyTaskSawItsQueue = false;
        });
    }
    // The empty task runs behind the 500 before it, so when sync returns they have all finished
    // and their records can be read without a lock.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads.size(), 1u);
    // The set holds one id, and it must differ from the test's own thread: asynchronous tasks are
    // not run in place by the caller.
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_TRUE(everyTaskSawItsQueue);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(queue.label(), QStringLiteral("test.order"));
}

TEST(DispatchQueueSerial, SyncFromAnotherQueueAndNestedSyncOnItsOwnThread)
{
    DispatchQueue outer(QStringLiteral("test.outer"));
    DispatchQueue inner(QStringLiteral("test.inner"));
    // Plain variables are enough here, because sync does not return before its task has run.
    int value = 0;
    bool innerSawItself = false;
    bool outerStillCurrentAfterward = false;
    outer.sync([&] {
        inner.sync([&] {
            // The outer queue is blocked waiting at this point, yet it must not count as current
            // on the inner queue's thread.
            innerSawItself = inner.isCurrent() && !outer.isCurrent();
            value = 1;
        });
        // A nested sync on the running queue runs in place instead of deadlocking.
        outer.sync([&] { value += 10; });
        // So does one made from a pool task that runs in place on this queue's thread.
        DispatchQueue::global().sync([&] { outer.sync([&] { value += 100; }); });
        // The nested calls above must leave the notion of the current queue as they found it.
        outerStillCurrentAfterward = outer.isCurrent();
    });
    // 1 from the inner queue, then 10 and 100 from the two nested calls. A call that was skipped
    // or ran out of turn would give another sum.
    EXPECT_EQ(value, 111);
    EXPECT_TRUE(innerSawItself);
    EXPECT_TRUE(outerStillCurrentAfterward);
}

TEST(DispatchQueueSerial, AfterRunsOnceTheDelayHasPassedBehindEarlierWork)
{
    DispatchQueue queue(QStringLiteral("test.after"));
    // The test thread polls the list while the queue's thread appends to it, so both sides take
    // the lock.
    std::mutex mutex;
    std::vector<QString> order;
    // Taken before the delay is requested, so the measured time cannot come out shorter than the
    // delay itself.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration delayedAt {};
    // The longer delay is queued first, so the expected order can only come from the deadlines and
    // not from the order of the calls.
    queue.after(60ms, [&] {
        std::lock_guard lock(mutex);
        delayedAt = std::chrono::steady_clock::now() - start;
        order.push_back(QStringLiteral("delayed"));
    });
    queue.after(20ms, [&] {
        std::lock_guard lock(mutex);
        order.push_back(QStringLiteral("shorter"));
    });
    queue.async([&] {
        std::lock_guard lock(mutex);
        order.push_back(QStringLiteral("now"));
    });
    ASSERT_TRUE(kovtest::waitUntil([&] {
        std::lock_guard lock(mutex);
        return order.size() == 3;
    }));
    EXPECT_EQ(order, (std::vector<QString> { "now", "shorter", "delayed" }));
    EXPECT_GE(delayedAt, 60ms);
}

TEST(DispatchQueueSerial, DestructionRunsQueuedTasksAndDropsDelayedOnes)
{
    // The counters live outside the inner block because tasks still write to them while the queue
    // is being destroyed.
    std::atomic<int> ran { 0 };
    std::atomic<bool> delayedRan { false };
    {
        DispatchQueue queue(QStringLiteral("test.teardown"));
        Gate gate;
        // Holds the serial queue at its first task, so the ten increments pile up behind it until
        // the gate opens just before destruction.
        queue.async([&] { gate.wait(); });
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++ran; });
        queue.after(30ms, [&] { delayedRan = true; });
        gate.open();
    }
    // Checked with no wait: the destructor must have run every queued task by the time the block
    // is left.
    EXPECT_EQ(ran, 10);
    // Delayed tasks come due in order of their deadlines: once this later one has
    // run, the dropped one has had its turn.
    std::atomic<bool> marker { false };
    DispatchQueue::global().after(60ms, [&] { marker = true; });
    ASSERT_TRUE(kovtest::waitUntil([&] { return marker.load(); }));
    EXPECT_FALSE(delayedRan);
}

TEST(DispatchQueueGlobal, BlockedWorkersDoNotStopOtherWork)
{
    // All these tasks block at once, so the pool has to provide more than 24 workers for the extra
    // task to run.
    constexpr int kBlocked = 24;
    Gate gate;
    std::atomic<int> blockedStarted { 0 };
    std::atomic<int> blockedDone { 0 };
    for (int i = 0; i < kBlocked; ++i) {
        DispatchQueue::global().async([&] {
            ++blockedStarted;
            gate.wait();
            ++blockedDone;
        });
    }
    std::atomic<bool> otherRan { false };
    std::atomic<bool> otherSawGlobal { false };
    DispatchQueue::global().async([&] {
        otherSawGlobal = DispatchQueue::global().isCurrent();
        otherRan = true;
    });
    // The result is stored and checked after the gate opens, so the blocked tasks are released
    // whether or not the extra task ran.
    const bool ranWhileBlocked = kovtest::waitUntil([&] { return otherRan.load(); }, 10s);
    // Reaching 24 while the gate is still closed shows that every blocked task holds a worker at
    // the same moment.
    EXPECT_TRUE(kovtest::waitUntil([&] { return blockedStarted.load() == kBlocked; }, 10s));
    gate.open();
    EXPECT_TRUE(ranWhileBlocked);
    EXPECT_TRUE(otherSawGlobal);
    // The tasks use the gate and the counters on this stack frame, so the test waits for the last
    // of them before leaving.
    EXPECT_TRUE(kovtest::waitUntil([&] { return blockedDone.load() == kBlocked; }, 10s));
}

TEST(DispatchQueueGlobal, SyncAndAfterRunTheirTasks)
{
    bool sawGlobal = false;
    // The pool counts as current inside the task only; once sync returns, the calling thread must
    // not be taken for a pool thread.
    DispatchQueue::global().sync([&] { sawGlobal = DispatchQueue::global().isCurrent(); });
    EXPECT_TRUE(sawGlobal);
    EXPECT_FALSE(DispatchQueue::global().isCurrent());

    std::atomic<bool> delayed { false };
    DispatchQueue::global().after(10ms, [&] { delayed = true; });
    EXPECT_TRUE(kovtest::waitUntil([&] { return delayed.load(); }));
}

TEST(DispatchQueueMain, TasksFromOtherThreadsRunOnTheMainThread)
{
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    std::atomic<bool> ranOnMain { false };
    std::atomic<bool> syncValue { false };
    std::atomic<bool> delayedOnMain { false };
    // Starts true, so finding it false later proves that the background task really wrote it.
    std::atomic<bool> backgroundSawMain { true };
    DispatchQueue::global().async([&] {
        backgroundSawMain = DispatchQueue::main().isCurrent();
        DispatchQueue::main().async([&] { ranOnMain = QThread::currentThread() == qApp->thread(); });
        // sync from a background thread waits for the event loop (waitUntil runs it).
        DispatchQueue::main().sync([&] { syncValue = DispatchQueue::main().isCurrent(); });
        DispatchQueue::main().after(
            10ms, [&] { delayedOnMain = QThread::currentThread() == qApp->thread(); });
    });
    // All three flags are awaited. The sync flag also implies that the background check was
    // stored, since the same task does that first.
    EXPECT_TRUE(kovtest::waitUntil([&] { return ranOnMain && syncValue && delayedOnMain; }));
    EXPECT_FALSE(backgroundSawMain);

    bool inline_ = false;
    DispatchQueue::main().sync([&] { inline_ = true; }); // on the main thread: runs in place
    EXPECT_TRUE(inline_);
}

// Run in a child process that has no application object yet: tasks queued for the
// main thread wait for it and run in order once it exists and its events are processed.
[[noreturn]] void queueForMainThenMakeTheApplication()
{
    std::vector<int> order;
    std::thread background([&] { DispatchQueue::main().async([&] { order.push_back(1); }); });
    // Joining makes sure that 1 is queued before 2, and lets the two threads share the plain
    // vector without a lock.
    background.join();
    DispatchQueue::main().async([&] { order.push_back(2); });
    int argc = 1;
    char name[] = "kov_tests_platform";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    // Queued when the application already exists, and still has to run behind the two earlier
    // tasks.
    DispatchQueue::main().async([&] { order.push_back(3); });
    QCoreApplication::processEvents();
    const bool inOrder = order == std::vector<int> { 1, 2, 3 };
    std::fprintf(stderr, "ran %zu%s\n", order.size(), inOrder ? " in order" : "");
    // The exit code and the text on standard error are both matched by the parent; the count in
    // the text shows whether tasks were lost or merely out of order.
    std::exit(inOrder ? 0 : 3);
}

TEST(DispatchQueueMainDeathTest, TasksQueuedWithoutAnApplicationRunOnceThereIsOne)
{
    // In this style the child starts the test program afresh instead of continuing from a fork, so
    // it does not inherit the parent's application object. It does inherit the environment
    // variable, which is removed again afterwards.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("KOV_TEST_NO_APPLICATION", "1");
    EXPECT_EXIT(queueForMainThenMakeTheApplication(), testing::ExitedWithCode(0), "ran 3 in order");
    qunsetenv("KOV_TEST_NO_APPLICATION");
}
