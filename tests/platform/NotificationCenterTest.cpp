/*
 * Registers handlers at a notification center, posts to them and checks who was called, on which
 * thread and how often. A post runs the handlers before it returns, so the single-threaded tests
 * can compare counts straight afterwards. The threaded tests cover removal: it takes effect within
 * a running post, and it waits for a handler that is running on another thread. Handlers capture
 * the locals of their test by reference, so the threads are joined before those locals go away.
 */
#include "platform/foundation/NotificationCenter.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(NotificationCenter, DeliversSynchronouslyToMatchingObserversInOrder)
{
    NotificationCenter center;
    int sender = 0;
    int otherSender = 0;
    std::vector<QString> calls;
    const auto self = std::this_thread::get_id();
    bool onPostingThread = true;
    QVariantMap received;
    auto record = [&](const char* who) {
        // `who` is captured by value because it is a parameter that is gone once record() returns;
        // the rest are locals of the test.
        return [&, who](const Notification& n) {
            calls.push_back(QString::fromLatin1(who));
            onPostingThread = onPostingThread && std::this_thread::get_id() == self;
            received = n.userInfo;
        };
    };
    center.addObserver(QStringLiteral("connection state did change notification"), nullptr, record("any"));
    center.addObserver(QStringLiteral("connection state did change notification"), &sender, record("sender"));
    center.addObserver(
        QStringLiteral("connection state did change notification"), &otherSender, record("other"));
    // An empty name matches posts of any name, just as a null sender matches any sender.
    center.addObserver(QString(), nullptr, record("everything"));
    center.addObserver(QStringLiteral("record state did change notification"), nullptr, record("unrelated"));

    // The byte array is given its length because its first byte is zero, where a plain C string
    // would end.
    const QVariantMap info { { "device_id", 7 }, { "payload", QByteArray("\x00\x01", 2) } };
    center.post(QStringLiteral("connection state did change notification"), &sender, info);
    EXPECT_EQ(calls, (std::vector<QString> { "any", "sender", "everything" }));
    EXPECT_TRUE(onPostingThread);
    EXPECT_EQ(received, info);

    calls.clear();
    // Without a sender, the observers bound to &sender and &otherSender are both passed over.
    center.post(QStringLiteral("connection state did change notification"));
    EXPECT_EQ(calls, (std::vector<QString> { "any", "everything" }));
}

TEST(NotificationCenter, RemovedObserversAreNotCalledEvenInsideTheSamePost)
{
    NotificationCenter center;
    int first = 0;
    int second = 0;
    int selfRemoving = 0;
    NotificationCenter::Token secondToken = 0;
    NotificationCenter::Token selfToken = 0;
    // The handler reads secondToken by reference, since that observer is registered only after
    // this one.
    center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification&) {
        ++first;
        center.removeObserver(secondToken);
    });
    secondToken = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification&) { ++second; });
    selfToken = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification&) {
        ++selfRemoving;
        center.removeObserver(selfToken); // returns at once from inside its own handler
    });
    // In the first post the first handler removes the second before its turn, and the third
    // removes itself. Only the first is left for the second post, which gives the counts 2, 0 and
    // 1.
    center.post(QStringLiteral("n"));
    center.post(QStringLiteral("n"));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(selfRemoving, 1);
    center.removeObserver(12345); // unknown tokens are ignored
}

TEST(NotificationCenter, RemovalWaitsForADeliveryOnAnotherThread)
{
    NotificationCenter center;
    std::mutex mutex;
    std::condition_variable changed;
    bool inHandler = false;
    bool release = false;
    std::atomic<bool> handlerFinished { false };
    std::atomic<int> calls { 0 };
    const auto token = center.addObserver(QStringLiteral("slow"), nullptr, [&](const Notification&) {
        ++calls;
        std::unique_lock lock(mutex);
        inHandler = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        lock.unlock();
        // Keeps the handler running for a while after its release, so a removal that did not wait
        // would return with handlerFinished still false.
        std::this_thread::sleep_for(20ms);
        handlerFinished = true;
    });
    std::thread poster([&] { center.post(QStringLiteral("slow")); });
    {
        // The removal must start while the handler is running. If it came earlier, it could take
        // the observer away before any call and there would be nothing to wait for.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inHandler; });
    }
    std::atomic<bool> finishedWhenRemovalReturned { false };
    std::thread remover([&] {
        center.removeObserver(token);
        // Read directly after the removal returns; a later look could find the handler finished
        // even if the removal had not waited.
        finishedWhenRemovalReturned = handlerFinished.load();
    });
    std::this_thread::sleep_for(30ms); // let the removal start waiting
    {
        // The flag changes under the mutex, so the handler cannot miss the wake-up between testing
        // it and going to sleep.
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    remover.join();
    poster.join();
    EXPECT_TRUE(finishedWhenRemovalReturned);
    center.post(QStringLiteral("slow"));
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverObjectRemovesItselfAndMoves)
{
    NotificationCenter center;
    int calls = 0;
    {
        NotificationObserver observer(
            QStringLiteral("n"), nullptr, [&](const Notification&) { ++calls; }, center);
        center.post(QStringLiteral("n"));
        // The registration passes to `moved`, which ends it at the closing brace. The posts before
        // and after the move are counted and the one after the block is not, which makes 2.
        NotificationObserver moved = std::move(observer);
        observer.reset(); // the moved-from object holds nothing
        center.post(QStringLiteral("n"));
    }
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, PostsAndRemovalsFromManyThreadsAtOnce)
{
    NotificationCenter center;
    std::atomic<int> delivered { 0 };
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop)
                center.post(QStringLiteral("busy"));
        });
    }
    // Each round adds and removes an observer while four threads post. Whether a given handler is
    // called depends on timing, so the rounds check no counts.
    for (int i = 0; i < 300; ++i) {
        const auto token
            = center.addObserver(QStringLiteral("busy"), nullptr, [&](const Notification&) { ++delivered; });
        center.removeObserver(token);
    }
    // One observer that stays, so the posters are known to have delivered.
    NotificationObserver stays(
        QStringLiteral("busy"), nullptr, [&](const Notification&) { ++delivered; }, center);
    // Not a fatal check: returning here would destroy threads that are still joinable, which ends
    // the program.
    EXPECT_TRUE(kovtest::waitUntil([&] { return delivered.load() > 0; }));
    stop = true;
    for (auto& t : threads)
        t.join();
}
