#pragma once

// A TCP relay between the library and one simulated device that keeps every
// byte it passes, both ways: the wire as an eavesdropper sees it. Listens on a
// free loopback port; each connection it takes is relayed to the device on a
// thread of its own until either side closes.

#include "sdk/src/protocol/WireSocket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kovtest {

class WireTap {
public:
    WireTap(std::string address, uint16_t port)
        : m_address(std::move(address))
        , m_port(port)
    {
        EXPECT_TRUE(m_listener.listen("127.0.0.1", 0));
        m_accepter = std::thread([this] { acceptLoop(); });
    }
    ~WireTap()
    {
        m_stop = true;
        m_accepter.join();
        for (auto& t : m_relays)
            t.join();
    }
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    uint16_t port() const { return m_listener.port(); }
    // Every byte relayed so far, in both directions.
    std::string bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    bool saw(std::string_view text) { return bytes().find(text) != std::string::npos; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int client = m_listener.accept(std::chrono::milliseconds(50));
            if (client < 0)
                continue;
            kov::wire::WireSocket device;
            if (kov::wire::WireSocket::connectTo(m_address, m_port, std::chrono::milliseconds(2000), device)
                != kov::wire::ConnectResult::Connected) {
                ::close(client);
                continue;
            }
            const int server = ::dup(device.fd());
            m_relays.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    void relay(int client, int server)
    {
        std::vector<char> buffer(64 * 1024);
        bool open = true;
        while (open && !m_stop) {
            pollfd p[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
            if (::poll(p, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    open = false;
                    break;
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_bytes.append(buffer.data(), size_t(n));
                }
                const int to = i == 0 ? server : client;
                for (ssize_t sent = 0; sent < n;) {
                    const ssize_t k = ::send(to, buffer.data() + sent, size_t(n - sent), MSG_NOSIGNAL);
                    if (k <= 0) {
                        open = false;
                        break;
                    }
                    sent += k;
                }
            }
        }
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        ::close(client);
        ::close(server);
    }

    std::string m_address;
    uint16_t m_port = 0;
    kov::wire::WireListener m_listener;
    std::atomic<bool> m_stop { false };
    std::thread m_accepter;
    std::vector<std::thread> m_relays; // the accepter's until it is joined
    std::mutex m_mutex;
    std::string m_bytes;
};

} // namespace kovtest
