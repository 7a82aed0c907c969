/*
 * Serves UDP discovery probes from a thread that start() launches and stop() joins. start() binds
 * the socket and stores the device callback before the thread begins, because run() uses both
 * without a lock. The loop wakes at intervals to look at the running flag, so stopping needs no
 * message to the socket.
 */
#include "devsim/device/DiscoveryResponder.h"

#include "sdk/src/protocol/WireSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kov::devsim {

namespace {
    // About the longest time stop() waits on an idle socket before the thread sees the cleared
    // flag.
    constexpr int kPollMs = 100;
}

DiscoveryResponder::~DiscoveryResponder() { stop(); }

bool DiscoveryResponder::start(const std::string& address, uint16_t port, Devices devices)
{
    // A second start() first ends the earlier thread, since assigning to a joinable std::thread
    // would terminate the program.
    stop();
    if (!wire::isLoopbackAddress(address))
        return false;
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    int one = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    socklen_t len = sizeof sa;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_devices = std::move(devices);
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void DiscoveryResponder::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, because the thread polls this descriptor.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void DiscoveryResponder::run()
{
    std::vector<uint8_t> buffer(2048);
    while (m_running) {
        pollfd p { m_fd, POLLIN, 0 };
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(
            m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0 || (ntohl(from.sin_addr.s_addr) >> 24) != 127)
            continue;
        const auto id = wire::DiscoveryMessage::decodeProbe(buffer.data(), size_t(n));
        if (!id)
            continue;
        const auto answer = wire::DiscoveryMessage::encodeAnswer(*id, m_devices());
        ::sendto(m_fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        ++m_answered;
    }
}

} // namespace kov::devsim
