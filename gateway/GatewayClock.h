#pragma once

// The gateway's sense of time: delayed work on a device queue (alarm debounce and hold) and the pause
// before each relogin attempt. The system clock is the default; tests give a clock they advance by
// hand. Implementations are thread-safe.

#include "platform/dispatch/DispatchQueue.h"

#include <chrono>
#include <memory>

class GatewayClock {
public:
    virtual ~GatewayClock() = default;

    // Queues `task` on `queue` once `delay` has passed. The task is dropped when the queue has gone.
    virtual void after(DispatchQueue& queue, std::chrono::milliseconds delay, DispatchQueue::Task task) = 0;

    // Blocks the calling thread (a device queue) for `delay`.
    virtual void pause(std::chrono::milliseconds delay) = 0;

    // The clock of the real time.
    static std::shared_ptr<GatewayClock> system();
};
