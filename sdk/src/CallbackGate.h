#pragma once

// Guards the callbacks of one registration (a login's events, a stream's
// frames): run() calls the callback only while the gate is open, and close()
// returns only after a callback in progress has finished, so nothing runs after
// the call that ends a login or a stream has returned. A callback may close its
// own gate (the mutex is recursive). Thread-safe.

#include <mutex>

namespace kov::sdk {

class CallbackGate {
public:
    template <typename F> bool run(F&& callback)
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return false;
        ++t_depth;
        callback();
        --t_depth;
        return true;
    }

    // True on a thread that is running a library callback right now.
    static bool insideCallback() { return t_depth > 0; }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }

    bool isOpen()
    {
        std::lock_guard lock(m_mutex);
        return m_open;
    }

private:
    static inline thread_local int t_depth = 0;
    std::recursive_mutex m_mutex;
    bool m_open = true;
};

} // namespace kov::sdk
