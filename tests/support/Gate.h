#pragma once

// A gate that threads wait at until the test opens it; the test can tell when one has reached it.
// Header-only.

#include <condition_variable>
#include <mutex>

namespace kovtest {

class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits until the gate is open.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Whether a thread has come to wait() since the gate was made.
    bool reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

} // namespace kovtest
