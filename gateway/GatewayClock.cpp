/*
 * Supplies the real-time clock: after() leaves the waiting to the queue, while pause() sleeps on
 * the calling thread.
 */
#include "gateway/GatewayClock.h"

#include <thread>

namespace {

class SystemGatewayClock final : public GatewayClock {
public:
    void after(DispatchQueue& queue, std::chrono::milliseconds delay, DispatchQueue::Task task) override
    {
        queue.after(delay, std::move(task));
    }

    void pause(std::chrono::milliseconds delay) override { std::this_thread::sleep_for(delay); }
};

} // namespace

std::shared_ptr<GatewayClock> GatewayClock::system()
{
    // Made once, on first use, and shared by all callers.
    static const std::shared_ptr<GatewayClock> clock = std::make_shared<SystemGatewayClock>();
    return clock;
}
