/*
 * Keeps delayed callbacks in a heap ordered by due time and runs them on one detached thread.
 * schedule() adds an entry under the mutex and wakes that thread, which sleeps until the earliest
 * deadline, takes the entry out and calls it.
 */
#include "platform/dispatch/DispatchTimer.h"

#include <algorithm>

#include <pthread.h>

DispatchTimer& DispatchTimer::shared()
{
    // Never destroyed: its thread runs until the process exits.
    static DispatchTimer* const timer = new DispatchTimer();
    return *timer;
}

DispatchTimer::DispatchTimer()
{
    std::thread([this] { run(); }).detach();
}

// Serves as the heap's less-than. The standard heap functions keep the largest element in front,
// so calling the later entry smaller puts the earliest one there.
bool DispatchTimer::later(const Entry& a, const Entry& b)
{
    if (a.due != b.due)
        return a.due > b.due;
    return a.sequence > b.sequence;
}

void DispatchTimer::schedule(std::chrono::milliseconds delay, Fire fire)
{
    std::lock_guard lock(m_mutex);
    m_heap.push_back(Entry { std::chrono::steady_clock::now() + delay, m_sequence++, std::move(fire) });
    std::push_heap(m_heap.begin(), m_heap.end(), later);
    m_wake.notify_one();
}

void DispatchTimer::run()
{
    pthread_setname_np(pthread_self(), "kov.timer");
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_heap.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_heap.front().due;
        if (std::chrono::steady_clock::now() < due) {
            // A new entry may cut this wait short, so the loop looks at the front again instead of
            // assuming that this deadline has come.
            m_wake.wait_until(lock, due);
            continue;
        }
        std::pop_heap(m_heap.begin(), m_heap.end(), later);
        Fire fire = std::move(m_heap.back().fire);
        m_heap.pop_back();
        // The callback runs, and its captures are destroyed, with the mutex released, so both may
        // call schedule() without deadlock.
        lock.unlock();
        fire();
        fire = nullptr;
        lock.lock();
    }
}
