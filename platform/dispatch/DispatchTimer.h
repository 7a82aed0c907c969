#pragma once

// The one thread that holds delayed tasks (DispatchQueue::after) until they come
// due, then hands each to its queue. Lives for the whole process. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class DispatchTimer {
public:
    using Fire = std::function<void()>;

    static DispatchTimer& shared();

    // Calls `fire` on the timer thread once `delay` has passed. `fire` only
    // queues work; it must not block.
    void schedule(std::chrono::milliseconds delay, Fire fire);

private:
    DispatchTimer();
    void run();

    struct Entry {
        std::chrono::steady_clock::time_point due;
        unsigned long long sequence; // keeps equal deadlines in the order they were given
        Fire fire;
    };
    static bool later(const Entry& a, const Entry& b);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_heap;
    unsigned long long m_sequence = 0;
};
