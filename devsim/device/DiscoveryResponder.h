#pragma once

// Answers the library's UDP search probe with the devices of one simulator, as
// they are at the time of each probe (a device that moved is found where it
// went). Listens on a loopback address only; runs a thread of its own.

#include "sdk/src/protocol/DiscoveryMessage.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kov::devsim {

class DiscoveryResponder {
public:
    DiscoveryResponder() = default;
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    using Devices = std::function<std::vector<wire::DiscoveredDevice>()>;

    // Port 0 picks a free port. `devices` is asked on the responder's thread.
    bool start(const std::string& address, uint16_t port, Devices devices);
    void stop();
    uint16_t port() const { return m_port; }
    uint64_t probesAnswered() const { return m_answered.load(); }

private:
    void run();

    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_running { false };
    std::atomic<uint64_t> m_answered { 0 };
    Devices m_devices;
    std::thread m_thread;
};

} // namespace kov::devsim
