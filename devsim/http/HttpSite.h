#pragma once

// An HTTP site of its own on a loopback address (a free port when asked for 0):
// a listener and one thread per connection in front of a SimHttpServer, whose
// routes and steering it uses. Stopping ends every connection.

#include "devsim/http/SimHttpServer.h"
#include "sdk/src/protocol/WireSocket.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kov::devsim {

class HttpSite {
public:
    HttpSite() = default;
    ~HttpSite();
    HttpSite(const HttpSite&) = delete;
    HttpSite& operator=(const HttpSite&) = delete;

    // False when the address is not loopback or cannot be bound.
    bool start(const std::string& address, uint16_t port);
    void stop();
    uint16_t port() const { return m_listener.port(); }
    const std::string& address() const { return m_address; }
    SimHttpServer& server() { return m_server; }

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done { false };
    };
    void acceptLoop();
    bool pause(std::chrono::milliseconds duration);
    void reap(bool all);

    SimHttpServer m_server;
    wire::WireListener m_listener;
    std::string m_address;
    std::thread m_acceptThread;
    std::atomic<bool> m_running { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<std::unique_ptr<Connection>> m_connections;
};

} // namespace kov::devsim
